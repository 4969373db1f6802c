// The scene renderer on the headless back-end: where graphics land, how canvas groups blend
// them, draw order, sliced sprites, texture coordinates, texts, shadows and particles.
#include "RenderTestScene.h"
#include "engine/Particles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace render_test;

namespace {

struct PixelCheck {
    int x, y;
    bool inside;  // the image's colour, or else the background
};

struct PlacementCase {
    std::string name;
    std::function<void(HeadlessScene&)> build;  // makes one red image somewhere
    std::vector<PixelCheck> checks;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// 360 x 640 pixels: half a pixel per canvas unit, the canvas centre at (180, 320).
TEST_P(PlacementTest, TheImageCoversItsRectOnTheScreen) {
    HeadlessScene scene(360, 640, kBlue);
    GetParam().build(scene);
    PixelBuffer frame = scene.Frame();
    ASSERT_EQ(frame.width, 360);
    ASSERT_EQ(frame.height, 640);
    for (const PixelCheck& c : GetParam().checks)
        EXPECT_PIXEL(frame, c.x, c.y, c.inside ? kRed : kBlue);
}

INSTANTIATE_TEST_SUITE_P(
    SceneRenderer, PlacementTest,
    ::testing::Values(
        // Canvas x 60..140, y 180..220.
        PlacementCase{"CentredPivot",
                      [](HeadlessScene& s) {
                          s.AddImage("image", nullptr, {100, 200}, {80, 40}, kRed);
                      },
                      {{230, 220, true},
                       {212, 212, true},
                       {248, 228, true},
                       {206, 220, false},
                       {254, 220, false},
                       {230, 206, false},
                       {230, 234, false}}},
        // Canvas x 100..180, y 200..240.
        PlacementCase{"BottomLeftPivot",
                      [](HeadlessScene& s) {
                          s.AddImage("image", nullptr, {100, 200}, {80, 40}, kRed)
                              .gameObject()
                              .SetPivot({0, 0});
                      },
                      {{250, 210, true},
                       {226, 210, false},
                       {274, 210, false},
                       {250, 196, false},
                       {250, 224, false}}},
        // Child rect x 40..60, y -5..5, doubled and turned a quarter: canvas x -10..10, y 80..120.
        PlacementCase{"TurnedAndScaledParent",
                      [](HeadlessScene& s) {
                          GameObject& parent = s.Object("parent");
                          parent.SetLocalEulerAngles({0, 0, 90});
                          parent.SetLocalScale({2, 2, 1});
                          s.AddImage("image", &parent, {50, 0}, {20, 10}, kRed);
                      },
                      {{180, 270, true},
                       {171, 270, false},
                       {189, 270, false},
                       {180, 256, false},
                       {180, 284, false}}}),
    [](const auto& info) { return info.param.name; });

struct AlphaCase {
    std::string name;
    std::vector<float> groups;  // alphas of nested canvas groups, outermost first
    bool disableInnermost;
    float imageAlpha;
    float expected;
};

void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.name; }

class GroupAlphaTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(GroupAlphaTest, TheImageBlendsOverTheBackgroundByTheInheritedAlpha) {
    const AlphaCase& c = GetParam();
    HeadlessScene scene(360, 640, kBlue);
    GameObject* parent = nullptr;
    CanvasGroup* innermost = nullptr;
    for (float alpha : c.groups) {
        parent = &scene.Object("group", parent);
        innermost = &parent->AddComponent<CanvasGroup>();
        innermost->SetAlpha(alpha);
    }
    if (c.disableInnermost && innermost) innermost->SetEnabled(false);
    scene.AddImage("image", parent, {0, 0}, {200, 200}, kRed.WithAlpha(c.imageAlpha));
    PixelBuffer frame = scene.Frame();
    EXPECT_PIXEL(frame, 180, 320, (Color{c.expected, 0, 1 - c.expected}));
}

INSTANTIATE_TEST_SUITE_P(
    SceneRenderer, GroupAlphaTest,
    ::testing::Values(AlphaCase{"OneGroup", {0.5f}, false, 1, 0.5f},
                      AlphaCase{"NestedGroupsMultiply", {0.5f, 0.5f}, false, 1, 0.25f},
                      AlphaCase{"ColourAlphaToo", {0.5f}, false, 0.5f, 0.25f},
                      AlphaCase{"DisabledGroupCountsNot", {0.5f, 0.2f}, true, 1, 0.5f},
                      AlphaCase{"ZeroHidesAll", {0.0f}, false, 1, 0}),
    [](const auto& info) { return info.param.name; });

TEST(SceneRendererTest, InactiveObjectsAndDisabledGraphicsAreNotDrawn) {
    struct Case {
        const char* name;
        std::function<void(GameObject& parent, GameObject& object, Image& image)> hide;
    };
    const Case cases[] = {
        {"inactive object", [](GameObject&, GameObject& o, Image&) { o.SetActive(false); }},
        {"inactive parent", [](GameObject& p, GameObject&, Image&) { p.SetActive(false); }},
        {"disabled image", [](GameObject&, GameObject&, Image& i) { i.SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessScene scene(360, 640, kBlue);
        GameObject& parent = scene.Object("parent");
        Image& image = scene.AddImage("image", &parent, {0, 0}, {200, 200}, kRed);
        EXPECT_PIXEL(scene.Frame(), 180, 320, kRed);
        c.hide(parent, image.gameObject(), image);
        EXPECT_PIXEL(scene.Frame(), 180, 320, kBlue);
    }
}

TEST(SceneRendererTest, LaterSiblingsAndChildrenDrawOnTop) {
    HeadlessScene scene(360, 640, kBlue);
    Image& first = scene.AddImage("first", nullptr, {0, 0}, {200, 200}, kRed);
    Image& second = scene.AddImage("second", nullptr, {0, 0}, {100, 100}, kGreen);
    scene.AddImage("child", &first.gameObject(), {-60, 0}, {40, 40}, kWhite);
    PixelBuffer frame = scene.Frame();
    EXPECT_PIXEL(frame, 180, 320, kGreen);
    EXPECT_PIXEL(frame, 150, 320, kWhite);  // child of the earlier root, over its parent
    EXPECT_PIXEL(frame, 180, 360, kRed);

    second.gameObject().SetSiblingIndex(0);
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 180, 320, kRed);
    EXPECT_PIXEL(frame, 150, 320, kWhite);
}

// 12 x 12 texture, 4-pixel blocks: red corners, green edges, blue middle; borders of 4.
std::shared_ptr<Sprite> NineSliceSprite() {
    auto sprite = Sprite::FromTexture(
        BlockTexture(3, 3, 4, {kRed, kGreen, kRed, kGreen, kBlue, kGreen, kRed, kGreen, kRed}),
        "nine");
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 4;
    return sprite;
}

// 720 x 1280: one pixel per canvas unit; a 200 x 100 rect at the centre covers x 260..460 and
// y 590..690.
TEST(SceneRendererTest, ASlicedPanelKeepsItsCornersAndStretchesItsMiddle) {
    HeadlessScene scene(720, 1280);
    Image& image = scene.AddImage("panel", nullptr, {0, 0}, {200, 100}, kWhite, NineSliceSprite());
    image.SetType(Image::Type::Sliced);
    PixelBuffer frame = scene.Frame();
    EXPECT_PIXEL(frame, 262, 592, kRed);    // top-left corner
    EXPECT_PIXEL(frame, 457, 687, kRed);    // bottom-right corner
    EXPECT_PIXEL(frame, 268, 592, kGreen);  // top edge, just past the corner
    EXPECT_PIXEL(frame, 262, 640, kGreen);  // left edge
    EXPECT_PIXEL(frame, 268, 598, kBlue);   // the middle starts 4 units in
    EXPECT_PIXEL(frame, 360, 640, kBlue);

    // Drawn simple, the same sprite stretches its corners over a sixth of the rect.
    image.SetType(Image::Type::Simple);
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 268, 598, kRed);
}

TEST(SceneRendererTest, ASlicedRectSmallerThanItsBordersShrinksThemEvenly) {
    HeadlessScene scene(720, 1280);
    // 6 x 6 units: each corner keeps 3 units, nothing of the edges or middle shows.
    scene.AddImage("panel", nullptr, {0, 0}, {6, 6}, kWhite, NineSliceSprite())
        .SetType(Image::Type::Sliced);
    PixelBuffer frame = scene.Frame();
    for (auto [x, y] : {std::pair{358, 638}, {361, 638}, {358, 641}, {361, 641}})
        EXPECT_PIXEL(frame, x, y, kRed);
}

TEST(SceneRendererTest, ASlicedPanelShowsNoSeamsAtFractionalScales) {
    struct Case {
        int width, height;
        Vec2 at, size;
    };
    const Case cases[] = {{450, 800, {0.3f, 0.7f}, {301, 157}},
                          {360, 640, {-11.5f, 3.25f}, {213, 95}},
                          {1080, 1920, {7.1f, -2.2f}, {97, 61}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        HeadlessScene scene(c.width, c.height, kBlue);
        auto sprite = Sprite::FromTexture(
            BlockTexture(3, 3, 5, {kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed}));
        sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 5;
        scene.AddImage("panel", nullptr, c.at, c.size, kWhite, sprite).SetType(Image::Type::Sliced);
        PixelBuffer frame = scene.Frame();
        Vec2 topLeft = scene.Screen({c.at.x - c.size.x / 2, c.at.y + c.size.y / 2});
        Vec2 bottomRight = scene.Screen({c.at.x + c.size.x / 2, c.at.y - c.size.y / 2});
        int midX = static_cast<int>((topLeft.x + bottomRight.x) / 2),
            midY = static_cast<int>((topLeft.y + bottomRight.y) / 2);
        for (int x = static_cast<int>(topLeft.x) + 2; x < bottomRight.x - 2; ++x)
            EXPECT_PIXEL(frame, x, midY, kRed);
        for (int y = static_cast<int>(topLeft.y) + 2; y < bottomRight.y - 2; ++y)
            EXPECT_PIXEL(frame, midX, y, kRed);
    }
}

// 2 x 2 blocks of 4 pixels: red, green on the top row; blue, white below.
std::shared_ptr<Texture> QuadrantTexture() {
    return BlockTexture(2, 2, 4, {kRed, kGreen, kBlue, kWhite});
}

// A 100 x 100 rect at the centre: x 310..410, y 590..690.
TEST(SceneRendererTest, ARawImageShowsItsUvRectAndChangedPixels) {
    HeadlessScene scene(720, 1280);
    auto texture = QuadrantTexture();
    auto& raw = scene.Object("raw").AddComponent<RawImage>();
    raw.SetTexture(texture);
    PixelBuffer frame = scene.Frame();
    EXPECT_PIXEL(frame, 330, 610, kRed);
    EXPECT_PIXEL(frame, 390, 670, kWhite);

    raw.SetUvRect({0.5f, 0, 0.5f, 1});  // the right column only
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 330, 610, kGreen);
    EXPECT_PIXEL(frame, 330, 670, kWhite);

    texture->SetPixels(BlockTexture(1, 1, 2, {Color{1, 1, 0}})->Pixels());
    EXPECT_PIXEL(scene.Frame(), 330, 610, (Color{1, 1, 0}));
}

TEST(SceneRendererTest, PreserveAspectShrinksTheImageTowardItsPivot) {
    struct Case {
        const char* name;
        Vec2 pivot;
        bool preserve;
        int colouredY, clearY;  // screen rows that show the sprite and the background
    };
    // A 2:1 sprite in a square of 100: 50 units high when its shape is kept.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, true, 620, 605},
        {"bottom pivot", {0.5f, 0}, true, 630, 580},
        {"stretched", {0.5f, 0.5f}, false, 620, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessScene scene(720, 1280, kBlue);
        Image& image = scene.AddImage("image", nullptr, {0, 0}, {100, 100}, kWhite,
                                      Sprite::FromTexture(BlockTexture(2, 1, 4, {kRed, kRed})));
        image.SetPreserveAspect(c.preserve);
        image.gameObject().SetPivot(c.pivot);
        PixelBuffer frame = scene.Frame();
        EXPECT_PIXEL(frame, 360, c.colouredY, kRed);
        EXPECT_PIXEL(frame, 360, c.clearY, c.preserve ? kBlue : kRed);
    }
}

TEST(SceneRendererTest, TheRotationMatrixTurnsTheTextureCoordinatesAboutTheSpriteCentre) {
    struct Case {
        float degrees;
        Vec2 s;  // a point of the image, 0..1 across it with y up
        bool clear;
        Color expected;
    };
    const Case cases[] = {
        {0, {0.25f, 0.75f}, false, kRed},
        {180, {0.25f, 0.75f}, false, kWhite},  // samples the opposite quadrant
        {90, {0.25f, 0.75f}, false, kBlue},    // samples the quadrant a quarter turn on
        {45, {0.5f, 0.8f}, false, kRed},
        {45, {0.03f, 0.97f}, true, {}},  // the corner samples beyond the sprite: left clear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.degrees << " degrees at (" << c.s.x << ", " << c.s.y << ")");
        HeadlessScene scene(720, 1280, kGrey);
        Image& image = scene.AddImage("image", nullptr, {0, 0}, {100, 100}, kWhite,
                                      Sprite::FromTexture(QuadrantTexture()));
        image.material().SetMatrix("_Rotation", Mat4::Translate({0.5f, 0.5f, 0}) *
                                                    Mat4::RotateZ(c.degrees) *
                                                    Mat4::Translate({-0.5f, -0.5f, 0}));
        PixelBuffer frame = scene.Frame();
        int x = 310 + static_cast<int>(c.s.x * 100), y = 690 - static_cast<int>(c.s.y * 100);
        EXPECT_PIXEL(frame, x, y, c.clear ? kGrey : c.expected);
    }
}

// The bounds of the pixels brighter than the background.
struct Ink {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    int count = 0;
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
};

Ink FindInk(const PixelBuffer& p) {
    Ink ink;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y)[0] > 100) {
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
                ++ink.count;
            }
    return ink;
}

