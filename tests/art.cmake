# Pictures drawn by code, the cache that keeps them, and the particle system.
vexalon_test(art_tests SpriteArtTest.cpp SpriteCacheTest.cpp ParticlesTest.cpp TextureTest.cpp LIBS vexalon_engine)
