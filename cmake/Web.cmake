# The browser build with Debian's emscripten: compiler and linker settings, the libraries
# built by scripts/web-libs.sh (VEXALON_WEB_PREFIX) and the JSON headers from the host.

set(VEXALON_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built by scripts/web-libs.sh")
if(NOT VEXALON_WEB_PREFIX OR NOT EXISTS "${VEXALON_WEB_PREFIX}/lib/libSDL2.a")
    message(FATAL_ERROR "VEXALON_WEB_PREFIX must name the prefix scripts/web-libs.sh built "
                        "(it holds lib/libSDL2.a); build with scripts/web.sh")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${VEXALON_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${VEXALON_WEB_PREFIX}")

# The standard library of this emscripten (libc++ 13) has the coroutine support only under
# <experimental/coroutine>; web/compat maps it to <coroutine>.
# USE_SDL=0: emscripten's own SDL 1 (headers ahead of every include path, and its script
# library) stays out; SDL 2 comes from the prefix.
# Exceptions are the wasm's own (-fwasm-exceptions): every browser with the tail calls the
# game needs has them, and they cost neither size nor calls through the page's script.
add_compile_options(-sUSE_SDL=0 -fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/web/compat)
add_link_options(-sUSE_SDL=0 -fwasm-exceptions -mtail-call)
# Built for size: the first load is the phone's wait, and -Oz holds the frame (the game's
# own work is a few milliseconds of a frame; the drawing is the browser's).
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")

# nlohmann-json is header-only; its headers come from the host's Debian package through a
# folder of their own, as the host's /usr/include must not shadow the browser's C library.
set(json_headers /usr/include/nlohmann)
if(NOT EXISTS ${json_headers}/json.hpp)
    message(FATAL_ERROR "${json_headers}/json.hpp is missing (Debian package nlohmann-json3-dev)")
endif()
set(json_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${json_include})
file(CREATE_LINK ${json_headers} ${json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${json_include})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# The static libraries install no pkg-config file for ttf: its CMake package file is found
# instead, with its own dependencies pointed at the same prefix; zlib also serves our PNG files.
set(FREETYPE_LIBRARY "${VEXALON_WEB_PREFIX}/lib/libfreetype.a")
set(FREETYPE_INCLUDE_DIRS "${VEXALON_WEB_PREFIX}/include/freetype2")
set(ZLIB_LIBRARY "${VEXALON_WEB_PREFIX}/lib/libz.a")
set(ZLIB_INCLUDE_DIR "${VEXALON_WEB_PREFIX}/include")
