# The scenario runner: its parser and its work on a tiny headless scene, and whole scenarios
# played by the real executable on the scripts in tests/scenarios, each in a fresh data folder.
vexalon_test(runner_tests
    ScenarioParserTest.cpp
    KeyboardPlayTest.cpp
    LIBS vexalon_app
)
# The back-end's PNG reader reads the screenshots back for the pixel comparison.
vexalon_test(scenario_tests ScenarioTest.cpp LIBS vexalon_sdl)
add_dependencies(scenario_tests vexalon)
target_compile_definitions(scenario_tests PRIVATE
    VEXALON_EXECUTABLE="$<TARGET_FILE:vexalon>"
    VEXALON_SCENARIOS="${CMAKE_CURRENT_SOURCE_DIR}/scenarios")
