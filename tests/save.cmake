# The saved-game file, the statistics file, and the copy of the saves that moves between
# devices.
vexalon_test(save_tests SaveFileTest.cpp SaveBundleTest.cpp StatisticsTest.cpp LIBS vexalon_progress)
