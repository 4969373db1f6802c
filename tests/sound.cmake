# Sound: the engine's audio layer and synthesis, the game's clips, the sound manager, and the
# SDL_mixer device on SDL's dummy driver.
vexalon_test(sound_tests
    AudioTest.cpp
    AudioSynthTest.cpp
    SoundDesignTest.cpp
    SoundManagerTest.cpp
    SdlAudioTest.cpp
    LIBS vexalon_app
)
