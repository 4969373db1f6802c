# The scene against the rules core: the real scene, headless, played by the scenario runner
# beside the core alone. The scene's sources are the app's, compiled in here.
vexalon_test(differential_tests
    DifferentialTest.cpp
    ${CMAKE_SOURCE_DIR}/app/GameScene.cpp
    ${CMAKE_SOURCE_DIR}/app/SceneKit.cpp
    ${CMAKE_SOURCE_DIR}/app/BoardTemplates.cpp
    ${CMAKE_SOURCE_DIR}/app/SoundDesign.cpp
    ${CMAKE_SOURCE_DIR}/app/ScenarioRunner.cpp
    ${CMAKE_SOURCE_DIR}/app/StateDump.cpp
    LIBS vexalon_game vexalon_sdl vexalon_assets
)
