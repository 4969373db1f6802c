# Sound: the engine's audio layer and synthesis, the game's clips, the sound manager, and the
# SDL_mixer device on SDL's dummy driver.
vexalon_test(sound_tests
    AudioTest.cpp
    AudioSynthTest.cpp
    SoundDesignTest.cpp
    SoundManagerTest.cpp
    SdlAudioTest.cpp
    ${CMAKE_SOURCE_DIR}/app/SoundDesign.cpp
    LIBS vexalon_game vexalon_sdl
)
