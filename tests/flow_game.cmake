# Progress and game flow: the saved game on the board, undo and the hammer, the second chance
# and leaving a board, the game manager on whole runs of the program, and the tutorial board on
# every shipped field. The cell and slot templates are scene data of the app, listed here as the
# board tests list them.
vexalon_test(flow_game_tests
    GameSaveTest.cpp
    GameBonusTest.cpp
    GameExitTest.cpp
    GameFlowTest.cpp
    GameTutorialTest.cpp
    ${CMAKE_SOURCE_DIR}/app/BoardTemplates.cpp
    LIBS vexalon_game vexalon_assets
)
