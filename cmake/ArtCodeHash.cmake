# The hash of the code that draws the game's pictures, for the sprite cache: a picture kept by
# one build is never shown by another. Run as a script it writes the header; included, it
# offers vexalon_art_code_hash().
if(CMAKE_SCRIPT_MODE_FILE)
    set(hashes "")
    foreach(file IN LISTS ART_FILES)
        file(SHA256 "${file}" one)
        string(APPEND hashes "${one}\n")
    endforeach()
    string(SHA256 hash "${hashes}")
    string(SUBSTRING "${hash}" 0 32 hash)
    # Rewritten only when it changes, so an unchanged hash rebuilds nothing.
    file(CONFIGURE OUTPUT "${ART_OUTPUT}" CONTENT "// Made by cmake/ArtCodeHash.cmake.
#pragma once

inline constexpr const char* kArtCodeHash = \"${hash}\";
")
    return()
endif()

set(VEXALON_ART_HASH_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# vexalon_art_code_hash(<target> FILES <absolute paths...>): <target> may include
# "ArtCodeHash.h", naming kArtCodeHash.
function(vexalon_art_code_hash target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "FILES")
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_generated")
    set(output "${dir}/ArtCodeHash.h")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" "-DART_FILES=${ARG_FILES}" -DART_OUTPUT=${output}
                -P "${VEXALON_ART_HASH_SCRIPT}"
        DEPENDS ${ARG_FILES} "${VEXALON_ART_HASH_SCRIPT}"
        COMMENT "Hashing the art code"
        VERBATIM)
    target_sources(${target} PRIVATE "${output}")
    target_include_directories(${target} PRIVATE "${dir}")
endfunction()
