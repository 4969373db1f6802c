// PNG files over zlib alone: the game writes its pictures as 8-bit RGBA and reads back plain
// (not interlaced) PNGs of any colour type and depth; anything damaged or unusual is refused
// with the reason, never half-read.
#pragma once

#include "engine/Texture.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::sdl {

// A PNG that cannot be read; what() says why.
class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes for the picture: 8-bit RGBA, each row with the filter that makes it
// smallest to compress. Throws PngError for an empty or inconsistent picture.
std::string EncodePng(const PixelBuffer& pixels);

// The picture in a PNG file's bytes as 8-bit RGBA (16-bit samples keep their high byte,
// transparency from tRNS becomes alpha). Throws PngError saying what is wrong: a bad
// signature or checksum, a missing or misplaced chunk, a size above kMaxPngPixels, an
// interlaced picture, too little or too much image data.
PixelBuffer DecodePng(std::string_view file);

// Pictures above this many pixels are refused before any of their data is inflated.
inline constexpr long long kMaxPngPixels = 1LL << 26;

}  // namespace engine::sdl
