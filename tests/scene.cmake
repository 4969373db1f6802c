# The game's whole scene, built headless as the app builds it: every scene input wired, the
# buttons of each screen, a first run into the tutorial and the main screen as drawn; and the
# scene played by the scenario runner against the rules core alone; its shared pictures read
# back from the sprite cache.
vexalon_test(scene_tests
    GameSceneTest.cpp
    ButtonNamesTest.cpp
    ViewFollowsModelTest.cpp
    SaveCopyTest.cpp
    SceneArtTest.cpp
    CellColoursTest.cpp
    LIBS vexalon_app
)
