# The board rig (BoardRig.h): the scene of the board, game-flow and screen tests, and whole
# runs of the program for the fuzz targets. Included by the tests and by the fuzz targets,
# which build without the tests in the preset `fuzz`. A test lists vexalon_app right after the
# rig (LIBS vexalon_test_rig vexalon_app): GoogleTest comes next on the link line, and an app
# archive read after it would pull the app's SDL side in for GoogleTest's string symbols, so
# that every test process loads some eighty shared libraries at its start.
if(NOT TARGET vexalon_test_rig)
    add_library(vexalon_test_rig STATIC ${CMAKE_CURRENT_LIST_DIR}/BoardRig.cpp)
    target_include_directories(vexalon_test_rig PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(vexalon_test_rig PUBLIC vexalon_app PRIVATE vexalon_warnings)
endif()
