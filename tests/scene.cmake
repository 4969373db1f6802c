# The game's whole scene, built headless as the app builds it: every scene input wired, the
# buttons of each screen, a first run into the tutorial and the main screen as drawn; and the
# scene played by the scenario runner against the rules core alone. The scene's sources are
# the app's; they are compiled in here as the app has no library.
vexalon_test(scene_tests
    GameSceneTest.cpp
    DifferentialTest.cpp
    ${CMAKE_SOURCE_DIR}/app/GameScene.cpp
    ${CMAKE_SOURCE_DIR}/app/SceneKit.cpp
    ${CMAKE_SOURCE_DIR}/app/BoardTemplates.cpp
    ${CMAKE_SOURCE_DIR}/app/SoundDesign.cpp
    ${CMAKE_SOURCE_DIR}/app/ScenarioRunner.cpp
    ${CMAKE_SOURCE_DIR}/app/StateDump.cpp
    LIBS vexalon_game vexalon_sdl vexalon_assets
)