// A 400 x 80 rect at the centre: x 160..560, y 600..680.
TEST(SceneRendererTest, TextIsAlignedInItsRectAndCentredVertically) {
    struct Case {
        Text::Align align;
        const char* name;
    };
    for (Case c : {Case{Text::Align::Left, "left"}, Case{Text::Align::Center, "centre"},
                   Case{Text::Align::Right, "right"}}) {
        SCOPED_TRACE(c.name);
        HeadlessScene scene(720, 1280, kBlack);
        Text& text = scene.AddText("label", nullptr, {0, 0}, {400, 80}, "888", 40);
        text.SetAlignment(c.align);
        Ink ink = FindInk(scene.Frame());
        ASSERT_GT(ink.count, 100);
        EXPECT_GE(ink.minX, 160);
        EXPECT_LE(ink.maxX, 560);
        EXPECT_NEAR((ink.minY + ink.maxY) / 2.0, 640, 4);
        EXPECT_NEAR(ink.Height(), 29, 4);  // digit height of the font at 40 pixels to the em
        if (c.align == Text::Align::Left) {
            EXPECT_LE(ink.minX, 168);
        } else if (c.align == Text::Align::Right) {
            EXPECT_GE(ink.maxX, 552);
        } else {
            EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 360, 3);
        }
    }
}

