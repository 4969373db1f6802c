# Game flow and screens: the screen controller in a whole small scene, the HUD and game-over
# widgets, and mode selection (on the shipped field layouts and tutorial board). The board's
# templates are scene data of the app; their source is listed here until the app has a library
# of its own.
vexalon_test(screens_tests
    ScreensTest.cpp
    HudWidgetsTest.cpp
    ModeSelectionTest.cpp
    ${CMAKE_SOURCE_DIR}/app/BoardTemplates.cpp
    LIBS vexalon_game vexalon_assets
)
