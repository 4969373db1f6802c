# Progress and game flow: the saved game on the board, undo and the hammer, the second chance
# and leaving a board, the game manager on whole runs of the program, and the tutorial board on
# every shipped field, and the statistics the game manager counts. The cells and slots come from the app's templates.
vexalon_test(flow_game_tests
    GameSaveTest.cpp
    ActionRecordTest.cpp
    GameBonusTest.cpp
    GameHintTest.cpp
    GameExitTest.cpp
    GameFlowTest.cpp
    StatisticsFlowTest.cpp
    GameTutorialTest.cpp
    LIBS vexalon_test_rig vexalon_app
)
