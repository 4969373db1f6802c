# Sound: the engine's audio layer and synthesis, the game's clips, the sound manager, and the
# SDL_mixer device on SDL's dummy driver when the SDL back-end is built.
set(sound_test_sources
    AudioTest.cpp
    AudioSynthTest.cpp
    SoundDesignTest.cpp
    SoundManagerTest.cpp
    ${CMAKE_SOURCE_DIR}/app/SoundDesign.cpp
)
if(TARGET vexalon_sdl)
    list(APPEND sound_test_sources SdlAudioTest.cpp)
endif()
vexalon_test(sound_tests ${sound_test_sources})
if(TARGET vexalon_sdl)
    target_link_libraries(sound_tests PRIVATE vexalon_sdl)
endif()