TEST(SceneRendererTest, TextIsRasterisedOnceAndAgainOnlyWhenItChanges) {
    HeadlessScene scene(720, 1280, kBlack);
    Text& text = scene.AddText("label", nullptr, {0, 0}, {400, 80}, "8", 40);
    Ink narrow = FindInk(scene.Frame());
    EXPECT_EQ(scene.renderer.LastStats().textsRasterized, 1);
    scene.Frame();
    EXPECT_EQ(scene.renderer.LastStats().textsRasterized, 0);

    text.SetText("8888");
    Ink wide = FindInk(scene.Frame());
    EXPECT_EQ(scene.renderer.LastStats().textsRasterized, 1);
    EXPECT_NEAR(wide.Width(), 4 * narrow.Width(), 16);
}

TEST(SceneRendererTest, ScaledTextGrowsWithItsScale) {
    HeadlessScene scene(720, 1280, kBlack);
    GameObject& parent = scene.Object("parent");
    scene.AddText("label", &parent, {0, 0}, {200, 60}, "88", 30);
    Ink plain = FindInk(scene.Frame());
    parent.SetLocalScale({2, 2, 1});
    Ink doubled = FindInk(scene.Frame());
    EXPECT_NEAR(doubled.Height(), 2 * plain.Height(), 3);
    EXPECT_NEAR(doubled.Width(), 2 * plain.Width(), 4);
    EXPECT_NEAR((doubled.minX + doubled.maxX) / 2.0, 360, 3);
}

