# The layers, lowest first, each listed after every layer it uses; cmake/CheckLayers.cmake
# fails the build on an include against this table. Each folder is one library of the same
# name (vexalon_<folder>) that links the layers it uses.
#   "folder [folder...] : used layers"  (folders of one entry may include each other)
set(VEXALON_LAYERS
    "engine :"
    "engine/sdl : engine"
    "rules :"
    "progress : engine rules"
    "fx : engine rules"
    "services : engine progress"
    "board : engine rules progress fx services"
    "flow : engine rules progress fx services board"
    "ui : engine rules progress fx services board flow"
    "app : engine engine/sdl rules progress fx services board flow ui"
    # The balance simulator plays the rules core alone, with the designers' numbers of the app.
    "sim sim/bots : engine engine/sdl rules progress app"
    "tests bench : engine engine/sdl rules progress fx services board flow ui app sim"
)

# Libraries whose headers only some layers include: "header prefix : layers".
set(VEXALON_LIBRARY_HEADERS
    "SDL : engine/sdl app sim tests bench"
    # PNG files are the back-end's (engine/sdl/Png.h); tests make damaged ones by hand.
    "zlib : engine/sdl tests"
    # The rules core runs without the engine's JSON too (the simulator, the fuzz targets).
    "nlohmann : engine engine/sdl progress fx services board flow ui app sim tests bench"
    "gtest : tests"
    "gmock : tests"
    "benchmark : bench"
)
