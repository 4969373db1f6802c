# The balance simulator's library: bots, runs and reports on the rules core.
vexalon_test(sim_tests
    SimTest.cpp
    SimSearchTest.cpp
    SimShardTest.cpp
    SimStudyTest.cpp
    LIBS vexalon_sim
)
