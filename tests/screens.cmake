# Game flow and screens: the screen controller in a whole small scene, the HUD and game-over
# widgets, and mode selection (on the shipped field layouts and tutorial board, with the app's
# cell and slot templates).
vexalon_test(screens_tests
    ScreensTest.cpp
    HudWidgetsTest.cpp
    ModeSelectionTest.cpp
    LIBS vexalon_test_rig vexalon_app
)
