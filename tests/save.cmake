# The saved-game file.
vexalon_test(save_tests SaveFileTest.cpp LIBS vexalon_progress)
