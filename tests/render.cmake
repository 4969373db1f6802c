# Drawing: the scene renderer on the headless SDL back-end, offscreen pictures, the SDL
# shell and platform, and a real window on a display of the test's own.
vexalon_test(render_tests
    RenderSceneTest.cpp
    RenderTargetTest.cpp
    SdlAppTest.cpp
    LIBS vexalon_sdl
)
