# The layers, lowest first, each listed after every layer it uses; cmake/CheckLayers.cmake
# fails the build on an include against this table.
#   "folder [folder...] : used layers"  (folders of one entry may include each other)
set(VEXALON_LAYERS
    "engine :"
    "engine/sdl : engine"
    # The game's folders, still one library that calls across its folders.
    "board progress flow presentation : engine"
    "app : engine engine/sdl board"
    "tests bench : engine engine/sdl board app"
)

# Libraries whose headers only some layers include: "header prefix : layers".
set(VEXALON_LIBRARY_HEADERS
    "SDL : engine/sdl app tests bench"
    "gtest : tests"
    "gmock : tests"
    "benchmark : bench"
)
