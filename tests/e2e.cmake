# The windowed game driven end to end: real pointer events from xdotool on an X display and
# screenshots of the window read back with XGetImage. Skipped without a display. It runs alone:
# another test's window opening on the same display could take its clicks.
find_package(X11)
if(TARGET vexalon AND TARGET X11::X11)
    add_executable(e2e_tests WindowEndToEndTest.cpp)
    target_link_libraries(e2e_tests PRIVATE X11::X11 GTest::gtest GTest::gtest_main)
    add_dependencies(e2e_tests vexalon)
    target_compile_definitions(e2e_tests PRIVATE VEXALON_EXECUTABLE="$<TARGET_FILE:vexalon>")
    gtest_discover_tests(e2e_tests DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE
                         ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endif()
