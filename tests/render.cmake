# Drawing: the scene renderer on the headless SDL back-end, offscreen pictures, the SDL
# shell and platform, a real window on a display of the test's own, and PNG files.
vexalon_test(render_tests
    RenderSceneTest.cpp
    RenderTargetTest.cpp
    SdlAppTest.cpp
    PngTest.cpp
    LIBS vexalon_sdl
)
