# Buttons, links, sharing and adverts: the two-state buttons and the button sound, the
# advertising manager with the house network, and the share (the picture made on the headless
# SDL back-end).
set(buttons_test_sources
    ButtonsTest.cpp
    AdvertisingTest.cpp
)
if(TARGET vexalon_sdl)
    list(APPEND buttons_test_sources ShareTest.cpp)
endif()
vexalon_test(buttons_tests ${buttons_test_sources})
if(TARGET vexalon_sdl)
    target_link_libraries(buttons_tests PRIVATE vexalon_sdl)
endif()
