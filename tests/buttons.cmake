# Buttons, links, sharing and adverts: the two-state buttons and the button sound, the
# advertising manager with the house network, and the share (the picture made on the headless
# SDL back-end).
vexalon_test(buttons_tests
    ButtonsTest.cpp
    AdvertisingTest.cpp
    ShareTest.cpp
    LIBS vexalon_ui vexalon_sdl
)
