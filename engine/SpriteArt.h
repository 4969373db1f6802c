// Pictures drawn by our own code: a small CPU rasteriser over signed distances, and the
// hexagons, panels, dots, glows and icons the game's screens are made of.
//
// Everything is white or baked grey shading, so an Image's colour tints it. Coordinates are
// texture pixels, x to the right, y down (rows top to bottom, as in PixelBuffer); a pixel's
// centre is at (x + 0.5, y + 0.5). Angles are degrees, counter-clockwise as seen on screen,
// 0 pointing right. Output depends only on the arguments.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Math.h"
#include "Texture.h"

namespace engine::SpriteArt {

// --- Shapes: signed distance from a point to the outline, negative inside ---

// A shared, unchangeable tree of the primitives and operations below. Copies are cheap.
class Shape {
public:
    struct Node;  // one primitive or operation, private to the rasteriser
    explicit Shape(std::shared_ptr<const Node> node);
    // The distance at one point. The canvas walks whole rows instead; this is the plain
    // definition it agrees with.
    float operator()(Vec2 p) const;
    const Node& Root() const { return *node_; }

private:
    std::shared_ptr<const Node> node_;
};

Shape Circle(Vec2 centre, float radius);
// A rectangle around `centre`, its corners rounded by `cornerRadius`.
Shape Box(Vec2 centre, Vec2 halfSize, float cornerRadius = 0);
// Any simple polygon, convex or not, in either winding.
Shape Polygon(std::vector<Vec2> points);
// A convex polygon whose corners are rounded by `radius` without growing past its edges.
Shape RoundedPolygon(const std::vector<Vec2>& convexPoints, float radius);
// A stroke of `width` from a to b with round caps.
Shape Segment(Vec2 a, Vec2 b, float width);
// A stroke along a circle from `startDegrees` counter-clockwise to `endDegrees`, round caps.
Shape Arc(Vec2 centre, float radius, float width, float startDegrees, float endDegrees);
// Wedges of `rays` rays around `centre`, each covering `fill` (0..1) of its period.
Shape Rays(Vec2 centre, int rays, float fill, float rotationDegrees = 0);

Shape Union(Shape a, Shape b);
Shape Union(std::vector<Shape> shapes);
Shape Subtract(Shape from, Shape cut);
Shape Intersect(Shape a, Shape b);
// Grown outward by `amount` (negative shrinks); corners grow round.
Shape Grow(Shape shape, float amount);
// A band of `width` centred on the outline.
Shape Outline(Shape shape, float width);
Shape Rotate(Shape shape, Vec2 pivot, float degrees);
Shape Translate(Shape shape, Vec2 offset);
// Drawn in a unit box and scaled up by `scale` (positive) pixels per unit.
Shape Scale(Shape shape, float scale);

// Corner points of a regular polygon; the first corner sits at `rotationDegrees`.
std::vector<Vec2> RegularPolygon(Vec2 centre, float radius, int corners, float rotationDegrees);
std::vector<Vec2> StarPoints(Vec2 centre, float outerRadius, float innerRadius, int points);

enum class HexOrientation { PointyTop, FlatTop };
// The hexagon filling the rect (left, top, width, height): pointy top has vertical sides at
// left and right and its points at the middle of the top and bottom edges, the shape that
// Image::HitShape::Hexagon takes taps in; flat top is the same turned a quarter.
std::vector<Vec2> HexagonPoints(float left, float top, float width, float height,
                                HexOrientation orientation);

// --- Paint: the colour at a pixel position ---

// Made by the functions below; the canvas picks its loop by the kind once per fill.
struct Paint {
    enum class Kind { Solid, Linear, RadialFade };
    Kind kind = Kind::Solid;
    Color from, to;
    Vec2 origin, axis;               // linear: `from` at origin, `to` at origin + axis
    float inverseLength = 0;         // 1 / |axis|²
    float radius = 1, fadeFrom = 0;  // radial fade, fadeFrom a share of the radius

    Color operator()(Vec2 p) const;
};

Paint Solid(Color color);
// `from` at point a, `to` at point b, constant beyond them.
Paint LinearGradient(Vec2 a, Vec2 b, Color from, Color to);
// White, opaque out to `fadeFrom` (a share of the radius) and fading smoothly to clear at
// `radius` from the centre.
Paint RadialFade(Vec2 centre, float radius, float fadeFrom);

// A drawing surface. Keeps premultiplied floats so that layered edges blend without banding;
// Take() converts to straight-alpha 8-bit pixels.
class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Coverage from the distance at each pixel centre: 1 inside, 0 half a pixel outside.
    void Fill(const Shape& shape, const Paint& paint);
    void Fill(const Shape& shape, Color color);
    // Removes `amount` of what lies under the shape (punches holes).
    void Erase(const Shape& shape, float amount = 1);
    // Colour times alpha at a pixel, `alphaAt(centre)` giving alpha from the pixel centre.
    template <class AlphaAt>
    void FillAlpha(const AlphaAt& alphaAt, Color color) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                float a = Clamp01(alphaAt(Vec2{x + 0.5f, y + 0.5f}));
                if (a > 0) Blend(x, y, color, a);
            }
    }

    // Transparent pixels take the colour of their covered neighbours, so a renderer that
    // filters straight alpha draws no dark fringe.
    PixelBuffer Take() const;

