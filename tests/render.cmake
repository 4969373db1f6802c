# Drawing: the scene renderer on the headless SDL back-end, offscreen pictures, the SDL
# shell and platform, and a real window when there is a display.
set(VEXALON_TEST_LIBS vexalon_game vexalon_sdl)
vexalon_test(render_tests
    RenderSceneTest.cpp
    RenderTargetTest.cpp
    SdlAppTest.cpp
)
set(VEXALON_TEST_LIBS vexalon_game)
