# Pictures drawn by code and the particle system.
vexalon_test(art_tests SpriteArtTest.cpp ParticlesTest.cpp LIBS vexalon_engine)
