# Effects and services: tweens and their curve, the static tools, the singleton base and the
# designers' scene helpers.
vexalon_test(effects_tests
    CurveTest.cpp
    TweenTest.cpp
    ToolsTest.cpp
    VisualHelpersTest.cpp
    LIBS vexalon_services vexalon_fx
)