private:
    void Blend(int x, int y, Color c, float coverage);
    int width_, height_;
    std::vector<float> premultiplied_;  // r, g, b, a per pixel
};

// --- Ready-made pictures ---

std::shared_ptr<Sprite> MakeSprite(PixelBuffer pixels, std::string name);

// Grey levels are multiplied by the tint; 1 keeps it as set.
struct HexStyle {
    HexOrientation orientation = HexOrientation::PointyTop;
    float cornerRadius = 0;  // pixels
    float margin = 1;        // pixels of clear border left around the shape
    // Face: a vertical gradient of grey levels.
    float faceTop = 1, faceBottom = 1;
    // Bevel: a rim of this width whose top is lit and bottom shaded (0: none).
    float bevelWidth = 0;
    float rimTop = 1, rimBottom = 0.7f;
    // Thickness: a darker copy shifted down this far under the face (0: none).
    float depth = 0;
    float depthShade = 0.55f;
    // A thin ring inside the edge (0 width: none).
    float outlineWidth = 0, outlineInset = 0, outlineAlpha = 0.5f;
    float outlineShade = 1;

    // A board slot: a flat, slightly darker well with a light inner line.
    static HexStyle Slot(float size);
    // A numbered cell: lit bevel and a lip of thickness below.
    static HexStyle Cell(float size);
};
PixelBuffer Hexagon(int width, int height, const HexStyle& style = {});

struct PanelStyle {
    float cornerRadius = 24;  // pixels
    float faceTop = 1, faceBottom = 1;
    float bevelWidth = 0;
    float rimTop = 1, rimBottom = 0.7f;
    float depth = 0;  // a darker lip under the face, as on a pressable button
    float depthShade = 0.6f;
    float outlineWidth = 0, outlineAlpha = 0.5f;  // a light line just inside the rim
};
// A rounded rectangle as a 9-slice sprite: borders hold the corners (and the lip at the
// bottom), the middle is a few pixels that the renderer stretches.
std::shared_ptr<Sprite> RoundedPanel(const PanelStyle& style, std::string name = "panel");
// The same in two steps, so that the pixels can come from elsewhere (a cache); throws when
// they are not of the style's size.
PixelBuffer RoundedPanelPixels(const PanelStyle& style);
// The size of that picture, worked out without drawing it: width, height.
std::pair<int, int> RoundedPanelSize(const PanelStyle& style);
std::shared_ptr<Sprite> RoundedPanel(const PanelStyle& style, PixelBuffer pixels, std::string name);
// The same over a texture of that size (one made on first use, say).
std::shared_ptr<Sprite> RoundedPanel(const PanelStyle& style, std::shared_ptr<Texture> texture,
                                     std::string name);
// The same drawn at a fixed size, for a simple image.
PixelBuffer RoundedRect(int width, int height, const PanelStyle& style);

// Every number a picture is drawn from, as text in which any two different numbers differ:
// the recipe that names a cached picture.
std::string Numbers(std::initializer_list<float> numbers);
std::string Describe(const HexStyle& style);
std::string Describe(const PanelStyle& style);

enum class GradientAxis { Horizontal, Vertical };
// `start` at the left (or top) edge to `end` at the right (or bottom) edge.
PixelBuffer GradientPanel(int width, int height, Color start, Color end, GradientAxis axis,
                          float cornerRadius = 0);

PixelBuffer FilledCircle(int diameter);
PixelBuffer Ring(int diameter, float thickness);
// A solid core fading out smoothly to the rim: particles, small highlights.
PixelBuffer SoftDot(int diameter);
// A glow falling off from the centre over the whole radius; higher `falloff` is tighter.
PixelBuffer RadialGlow(int diameter, float falloff = 2);
// A stroke from a to b on a canvas of that size.
PixelBuffer Line(int width, int height, Vec2 a, Vec2 b, float thickness);
PixelBuffer ConvexPolygon(int width, int height, const std::vector<Vec2>& points,
                          float cornerRadius = 0);
// Alternating rays fading out toward the rim, for a slowly turning background.
PixelBuffer SunRays(int diameter, int rays = 16, float fill = 0.5f);

enum class Icon {
    Pause,
    Play,
    Undo,
    Hammer,
    Coin,
    Crown,
    Gear,
    SpeakerOn,
    SpeakerOff,
    MusicOn,
    MusicOff,
    Share,
    Home,
    Restart,
    Shop,
    Mail,
    Star,
    Close,
    Help,
    Lock,
    Vibrate,
};
inline constexpr int kIconCount = static_cast<int>(Icon::Vibrate) + 1;
std::string_view IconName(Icon icon);
// A square icon `size` pixels wide; white, except the coin's baked relief.
PixelBuffer DrawIcon(Icon icon, int size);

}  // namespace engine::SpriteArt