// A white 100 x 100 image at the centre (x 310..410, y 590..690), its shadow 10 units right
// and 10 down.
TEST(SceneRendererTest, AShadowDrawsTheGraphicOffsetAndTintedUnderneath) {
    struct Case {
        const char* name;
        float imageAlpha;
        Color shadowSeen;  // over the grey background
    };
    for (Case c : {Case{"opaque", 1, kBlack},
                   Case{"half transparent image", 0.5f, Color{0.25f, 0.25f, 0.25f}}}) {
        SCOPED_TRACE(c.name);
        HeadlessScene scene(720, 1280, kGrey);
        Image& image =
            scene.AddImage("image", nullptr, {0, 0}, {100, 100}, kWhite.WithAlpha(c.imageAlpha));
        auto& shadow = image.gameObject().AddComponent<Shadow>();
        shadow.SetEffectColor(kBlack);
        shadow.SetEffectDistance({10, -10});
        PixelBuffer frame = scene.Frame();
        EXPECT_PIXEL(frame, 415, 695, c.shadowSeen);
        EXPECT_PIXEL(frame, 315, 695, kGrey);  // left of the shadow, below the image
        if (c.imageAlpha == 1) {
            EXPECT_PIXEL(frame, 405, 685, kWhite);  // the image covers its shadow
        }
    }
}

