# Texts: the cache that keeps their pictures and widths between starts, and the SDL back-end's
# measuring and drawing of words through it; the caches made at build time, read by a first start.
vexalon_test(text_tests TextCacheTest.cpp ShippedCacheTest.cpp TextTest.cpp LIBS vexalon_sdl)
