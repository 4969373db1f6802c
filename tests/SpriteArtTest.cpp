// Pictures drawn by code: coverage and anti-aliasing, hexagon orientation, 9-slice borders,
// icons that fit their box, and the colour left under transparent pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/SpriteArt.h"

using namespace engine;
using namespace engine::SpriteArt;

namespace {

int Alpha(const PixelBuffer& p, int x, int y) { return p.At(x, y)[3]; }

double CoveredArea(const PixelBuffer& p) {
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) sum += Alpha(p, x, y) / 255.0;
    return sum;
}

// Length of the run of opaque pixels along a row or a column through its middle.
int OpaqueRun(const PixelBuffer& p, bool row, int index) {
    int run = 0;
    int n = row ? p.width : p.height;
    for (int k = 0; k < n; ++k) run += Alpha(p, row ? k : index, row ? index : k) == 255;
    return run;
}

bool SamePixels(const PixelBuffer& a, const PixelBuffer& b) {
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

}  // namespace

TEST(SpriteArtHexagon, CentreIsOpaqueCornersClearAndEdgesPartlyCovered) {
    const int w = 60, h = 70;
    PixelBuffer hex = Hexagon(w, h);
    EXPECT_EQ(Alpha(hex, w / 2, h / 2), 255);
    for (auto [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        EXPECT_EQ(Alpha(hex, x, y), 0) << "corner " << x << "," << y;

    // Along a row through a slanted edge, coverage rises through partial values.
    int partial = 0, previous = 0;
    const int y = h / 8;
    for (int x = 0; x <= w / 2; ++x) {
        int a = Alpha(hex, x, y);
        EXPECT_GE(a, previous) << "x=" << x;
        previous = a;
        partial += a > 0 && a < 255;
    }
    EXPECT_GE(partial, 1);

    // The pointy-top hexagon filling a rect covers three quarters of it (inside the margin).
    double expected = 0.75 * (w - 2) * (h - 2);
    EXPECT_NEAR(CoveredArea(hex), expected, expected * 0.01);
}

TEST(SpriteArtHexagon, RoundedCornersTakeAreaOnlyAtTheCorners) {
    HexStyle sharp, rounded;
    rounded.cornerRadius = 8;
    PixelBuffer a = Hexagon(80, 92, sharp), b = Hexagon(80, 92, rounded);
    EXPECT_LT(CoveredArea(b), CoveredArea(a));
    EXPECT_EQ(Alpha(b, 40, 46), 255);
    EXPECT_LT(Alpha(b, 40, 2), Alpha(a, 40, 2));  // the top point is blunted
    EXPECT_EQ(Alpha(b, 2, 46), Alpha(a, 2, 46));  // the middle of a side is untouched
}

struct OrientationCase {
    HexOrientation orientation;
    bool flatTop;
};
void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << (c.flatTop ? "flat top" : "pointy top");
}

class SpriteArtOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(SpriteArtOrientation, TopAndSidesFollowTheOrientation) {
    const auto& c = GetParam();
    HexStyle style;
    style.orientation = c.orientation;
    PixelBuffer hex = Hexagon(90, 90, style);
    // A flat top has a long straight run along its first rows, a point only a few pixels;
    // the sides are the other way round.
    int top = OpaqueRun(hex, true, 3), side = OpaqueRun(hex, false, 3);
    if (c.flatTop) {
        EXPECT_GT(top, 35);
        EXPECT_LT(side, 15);
    } else {
        EXPECT_LT(top, 15);
        EXPECT_GT(side, 35);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, SpriteArtOrientation,
                         ::testing::Values(OrientationCase{HexOrientation::PointyTop, false},
                                           OrientationCase{HexOrientation::FlatTop, true}));

TEST(SpriteArtHexagon, FlatTopIsPointyTopTurnedAQuarter) {
    HexStyle pointy, flat;
    flat.orientation = HexOrientation::FlatTop;
    PixelBuffer a = Hexagon(52, 60, pointy), b = Hexagon(60, 52, flat);
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            worst = std::max(worst, std::abs(Alpha(a, x, y) - Alpha(b, y, x)));
    EXPECT_LE(worst, 1);
}

struct PanelCase {
    const char* label;
    PanelStyle style;
    int border, bottom;
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.label; }

class SpriteArtPanel : public ::testing::TestWithParam<PanelCase> {};

PanelStyle Panel(float radius, float bevel = 0, float depth = 0) {
    PanelStyle s;
    s.cornerRadius = radius;
    s.bevelWidth = bevel;
    s.depth = depth;
    return s;
}

TEST_P(SpriteArtPanel, BordersHoldTheCornersAndTheMiddleStretches) {
    const auto& c = GetParam();
    auto sprite = RoundedPanel(c.style, c.label);
    ASSERT_TRUE(sprite && sprite->texture);
    EXPECT_EQ(sprite->borderLeft, c.border);
    EXPECT_EQ(sprite->borderRight, c.border);
    EXPECT_EQ(sprite->borderTop, c.border);
    EXPECT_EQ(sprite->borderBottom, c.bottom);
    const PixelBuffer& p = sprite->texture->Pixels();
    ASSERT_GT(p.width, 2 * c.border);
    ASSERT_GT(p.height, c.border + c.bottom);

    // The rounded corner leaves its corner pixel clear; the straight top edge is opaque from
    // where the border ends.
    EXPECT_EQ(Alpha(p, 0, 0), 0);
    EXPECT_EQ(Alpha(p, c.border, 0), 255);
    EXPECT_EQ(Alpha(p, p.width - 1 - c.border, 0), 255);

    // Every column of the middle is the same, so stretching it sideways changes nothing.
    int left = c.border, right = p.width - c.border;
    for (int y = 0; y < p.height; ++y)
        for (int x = left + 1; x < right; ++x)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(p.At(x, y)[k], p.At(left, y)[k]) << c.label << " at " << x << "," << y;
    // Without a gradient every middle row is the same too.
    if (c.style.faceTop == c.style.faceBottom && c.style.rimTop == c.style.rimBottom) {
        for (int y = c.border + 1; y < p.height - c.bottom; ++y)
            for (int x = 0; x < p.width; ++x)
                ASSERT_EQ(p.At(x, y)[3], p.At(x, c.border)[3])
                    << c.label << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, SpriteArtPanel,
                         ::testing::Values(PanelCase{"radius20", Panel(20), 20, 20},
                                           PanelCase{"fractional", Panel(12.5f), 13, 13},
                                           PanelCase{"bevelWiderThanCorner", Panel(6, 10), 10, 10},
                                           PanelCase{"lipBelow", Panel(16, 3, 6), 16, 22}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SpriteArtIcons, EveryIconFillsItsBoxWithoutTouchingTheEdge) {
    for (int i = 0; i < kIconCount; ++i)
        for (int size : {48, 96}) {
            auto icon = static_cast<Icon>(i);
            PixelBuffer p = DrawIcon(icon, size);
            ASSERT_EQ(p.width, size);
            ASSERT_EQ(p.height, size);
            double share = CoveredArea(p) / (size * size);
            EXPECT_GT(share, 0.12) << IconName(icon) << " at " << size;
            EXPECT_LT(share, 0.75) << IconName(icon) << " at " << size;
            // A shape reaching the edge was clipped by the box.
            int edge = 0;
            for (int k = 0; k < size; ++k)
                edge = std::max({edge, Alpha(p, k, 0), Alpha(p, k, size - 1), Alpha(p, 0, k),
                                 Alpha(p, size - 1, k)});
            EXPECT_LT(edge, 64) << IconName(icon) << " at " << size;
        }
}

TEST(SpriteArtIcons, NamesAreDistinctAndDrawingRepeatsExactly) {
    std::vector<std::string> names;
    for (int i = 0; i < kIconCount; ++i) {
        auto icon = static_cast<Icon>(i);
        std::string name(IconName(icon));
        EXPECT_FALSE(name.empty());
        for (const auto& seen : names) EXPECT_NE(seen, name);
        names.push_back(name);
        EXPECT_TRUE(SamePixels(DrawIcon(icon, 64), DrawIcon(icon, 64))) << name;
    }
    EXPECT_TRUE(
        SamePixels(Hexagon(70, 80, HexStyle::Cell(70)), Hexagon(70, 80, HexStyle::Cell(70))));
    EXPECT_THROW(DrawIcon(static_cast<Icon>(kIconCount), 48), std::invalid_argument);
}

TEST(SpriteArtCanvas, TransparentPixelsCarryTheNeighbouringColour) {
    // A renderer filtering straight alpha mixes in the colour of clear pixels: it must be the
    // shape's own, or edges get a dark fringe.
    Canvas canvas(32, 32);
    canvas.Fill(Box({16, 16}, {8, 8}), Color{0.5f, 0.5f, 0.5f, 1});
    PixelBuffer p = canvas.Take();
    EXPECT_EQ(Alpha(p, 7, 16), 0);
    EXPECT_NEAR(p.At(7, 16)[0], 128, 1);
    EXPECT_EQ(p.At(0, 0)[0], 255);

    PixelBuffer dot = SoftDot(24);
    for (int y = 0; y < dot.height; ++y)
        for (int x = 0; x < dot.width; ++x) ASSERT_EQ(dot.At(x, y)[0], 255) << x << "," << y;
}

TEST(SpriteArtCanvas, LayersBlendAndErasePunchesHoles) {
    Canvas canvas(16, 16);
    Shape all = Box({8, 8}, {8, 8});
    canvas.Fill(all, Color{1, 0, 0, 1});
    canvas.Fill(all, Color{0, 0, 1, 0.5f});
    canvas.Erase(Circle({8, 8}, 3));
    PixelBuffer p = canvas.Take();
    EXPECT_NEAR(p.At(1, 1)[0], 128, 1);
    EXPECT_NEAR(p.At(1, 1)[2], 128, 1);
    EXPECT_EQ(Alpha(p, 1, 1), 255);
    EXPECT_EQ(Alpha(p, 8, 8), 0);

    PixelBuffer ring = Ring(40, 5);
    EXPECT_EQ(Alpha(ring, 20, 20), 0);
    EXPECT_EQ(Alpha(ring, 20, 3), 255);
}

// A cached picture is found by its recipe: numbers a bit apart must never share one.
TEST(SpriteArtRecipe, NumbersThatDifferInAnyBitAreWrittenApart) {
    const float tiny = std::nextafter(0.45f, 1.0f);
    for (auto [a, b] : std::vector<std::pair<float, float>>{
             {0.45f, tiny}, {10, 10.5f}, {1e7f, 1e7f + 1}, {-3, 3}, {128, 127.99999f}, {0, 1e-30f}})
        EXPECT_NE(Numbers({a}), Numbers({b})) << a << " and " << b;
    EXPECT_NE(Numbers({1, 23}), Numbers({12, 3}));
    EXPECT_EQ(Numbers({64, 0.45f}), Numbers({64.0f, 0.45f}));

    HexStyle cell = HexStyle::Cell(64), thicker = cell;
    thicker.depth = std::nextafter(cell.depth, 100.0f);
    EXPECT_NE(Describe(cell), Describe(thicker));
    HexStyle turned = cell;
    turned.orientation = HexOrientation::FlatTop;
    EXPECT_NE(Describe(cell), Describe(turned));
    PanelStyle panel, lit = panel;
    lit.rimTop = 0.9f;
    EXPECT_NE(Describe(panel), Describe(lit));
}

TEST(SpriteArtCanvas, RefusesImpossibleSizesAndShapes) {
    EXPECT_THROW(Canvas(0, 10), std::invalid_argument);
    EXPECT_THROW(Canvas(10, -1), std::invalid_argument);
    EXPECT_THROW(FilledCircle(100000), std::invalid_argument);
    EXPECT_THROW(Polygon({{0, 0}, {1, 1}}), std::invalid_argument);
    EXPECT_THROW(Union(std::vector<Shape>{}), std::invalid_argument);
}

// The fill walks rows of points through the shape's tree, skips tiles that lie far outside it
// and covers whole those far inside, and looks only within the box the outline can reach.
// Against the plain test of every pixel (the same coverage through FillAlpha, the distance
// taken one point at a time), each kind of shape must paint the same bytes: on a canvas whose
// sides are not whole tiles, and on one wider than the runs of points walked together.
struct TiledFillCase {
    const char* name;
    Shape shape;
};

std::ostream& operator<<(std::ostream& out, const TiledFillCase& c) { return out << c.name; }

class SpriteArtTiledFill : public testing::TestWithParam<TiledFillCase> {};

TEST_P(SpriteArtTiledFill, PaintsExactlyWhatAPixelByPixelFillPaints) {
    const Shape& shape = GetParam().shape;
    const Color color{0.9f, 0.6f, 0.3f, 0.8f};
    for (auto [w, h] : {std::pair{77, 61}, std::pair{333, 45}}) {
        Canvas tiled(w, h), plain(w, h);
        tiled.Fill(shape, color);
        plain.FillAlpha([&](Vec2 p) { return 0.5f - shape(p); }, color);
        EXPECT_TRUE(SamePixels(tiled.Take(), plain.Take())) << w << "x" << h;

        Canvas erased(w, h), reference(w, h);
        erased.Fill(Box({w / 2.0f, h / 2.0f}, {w / 2.0f, h / 2.0f}), color);
        reference.Fill(Box({w / 2.0f, h / 2.0f}, {w / 2.0f, h / 2.0f}), color);
        erased.Erase(shape, 0.7f);
        // Erasing is the same walk: what is left is what a per-pixel erase leaves.
        Canvas cut(w, h);
        cut.FillAlpha([&](Vec2 p) { return 0.5f - shape(p); }, Color{});
        PixelBuffer mask = cut.Take(), left = erased.Take(), full = reference.Take();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float keep = 1 - mask.At(x, y)[3] / 255.0f * 0.7f;
                ASSERT_NEAR(left.At(x, y)[3], full.At(x, y)[3] * keep, 1.01)
                    << w << "x" << h << " at " << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SpriteArtTiledFill,
    testing::Values(
        TiledFillCase{"circle", Circle({30, 30}, 21.3f)},
        TiledFillCase{"tiny_circle", Circle({40.2f, 20.7f}, 0.3f)},
        TiledFillCase{"circle_past_the_corner", Circle({-4, -6}, 25)},
        TiledFillCase{"rounded_box", Box({38, 30}, {30, 12}, 6)},
        TiledFillCase{"concave_polygon", Polygon({{5, 5}, {70, 8}, {40, 30}, {72, 56}, {8, 50}})},
        TiledFillCase{"rounded_hexagon",
                      RoundedPolygon(HexagonPoints(4, 3, 60, 54, HexOrientation::PointyTop), 5)},
        TiledFillCase{"segment", Segment({3, 58}, {74, 2}, 2.5f)},
        TiledFillCase{"stroke_longer_than_a_run", Segment({2, 20}, {330, 26}, 3)},
        TiledFillCase{"arc", Arc({38, 30}, 20, 4, 200, 80)},
        TiledFillCase{"full_circle_arc", Arc({38, 30}, 20, 4, 10, 370)},
        TiledFillCase{"rays_without_a_bound", Rays({150, 22}, 7, 0.3f, 10)},
        TiledFillCase{"rays_in_a_circle",
                      Intersect(Rays({38, 30}, 18, 0.45f, 90), Circle({38, 30}, 29))},
        TiledFillCase{"outline_of_a_union",
                      Outline(Union(Circle({20, 30}, 14), Box({50, 30}, {16, 20})), 3)},
        TiledFillCase{"union_of_far_apart_parts",
                      Union({Circle({10, 10}, 6), Segment({250, 5}, {320, 40}, 4),
                             Box({60, 40}, {8, 5}, 2)})},
        TiledFillCase{"grown_union_of_far_parts",
                      Grow(Union({Circle({10, 10}, 3), Circle({300, 30}, 2)}), 6)},
        TiledFillCase{"outlined_union_of_far_parts",
                      Outline(Union({Box({12, 12}, {6, 6}), Circle({290, 25}, 9)}), 7)},
        TiledFillCase{"scaled_union", Scale(Union({Circle({0.1f, 0.1f}, 0.05f),
                                                   Box({2.5f, 0.3f}, {0.1f, 0.08f}, 0.02f)}),
                                            100)},
        TiledFillCase{"halved_union",
                      Scale(Union({Circle({20, 20}, 8), Circle({60, 39.7f}, 6)}), 0.5f)},
        TiledFillCase{"holes_cut_far_apart",
                      Subtract(Box({160, 30}, {150, 25}, 8),
                               Union({Circle({20, 30}, 6), Circle({280, 30}, 6)}))},
        TiledFillCase{"ring_by_subtraction", Subtract(Circle({38, 30}, 28), Circle({38, 30}, 24))},
        TiledFillCase{"disjoint_intersection", Intersect(Circle({10, 10}, 5), Circle({60, 40}, 5))},
        TiledFillCase{
            "turned_scaled_star",
            Rotate(Scale(Polygon(StarPoints({0.5f, 0.5f}, 0.45f, 0.2f, 5)), 60), {30, 30}, 33)},
        TiledFillCase{"moved_and_grown", Grow(Translate(Box({0, 0}, {9, 4}), {200, 20}), 3.5f)},
        TiledFillCase{"shrunk_to_nothing", Grow(Circle({38, 30}, 3), -5)}),
    [](const testing::TestParamInfo<TiledFillCase>& info) { return info.param.name; });

// Take lends the colour of covered pixels to their clear neighbours, working in place; it must
// give what the plain reading of that rule gives, at the canvas's edges too.
TEST(SpriteArtCanvas, TakeBleedsAsThePlainRuleSays) {
    Canvas canvas(41, 23);
    canvas.Fill(Circle({0, 0}, 6), Color{1, 0, 0, 1});
    canvas.Fill(Segment({40, 3}, {40, 20}, 1.2f), Color{0, 0.5f, 1, 0.6f});
    canvas.Fill(Box({20, 12}, {3, 3}), Color{0.2f, 0.9f, 0.1f, 1});
    canvas.Fill(Circle({22, 14}, 2), Color{0, 0, 1, 0.5f});
    canvas.Fill(Circle({9, 21.7f}, 1.1f), Color{0.4f, 0.4f, 0.4f, 1});
    const PixelBuffer p = canvas.Take();

    // The colours before the bleed: those of covered pixels are not changed by it.
    PixelBuffer expected = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (p.At(x, y)[3] != 0) continue;
            int sum[3] = {0, 0, 0}, count = 0;
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
                    if (p.At(nx, ny)[3] == 0) continue;
                    for (int k = 0; k < 3; ++k) sum[k] += p.At(nx, ny)[k];
                    ++count;
                }
            for (int k = 0; k < 3; ++k)
                expected.At(x, y)[k] =
                    count ? static_cast<std::uint8_t>((sum[k] + count / 2) / count) : 255;
        }
    int lent = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(p.At(x, y)[k], expected.At(x, y)[k]) << x << "," << y << " channel " << k;
            lent += p.At(x, y)[3] == 0 && p.At(x, y)[0] != 255;
        }
    EXPECT_GT(lent, 20);
}

// The sun rays are worked out pixel by pixel without the shape walk; they must be what
// filling the shapes they are made of gives, to the byte.
struct SunRaysCase {
    int diameter, rays;
    float fill;
};
std::ostream& operator<<(std::ostream& out, const SunRaysCase& c) {
    return out << c.diameter << "px_" << c.rays << "rays_" << c.fill;
}

class SpriteArtSunRays : public testing::TestWithParam<SunRaysCase> {};

TEST_P(SpriteArtSunRays, AreWhatFillingTheirShapesGives) {
    const SunRaysCase& k = GetParam();
    Canvas canvas(k.diameter, k.diameter);
    const float half = k.diameter / 2.0f, r = std::max(half - 1, 0.5f);
    canvas.Fill(Intersect(Rays({half, half}, k.rays, k.fill, 90), Circle({half, half}, r)),
                RadialFade({half, half}, r, 0.15f));
    const PixelBuffer expected = canvas.Take(), actual = SunRays(k.diameter, k.rays, k.fill);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    for (int y = 0; y < k.diameter; ++y)
        for (int x = 0; x < k.diameter; ++x)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_EQ(actual.At(x, y)[ch], expected.At(x, y)[ch])
                    << x << "," << y << " channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteArtSunRays,
                         testing::Values(SunRaysCase{512, 18, 0.45f}, SunRaysCase{301, 18, 0.45f},
                                         SunRaysCase{96, 7, 0.3f}, SunRaysCase{64, 1, 0.5f},
                                         SunRaysCase{50, 3, 0.9f}, SunRaysCase{33, 24, 0.2f},
                                         SunRaysCase{2, 5, 0.5f}, SunRaysCase{40, 2, 1.0f},
                                         SunRaysCase{41, 2, 1.0f}, SunRaysCase{45, 4, 0.5f}));
