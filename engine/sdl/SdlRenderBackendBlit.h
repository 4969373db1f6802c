// Textured rectangles blended straight into an ARGB8888 picture the way SDL's software
// renderer blends them (its linear stretch, then its modulate-and-blend blit), to the same
// byte, but only over the part that shows and without the stretched copy SDL makes first.
#pragma once

#include "engine/RenderBackend.h"
#include "engine/Texture.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine::sdl {

// Which of SDL's linear stretches this machine's SDL runs; their roundings differ.
enum class StretchMath { Sse2, Plain, Unknown };
StretchMath SdlStretchMath();

struct BlitTarget {
    std::uint32_t* pixels;  // ARGB8888
    int pitchBytes;
    int width, height;
};

struct RectBlit {
    const PixelBuffer* source;   // straight-alpha RGBA
    int srcX, srcY, srcW, srcH;  // inside the source
    int dstX, dstY, dstW, dstH;  // where it lands, maybe partly beyond the target
    std::uint8_t r, g, b, a;     // the colour it is multiplied by
    bool oneColour;              // Texture::IsOneColour of the source
};

// Whether BlendRect draws this rectangle as SDL does: a modulating colour (SDL picks another
// blitter for plain white), a source rect inside the picture, and for a stretch a machine
// whose stretch is known and a source at least two texels each way.
bool CanBlendRect(const RectBlit& blit, StretchMath math);

// Stretched copies of one picture's rectangles while a run of blits of it is drawn: a
// rectangle stretched to a size it was stretched to twice before (a board's tiles, one
// picture in several colours) is only blended. Keep one for no longer than the picture
// stays unchanged.
struct StretchCache {
    struct Entry {
        int srcX, srcY, srcW, srcH, dstW, dstH;
        PixelBuffer picture;  // empty until the rectangle is seen a second time
    };
    const PixelBuffer* source = nullptr;
    std::vector<Entry> entries;
};

// The rectangle blended over `target`, clipped to it; pixels the source leaves clear are not
// touched, nor those inside `covers` (what is drawn over them later hides them). Call only
// when CanBlendRect.
void BlendRect(const BlitTarget& target, const RectBlit& blit, StretchMath math,
               std::span<const PixelRect> covers = {}, StretchCache* cache = nullptr);

}  // namespace engine::sdl
