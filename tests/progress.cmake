# Player data and the designers' field data: layouts, geometry, pools, spawn weights, and the
# shipped layouts and tutorial boards.
set(progress_saved_libs ${VEXALON_TEST_LIBS})
set(VEXALON_TEST_LIBS vexalon_game)
vexalon_test(progress_data_tests GameDataTest.cpp)
set(VEXALON_TEST_LIBS vexalon_game vexalon_assets)
vexalon_test(field_data_tests FieldLayoutTest.cpp ProbabilitiesTest.cpp ShippedDataTest.cpp)
set(VEXALON_TEST_LIBS ${progress_saved_libs})
