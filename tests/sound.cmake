# Sound: the engine's audio layer and synthesis, the game's clips, the sound manager, and the
# SDL device on SDL's dummy driver.
vexalon_test(sound_tests
    AudioTest.cpp
    AudioVoicesTest.cpp
    AudioSynthTest.cpp
    SoundDesignTest.cpp
    SoundManagerTest.cpp
    SdlAudioTest.cpp
    LIBS vexalon_app
)
