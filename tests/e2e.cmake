# The windowed game driven end to end: real pointer events from xdotool and screenshots of the
# window read back with XGetImage, on an Xvfb display the test starts for itself. Skipped
# without Xvfb or xdotool.
find_package(X11)
find_package(nlohmann_json REQUIRED)
if(TARGET vexalon AND TARGET X11::X11)
    vexalon_test(e2e_tests WindowEndToEndTest.cpp LIBS X11::X11 nlohmann_json::nlohmann_json)
    add_dependencies(e2e_tests vexalon)
    target_compile_definitions(e2e_tests PRIVATE
        VEXALON_EXECUTABLE="$<TARGET_FILE:vexalon>"
        VEXALON_E2E_SCREENS="${CMAKE_CURRENT_BINARY_DIR}/e2e-screens")
endif()
