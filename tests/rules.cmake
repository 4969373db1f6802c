# The rules core on its own: no engine, no World, no SDL.
vexalon_test(rules_tests
    RulesBoardTest.cpp
    RulesDailyTest.cpp
    RulesGameTest.cpp
    RulesRandomTest.cpp
    RulesSearchCopyTest.cpp
    LIBS vexalon_rules
)
# The game's own layer table refuses every include out of rules/ but its own: passes only when
# the check fails on each of the fixture's four.
add_test(NAME RulesIncludeNothingOutside
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/data/layers/outside-rules
                 -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
set_tests_properties(RulesIncludeNothingOutside PROPERTIES PASS_REGULAR_EXPRESSION
    "<SDL.h> \\(rules may not use SDL\\).*<nlohmann/json.hpp> \\(rules may not use nlohmann\\).*engine/World.h \\(rules may not use engine\\).*progress/GameData.h \\(rules may not use progress\\)")