// 360 x 640: the canvas (720 x 1280) fills the screen. A picture under a full-screen opaque
// cover, or off the screen, never reaches the back-end; anything the cover lets through does.
TEST(SceneRendererTest, OnlyWhatCanShowIsSentToTheBackEnd) {
    struct Case {
        const char* name;
        Vec2 coverSize;
        Color coverColor;
        bool transparentTexel;  // the cover's texture has one clear pixel
        bool hides;
    };
    const Case cases[] = {
        {"opaque, larger than the screen", {1600, 2800}, kGreen, false, true},
        {"opaque, exactly the screen", {720, 1280}, kGreen, false, true},
        {"one canvas unit short", {720, 1279}, kGreen, false, false},
        {"almost opaque colour", {1600, 2800}, {0, 1, 0, 0.99f}, false, false},
        {"texture with a clear pixel", {1600, 2800}, kGreen, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessScene scene(360, 640, kBlue);
        auto texture = BlockTexture(2, 2, 2, {kWhite, kWhite, kWhite, kWhite});
        if (c.transparentTexel) {
            PixelBuffer p = texture->Pixels();
            p.At(3, 3)[3] = 0;
            texture->SetPixels(std::move(p));
        }
        scene.AddImage("under", nullptr, {-200, 0}, {100, 100}, kRed);
        scene.AddImage("parked off the screen", nullptr, {1000, 0}, {100, 100}, kRed);
        scene.AddImage("cover", nullptr, {0, 0}, c.coverSize, c.coverColor,
                       Sprite::FromTexture(texture));
        scene.AddImage("over", nullptr, {200, 0}, {100, 100}, kRed);
        PixelBuffer frame = scene.Frame();
        const auto& stats = scene.renderer.LastStats();
        EXPECT_EQ(stats.hiddenQuads, c.hides ? 2 : 1);
        EXPECT_EQ(stats.drawCalls, c.hides ? 2 : 3);
        EXPECT_PIXEL(frame, 280, 320, kRed);  // over the cover
        EXPECT_PIXEL(frame, 80, 320, kGreen);
    }
}

// Pseudo-random texels (a fixed seed), clear, faint and opaque ones among them; `oneColour`
// keeps every texel white and varies alpha alone, as a text's picture does. A `block` above 1
// makes squares of that many texels alike: flat patches and long clear runs, as in a glow.
std::shared_ptr<Texture> MottledTexture(int width, int height, bool oneColour, std::uint32_t seed,
                                        int block = 1) {
    PixelBuffer p(width, height);
    for (std::uint8_t& byte : p.rgba) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        if (oneColour) p.rgba[i] = p.rgba[i + 1] = p.rgba[i + 2] = 255;
        if (p.rgba[i + 3] < 60) p.rgba[i + 3] = 0;
        if (p.rgba[i + 3] > 200) p.rgba[i + 3] = 255;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(p.At(x, y), p.At(x / block * block, y / block * block), 4);
    return std::make_shared<Texture>(std::move(p), "mottled");
}

// Rows of one colour each, fading downward: a background's gradient.
std::shared_ptr<Texture> RowGradient() {
    PixelBuffer p(4, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* px = p.At(x, y);
            px[0] = static_cast<std::uint8_t>(255 - y), px[1] = static_cast<std::uint8_t>(4 * y);
            px[2] = 90, px[3] = 255;
        }
    return std::make_shared<Texture>(std::move(p), "rows");
}

// The headless back-end blends textured rectangles into its surface itself; drawn through
// SDL instead, every case must give the same bytes. 720 x 1280: a canvas unit is a pixel.
TEST(SdlRenderBackendTest, ItsOwnRectangleBlendsMatchSdlToTheByte) {
    struct Picture {
        Vec2 at, size;
        Color color;
        int texture;  // 0 mottled, 1 one colour, 2 row gradient, 3 sliced mottled, 4 and 5
                      // mottled and one colour in blocks, 6 opaque mottled, 7 sliced with clear
                      // corners, 8 none
    };
    struct Case {
        const char* name;
        std::vector<Picture> pictures;
    };
    const Color tint{0.8f, 0.6f, 0.4f, 1}, faintGold{0.98f, 0.78f, 0.31f, 0.05f};
    const Case cases[] = {
        {"one to one", {{{0, 0}, {17, 13}, tint, 0}, {{40, 0}, {17, 13}, {1, 1, 1, 0.5f}, 1}}},
        {"stretched up, half transparent", {{{0, 0}, {300, 200}, {0.3f, 0.9f, 0.5f, 0.5f}, 0}}},
        {"shrunk", {{{0, 0}, {9, 7}, tint, 0}, {{30, 0}, {5, 11}, tint, 0}}},
        {"one axis stretched", {{{0, 0}, {17, 50}, tint, 0}, {{50, 0}, {90, 13}, tint, 0}}},
        {"past every edge", {{{0, 0}, {1600, 2800}, faintGold, 0}}},
        {"past the right and bottom", {{{300, -600}, {400, 300}, tint, 0}}},
        {"past the left and top", {{{-300, 600}, {400, 300}, tint, 1}}},
        {"one colour, faint and stretched", {{{0, 300}, {1100, 1100}, faintGold, 1}}},
        {"a gradient of rows over the screen", {{{0, 0}, {1600, 2800}, {0.1f, 0.1f, 0.15f, 1}, 2}}},
        {"sliced", {{{0, 0}, {250, 90}, tint, 3}, {{0, 200}, {30, 20}, tint, 3}}},
        {"patches, one to one", {{{3, 5}, {40, 36}, tint, 4}, {{60, 5}, {40, 36}, faintGold, 5}}},
        {"patches stretched up",
         {{{0, 0}, {170, 150}, tint, 4},
          {{200, 0}, {130, 110}, {0.2f, 0.9f, 1, 0.3f}, 4},
          {{0, 300}, {230, 190}, {1, 1, 1, 0.6f}, 5},
          {{300, 300}, {700, 600}, faintGold, 5}}},
        {"patches shrunk", {{{0, 0}, {23, 17}, tint, 4}, {{40, 0}, {19, 29}, tint, 5}}},
        // One picture stretched alike again and again (one batch): later ones reuse the first
        // stretch, also partly off the screen; another size of it is stretched anew.
        {"one picture stretched alike again",
         {{{-100, 0}, {90, 70}, tint, 0},
          {{-40, 30}, {90, 70}, {0.2f, 0.9f, 1, 0.7f}, 0},
          {{0, 50}, {90, 70}, {1, 0.5f, 0.2f, 1}, 0},
          {{-330, 500}, {90, 70}, {0.5f, 0.5f, 1, 1}, 0},
          {{100, 0}, {90, 71}, tint, 0},
          {{150, 0}, {91, 70}, tint, 0}}},
        // What opaque pictures drawn later cover is left out; what shows past their edges, or
        // through a faint or clear part, is not.
        {"under opaque pictures",
         {{{0, 0}, {500, 400}, faintGold, 1},
          {{0, 0}, {400, 300}, tint, 0},
          {{-200, 250}, {300, 200}, tint, 2},
          {{37.3f, 20.6f}, {150.4f, 100.2f}, tint, 6},
          {{-150.5f, -40.5f}, {90.5f, 60.5f}, {0.3f, 0.2f, 0.9f, 1}, 8},
          {{150, 140}, {180, 120}, tint, 7},
          {{-60, 90}, {80, 80}, {1, 1, 1, 0.9f}, 6},
          {{120, -90}, {70, 60}, tint, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessScene scene(720, 1280, {0.2f, 0.3f, 0.4f, 1});
        auto mottled = MottledTexture(17, 13, false, 7);
        auto sliced = Sprite::FromTexture(mottled);
        sliced->borderLeft = sliced->borderRight = sliced->borderTop = sliced->borderBottom = 4;
        PixelBuffer solid = MottledTexture(17, 13, false, 5)->Pixels();
        for (std::size_t i = 3; i < solid.rgba.size(); i += 4) solid.rgba[i] = 255;
        auto opaque = std::make_shared<Texture>(solid, "opaque");
        for (auto [x, y] : {std::pair{0, 0}, {16, 0}, {0, 12}, {16, 12}}) solid.At(x, y)[3] = 0;
        auto framed = Sprite::FromTexture(std::make_shared<Texture>(std::move(solid), "framed"));
        framed->borderLeft = framed->borderRight = framed->borderTop = framed->borderBottom = 4;
        const std::shared_ptr<Sprite> sprites[] = {
            Sprite::FromTexture(mottled),
            Sprite::FromTexture(MottledTexture(23, 19, true, 9)),
            Sprite::FromTexture(RowGradient()),
            sliced,
            Sprite::FromTexture(MottledTexture(40, 36, false, 11, 5)),
            Sprite::FromTexture(MottledTexture(40, 36, true, 13, 6)),
            Sprite::FromTexture(opaque),
            framed,
            nullptr};
        // Something to blend over that is not one colour.
        scene.AddImage("under", nullptr, {0, 0}, {700, 1200}, {1, 1, 1, 1},
                       Sprite::FromTexture(MottledTexture(31, 29, false, 3)));
        for (const Picture& p : c.pictures) {
            Image& image =
                scene.AddImage("picture", nullptr, p.at, p.size, p.color, sprites[p.texture]);
            if (p.texture == 3 || p.texture == 7) image.SetType(Image::Type::Sliced);
        }
        const std::uint64_t before = scene.backend->OwnBlitCount();
        const PixelBuffer own = scene.Frame();
        EXPECT_GE(scene.backend->OwnBlitCount() - before, c.pictures.size());
        scene.backend->SetOwnBlits(false);
        const PixelBuffer sdl = scene.Frame();
        ASSERT_EQ(own.rgba.size(), sdl.rgba.size());
        std::size_t differ = 0, first = 0;
        for (std::size_t i = 0; i < own.rgba.size(); ++i)
            if (own.rgba[i] != sdl.rgba[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << "first at pixel (" << first / 4 % 720 << ", " << first / 4 / 720
                              << ")";
    }
}

TEST(SceneRendererTest, ParticlesDrawAtTheirPlaceAndAPositiveSortingOrderLiftsThemAboveTheCanvas) {
    for (int order : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "sorting order " << order);
        HeadlessScene scene(720, 1280, kBlack);
        {
            World::BuildScope build(scene.world);
            GameObject& fx = scene.Object("fx", nullptr, {100, 0});
            auto& particles = fx.AddComponent<ParticleSystem>();
            particles.burstCount = 1;
            particles.startSpeed = 0;
            particles.startSize = 60;
            particles.startLifetime = 100;
            particles.startColor = kRed;
            particles.SetSortingOrder(order);
            scene.AddImage("cover", nullptr, {100, 0}, {10, 10}, kGreen);
        }
        PixelBuffer frame = scene.Frame();
        EXPECT_PIXEL(frame, 460, 640, order > 0 ? kRed : kGreen);
        EXPECT_PIXEL(frame, 460, 650, kRed);  // the dot's solid core, beside the cover
        EXPECT_PIXEL(frame, 460, 675, kBlack);
    }
}

}  // namespace

// Pictures made on first use, each counting how often it was made.
struct LazyPictures {
    std::map<std::string, int> made;
    std::shared_ptr<Sprite> Picture(const std::string& name, Color color) {
        auto texture = std::make_shared<Texture>(
            8, 8,
            [this, name, color] {
                ++made[name];
                return BlockTexture(1, 1, 8, {color})->Pixels();
            },
            name);
        return Sprite::FromTexture(std::move(texture), name);
    }
};

// Where pictures live on a device, a prepared picture is sent there too, and one made before
// (read from the pictures kept between starts) but never sent takes a step of its own.
TEST(SceneRendererTest, PrepareSendsThePicturesItFindsToTheDevice) {
    HeadlessScene scene(360, 640, kBlue);
    scene.backend->SetOwnBlits(false);  // SDL's renderer and its textures, as in a window
    LazyPictures pictures;
    auto lazy = pictures.Picture("lazy", kRed);
    auto made = pictures.Picture("made", kGreen);
    (void)made->texture->Pixels();
    scene.AddImage("lazy", nullptr, {-200, 0}, {100, 100}, kWhite, lazy);
    scene.AddImage("made", nullptr, {200, 0}, {100, 100}, kWhite, made);
    EXPECT_TRUE(scene.backend->NeedsUpload(*lazy->texture));
    EXPECT_TRUE(scene.backend->NeedsUpload(*made->texture));

    int steps = 0;
    for (bool done = false; !done && steps < 10; ++steps) {
        int allowed = 1;
        done = scene.renderer.Prepare([&allowed] { return allowed-- > 0; });
    }
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(scene.backend->NeedsUpload(*lazy->texture));
    EXPECT_FALSE(scene.backend->NeedsUpload(*made->texture));
    // A picture drawn anew is sent again.
    made->texture->SetPixels(lazy->texture->Pixels());
    EXPECT_TRUE(scene.backend->NeedsUpload(*made->texture));
    EXPECT_FALSE(scene.renderer.Prepare([] { return false; }));
    EXPECT_TRUE(scene.renderer.Prepare([] { return true; }));

    PixelBuffer frame = scene.Frame();
    EXPECT_PIXEL(frame, 80, 320, kRed);
    EXPECT_PIXEL(frame, 280, 320, kRed);
}

TEST(SceneRendererTest, PrepareMakesWhatTheNextFrameShowsOneStepAtATime) {
    HeadlessScene scene(360, 640, kBlue);
    LazyPictures pictures;
    scene.AddImage("left", nullptr, {-200, 0}, {100, 100}, kWhite, pictures.Picture("left", kRed));
    scene.AddImage("right", nullptr, {200, 0}, {100, 100}, kWhite,
                   pictures.Picture("right", kGreen));
    scene.AddText("label", nullptr, {0, 300}, {400, 80}, "8", 40);
    // Nothing of these shows, so nothing of them is made.
    scene
        .AddImage("inactive", nullptr, {0, 0}, {100, 100}, kWhite,
                  pictures.Picture("inactive", kRed))
        .gameObject()
        .SetActive(false);
    scene.AddImage("parked", nullptr, {1000, 0}, {100, 100}, kWhite,
                   pictures.Picture("parked", kRed));
    GameObject& faded = scene.Object("faded");
    faded.AddComponent<CanvasGroup>().SetAlpha(0);
    scene.AddImage("under a clear group", &faded, {0, 0}, {100, 100}, kWhite,
                   pictures.Picture("under a clear group", kRed));
    scene.AddText("clear text", &faded, {0, -300}, {400, 80}, "9", 40);

    int steps = 0;
    for (bool done = false; !done && steps < 10; ++steps) {
        int allowed = 1;
        done = scene.renderer.Prepare([&allowed] { return allowed-- > 0; });
    }
    // One for each image and one for the text, which finds nothing left after it.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(pictures.made, (std::map<std::string, int>{{"left", 1}, {"right", 1}}));
    EXPECT_EQ(scene.renderer.CachedTextCount(), 1u);

    PixelBuffer frame = scene.Frame();
    EXPECT_EQ(scene.renderer.LastStats().textsRasterized, 0);
    EXPECT_EQ(pictures.made, (std::map<std::string, int>{{"left", 1}, {"right", 1}}));
    EXPECT_PIXEL(frame, 80, 320, kRed);
    EXPECT_PIXEL(frame, 280, 320, kGreen);
    EXPECT_TRUE(scene.renderer.Prepare([] { return false; }));
}
