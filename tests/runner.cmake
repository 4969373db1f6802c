# The scenario runner: its parser and its work on a tiny headless scene, and whole scenarios
# played by the real executable on the scripts in tests/scenarios, each in a fresh data folder.
if(TARGET vexalon)
    set(runner_saved_libs ${VEXALON_TEST_LIBS})
    set(VEXALON_TEST_LIBS vexalon_game vexalon_sdl)
    vexalon_test(runner_tests
        ScenarioParserTest.cpp
        ${CMAKE_SOURCE_DIR}/app/ScenarioRunner.cpp
        ${CMAKE_SOURCE_DIR}/app/StateDump.cpp
    )
    set(VEXALON_TEST_LIBS vexalon_engine)
    vexalon_test(scenario_tests ScenarioTest.cpp)
    add_dependencies(scenario_tests vexalon)
    target_compile_definitions(scenario_tests PRIVATE
        VEXALON_EXECUTABLE="$<TARGET_FILE:vexalon>"
        VEXALON_SCENARIOS="${CMAKE_CURRENT_SOURCE_DIR}/scenarios")
    set(VEXALON_TEST_LIBS ${runner_saved_libs})
endif()
