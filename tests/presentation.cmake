# Effects and presentation: tweens and their curve, the static tools, the singleton base and the
# helpers.
vexalon_test(presentation_tests
    CurveTest.cpp
    TweenTest.cpp
    ToolsTest.cpp
    VisualHelpersTest.cpp
    LIBS vexalon_presentation vexalon_fx
)
