# Game flow: the state machine.
vexalon_test(flow_tests
    StateMachineTest.cpp
    LIBS vexalon_flow
)
