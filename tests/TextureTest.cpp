// A texture's traits decide whether what lies under it is drawn and how its samples blend: a
// wrong "opaque" hides the scene behind a soft edge, a wrong "one colour" tints a blend.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Texture.h"

using namespace engine;

namespace {

// Builds small pictures that are uniform but for one texel, or vary in a known way, and checks
// what Texture says of them through IsOpaque and IsOneColour. Each picture is tried twice, once
// handed over as pixels and once through a loader function, and both must give the same answers. A
// last test replaces the pixels of a living texture and expects both answers to follow.
struct Texel {
    std::uint8_t r, g, b, a;
};

// `count` pixels of `fill` in one row, with `odd` put at `at` (when at < count).
PixelBuffer Row(int count, Texel fill, int at = -1, Texel odd = {}) {
    PixelBuffer p(count, 1);
    for (int x = 0; x < count; ++x) {
        // The default position of -1 matches no x, so the row stays uniform; Row(5, kRed, 4, odd)
        // changes the last of five pixels.
        const Texel t = x == at ? odd : fill;
        std::uint8_t* px = p.At(x, 0);
        px[0] = t.r, px[1] = t.g, px[2] = t.b, px[3] = t.a;
    }
    return p;
}

struct TraitsCase {
    std::string name;
    PixelBuffer pixels;
    // The two answers are independent: opaque needs alpha 255 in every pixel, so 254 already
    // fails, while oneColour compares red, green and blue and ignores alpha. An empty picture is
    // neither.
    bool opaque, oneColour;
};

constexpr Texel kRed{200, 10, 20, 255};

TEST(TextureTraits, EachPictureIsJudgedOnEveryPixel) {
    const std::vector<TraitsCase> cases = {
        {"empty", PixelBuffer{}, false, false},
        {"one opaque pixel", Row(1, kRed), true, true},
        {"odd count, opaque", Row(5, kRed), true, true},
        {"clear last pixel of an odd row", Row(5, kRed, 4, {200, 10, 20, 254}), false, true},
        {"clear last pixel of an even row", Row(6, kRed, 5, {200, 10, 20, 0}), false, true},
        {"one clear texel far in", Row(3001, kRed, 2000, {200, 10, 20, 0}), false, true},
        {"one clear texel of another colour", Row(3001, kRed, 1999, {0, 0, 0, 0}), false, false},
        {"blue differs in the last pixel", Row(1025, kRed, 1024, {200, 10, 21, 255}), true, false},
        {"green differs in the second pixel", Row(2, kRed, 1, {200, 11, 20, 255}), true, false},
        {"red differs in the first pixel", Row(8, kRed, 0, {201, 10, 20, 255}), true, false},
        {"one colour, alpha varying", [] {
             PixelBuffer p(40, 30);
             for (int y = 0; y < 30; ++y)
                 for (int x = 0; x < 40; ++x) {
                     std::uint8_t* px = p.At(x, y);
                     px[0] = px[1] = px[2] = 255;
                     // The cast wraps: the far corner gives 39 * 6 + 29 = 263, stored as 7. Alpha
                     // varies while the colour stays white.
                     px[3] = static_cast<std::uint8_t>(x * 6 + y);
                 }
             return p;
         }(),
         false, true},
        {"opaque, colours varying", [] {
             PixelBuffer p(33, 7);
             for (int y = 0; y < 7; ++y)
                 for (int x = 0; x < 33; ++x) {
                     std::uint8_t* px = p.At(x, y);
                     // Red follows x and green follows y, so no two pixels share a colour.
                     px[0] = static_cast<std::uint8_t>(x), px[1] = static_cast<std::uint8_t>(y);
                     px[2] = 9, px[3] = 255;
                 }
             return p;
         }(),
         true, false},
    };
    for (const TraitsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Texture made(c.pixels);
        EXPECT_EQ(made.IsOpaque(), c.opaque);
        EXPECT_EQ(made.IsOneColour(), c.oneColour);
        // The questions come in the opposite order from those above, so neither answer may depend
        // on the other having been asked first. The loader refers to c, which outlives the
        // texture.
        const Texture lazy(c.pixels.width, c.pixels.height, [&c] { return c.pixels; });
        EXPECT_EQ(lazy.IsOneColour(), c.oneColour);
        EXPECT_EQ(lazy.IsOpaque(), c.opaque);
    }
}

TEST(TextureTraits, NewPixelsAreJudgedAgain) {
    Texture t(Row(4, kRed));
    ASSERT_TRUE(t.IsOpaque());
    ASSERT_TRUE(t.IsOneColour());
    t.SetPixels(Row(4, kRed, 2, {0, 0, 0, 0}));
    EXPECT_FALSE(t.IsOpaque());
    EXPECT_FALSE(t.IsOneColour());
    // Both answers must be able to turn true again, and for a row of another length.
    t.SetPixels(Row(3, kRed));
    EXPECT_TRUE(t.IsOpaque());
    EXPECT_TRUE(t.IsOneColour());
}

}  // namespace
