# The rules core on its own: no engine, no World, no SDL. Also the check that rules/ includes
# nothing from outside itself.
vexalon_test(rules_tests
    RulesBoardTest.cpp
    RulesGameTest.cpp
    RulesRandomTest.cpp
    LIBS vexalon_rules
)
add_test(NAME RulesIncludeNothingOutside
         COMMAND ${CMAKE_COMMAND} -DRULES_DIR=${CMAKE_SOURCE_DIR}/rules
                 -P ${CMAKE_SOURCE_DIR}/cmake/CheckRulesIncludes.cmake)
