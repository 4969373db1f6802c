# Player data and the designers' field data: layouts, geometry, pools, spawn weights, and the
# shipped layouts and tutorial boards (the app's field list).
vexalon_test(progress_data_tests GameDataTest.cpp LIBS vexalon_progress)
vexalon_test(field_data_tests FieldLayoutTest.cpp ProbabilitiesTest.cpp ShippedDataTest.cpp
             LIBS vexalon_app)
