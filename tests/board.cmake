# Board and rules: the board controller with its cells and slots (from the app's templates),
# spawning, moving, merging, the merge animations, the undo snapshot and the game manager's
# transition table.
vexalon_test(board_tests
    BoardMergeTest.cpp
    BoardVibrationTest.cpp
    BoardMoveTest.cpp
    BoardSpawnTest.cpp
    CellMergeAnimationTest.cpp
    CellTest.cpp
    NarrationTest.cpp
    GameManagerTest.cpp
    LIBS vexalon_test_rig vexalon_app
)
