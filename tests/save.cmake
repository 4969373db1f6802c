# The saved-game file, and the copy of the saves that moves between devices.
vexalon_test(save_tests SaveFileTest.cpp SaveBundleTest.cpp LIBS vexalon_progress)
