# Board and rules: the board controller with its cells and slots, spawning, moving, merging,
# the merge animations, the undo snapshot and the game manager's transition table.
# The cell and slot templates are scene data of the app; their source is listed here until
# the app has a library of its own.
vexalon_test(board_tests
    BoardMergeTest.cpp
    BoardMoveTest.cpp
    BoardSpawnTest.cpp
    CellMergeAnimationTest.cpp
    CellTest.cpp
    GameManagerTest.cpp
    ${CMAKE_SOURCE_DIR}/app/BoardTemplates.cpp
    LIBS vexalon_game
)
