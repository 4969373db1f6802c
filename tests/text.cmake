# Texts: the cache that keeps their pictures and widths between starts, and the SDL back-end's
# measuring and drawing of words through it.
vexalon_test(text_tests TextCacheTest.cpp TextTest.cpp LIBS vexalon_sdl)
