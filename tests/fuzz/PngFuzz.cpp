// Fuzz target: a PNG file, as the game reads a picture back. It is read or refused with a
// PngError, never half-read; a picture that reads is written again and reads back the same.
#include "engine/sdl/Png.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::PixelBuffer picture;
    try {
        picture = engine::sdl::DecodePng(
            std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const engine::sdl::PngError&) {
        return 0;  // refused, with the reason
    }
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
        std::abort();
    const engine::PixelBuffer again = engine::sdl::DecodePng(engine::sdl::EncodePng(picture));
    if (again.width != picture.width || again.height != picture.height ||
        again.rgba != picture.rgba)
        std::abort();
    return 0;
}
