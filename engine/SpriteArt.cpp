// The rasteriser and the pictures drawn with it. Shapes are signed-distance functions, so
// anti-aliasing is one clamp per pixel and rounding or stroking a shape is one subtraction.
// A shape is a small tree walked a row of pixels at a time, within the box its outline can
// reach, so the cost of a picture is that of its edges and plain loops over its rows.
#include "SpriteArt.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstring>
#include <cstdint>
#include <limits>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine::SpriteArt {

namespace {

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Screen direction of an angle: counter-clockwise as seen, with y pointing down.
Vec2 Direction(float degrees) {
    float r = degrees * kDegToRad;
    return {std::cos(r), -std::sin(r)};
}

// Screen angle of an offset, in [0, 360).
float AngleOf(Vec2 offset) {
    float a = std::atan2(-offset.y, offset.x) / kDegToRad;
    return a < 0 ? a + 360 : a;
}

float Wrap360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    return a < 0 ? a + 360 : a;
}

float SmoothStep(float edge0, float edge1, float x) {
    float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

Color Grey(float level, float alpha = 1) { return {level, level, level, alpha}; }

void RequireSize(int width, int height) {
    // Beyond this a picture is a mistake, not art: 4096² RGBA floats is already 256 MB.
    constexpr int kMaxSide = 4096;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw std::invalid_argument("picture size out of range: " + std::to_string(width) + "x" +
                                    std::to_string(height));
}

}  // namespace

// --- Shapes ---

// Each node is a primitive with its parameters or an operation on its operands. Primitives
// give their distance at one point (At); the rasteriser walks them over whole runs of points.
struct CircleShape {
    Vec2 centre;
    float radius;
    float At(Vec2 p) const { return (p - centre).Length() - radius; }
};

struct BoxShape {
    Vec2 centre, halfSize;
    float r;
    float At(Vec2 p) const {
        float qx = std::fabs(p.x - centre.x) - (halfSize.x - r);
        float qy = std::fabs(p.y - centre.y) - (halfSize.y - r);
        Vec2 outside{std::max(qx, 0.0f), std::max(qy, 0.0f)};
        return outside.Length() + std::min(std::max(qx, qy), 0.0f) - r;
    }
};

struct PolygonShape {
    std::vector<Vec2> v;
    // Per corner i, the edge from it back to the corner before and its squared length (at
    // least 1e-12): worked out once, not at every point.
    struct Edge {
        Vec2 e;
        float lengthSquared;
    };
    std::vector<Edge> edges;

    explicit PolygonShape(std::vector<Vec2> points) : v(std::move(points)) {
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const Vec2 e = v[j] - v[i];
            edges.push_back({e, std::max(Dot(e, e), 1e-12f)});
        }
    }
    float At(Vec2 p) const {
        // Nearest edge for the distance, crossings of a ray for the sign: any winding works.
        float best = Dot(p - v[0], p - v[0]);
        float sign = 1;
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const Vec2 e = edges[i].e, w = p - v[i];
            float t = std::clamp(Dot(w, e) / edges[i].lengthSquared, 0.0f, 1.0f);
            Vec2 b = w - e * t;
            best = std::min(best, Dot(b, b));
            bool up = p.y >= v[i].y, down = p.y<v[j].y, left = e.x * w.y> e.y * w.x;
            if ((up && down && left) || (!up && !down && !left)) sign = -sign;
        }
        return sign * std::sqrt(best);
    }
};

struct SegmentShape {
    Vec2 a, b;
    float width;
    float At(Vec2 p) const {
        Vec2 e = b - a, w = p - a;
        float t = std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-12f), 0.0f, 1.0f);
        return (w - e * t).Length() - width / 2;
    }
};

struct ArcShape {
    Vec2 centre;
    float radius, width, startDegrees, sweep;
    Vec2 capA, capB;
    float At(Vec2 p) const {
        Vec2 rel = p - centre;
        if (Wrap360(AngleOf(rel) - startDegrees) <= sweep)
            return std::fabs(rel.Length() - radius) - width / 2;
        return std::min((p - capA).Length(), (p - capB).Length()) - width / 2;
    }
};

struct RaysShape {
    Vec2 centre;
    float period, half, rotationDegrees;
    float At(Vec2 p) const {
        Vec2 rel = p - centre;
        float a = Wrap360(AngleOf(rel) - rotationDegrees + period / 2);
        float fromAxis = std::fabs(std::fmod(a, period) - period / 2);
        // Across a wedge the distance to its edge is the arc length, close enough near it.
        float beyond = std::clamp(fromAxis - half, -90.0f, 90.0f);
        return rel.Length() * std::sin(beyond * kDegToRad);
    }
};

struct UnionShape {
    std::vector<Shape> parts;
};
struct SubtractShape {
    Shape from, cut;
};
struct IntersectShape {
    Shape a, b;
};
struct GrowShape {
    Shape shape;
    float amount;
};
struct OutlineShape {
    Shape shape;
    float width;
};
struct RotateShape {
    Shape shape;
    Vec2 pivot, ax, ay;  // sampling through the opposite turn turns the shape itself
    Vec2 Sample(Vec2 p) const {
        Vec2 rel = p - pivot;
        return pivot + ax * rel.x + ay * rel.y;
    }
};
struct TranslateShape {
    Shape shape;
    Vec2 offset;
};
struct ScaleShape {
    Shape shape;
    float scale;
};

struct Shape::Node {
    std::variant<CircleShape, BoxShape, PolygonShape, SegmentShape, ArcShape, RaysShape, UnionShape,
                 SubtractShape, IntersectShape, GrowShape, OutlineShape, RotateShape,
                 TranslateShape, ScaleShape>
        kind;
};

namespace {

template <class Kind>
Shape Make(Kind kind) {
    return Shape(std::make_shared<const Shape::Node>(Shape::Node{std::move(kind)}));
}

template <class Kind>
concept Primitive = requires(const Kind& k, Vec2 p) {
    { k.At(p) } -> std::same_as<float>;
};

}  // namespace

Shape::Shape(std::shared_ptr<const Node> node) : node_(std::move(node)) {
    if (!node_) throw std::invalid_argument("a shape needs a node");
}

// One point at a time, straight down the tree: the plain definition that the row-wise walk
// in the canvas must match.
float Shape::operator()(Vec2 p) const {
    return std::visit(
        [p](const auto& k) -> float {
            using Kind = std::decay_t<decltype(k)>;
            if constexpr (Primitive<Kind>) {
                return k.At(p);
            } else if constexpr (std::is_same_v<Kind, UnionShape>) {
                float d = k.parts[0](p);
                for (std::size_t i = 1; i < k.parts.size(); ++i) d = std::min(d, k.parts[i](p));
                return d;
            } else if constexpr (std::is_same_v<Kind, SubtractShape>) {
                return std::max(k.from(p), -k.cut(p));
            } else if constexpr (std::is_same_v<Kind, IntersectShape>) {
                return std::max(k.a(p), k.b(p));
            } else if constexpr (std::is_same_v<Kind, GrowShape>) {
                return k.shape(p) - k.amount;
            } else if constexpr (std::is_same_v<Kind, OutlineShape>) {
                return std::fabs(k.shape(p)) - k.width / 2;
            } else if constexpr (std::is_same_v<Kind, RotateShape>) {
                return k.shape(k.Sample(p));
            } else if constexpr (std::is_same_v<Kind, TranslateShape>) {
                return k.shape(p - k.offset);
            } else {
                static_assert(std::is_same_v<Kind, ScaleShape>);
                return k.shape(p * (1 / k.scale)) * k.scale;
            }
        },
        node_->kind);
}

Shape Circle(Vec2 centre, float radius) { return Make(CircleShape{centre, radius}); }

Shape Box(Vec2 centre, Vec2 halfSize, float cornerRadius) {
    float r = std::clamp(cornerRadius, 0.0f, std::min(halfSize.x, halfSize.y));
    return Make(BoxShape{centre, halfSize, r});
}

Shape Polygon(std::vector<Vec2> points) {
    if (points.size() < 3) throw std::invalid_argument("a polygon needs at least three points");
    return Make(PolygonShape(std::move(points)));
}

Shape RoundedPolygon(const std::vector<Vec2>& convexPoints, float radius) {
    if (radius <= 0) return Polygon(convexPoints);
    std::size_t n = convexPoints.size();
    if (n < 3) throw std::invalid_argument("a polygon needs at least three points");
    Vec2 centroid;
    for (Vec2 p : convexPoints) centroid = centroid + p * (1.0f / static_cast<float>(n));
    auto inwardNormal = [&](Vec2 a, Vec2 b) {
        Vec2 e = b - a;
        float len = std::max(e.Length(), 1e-12f);
        Vec2 nrm{-e.y / len, e.x / len};
        return Dot(centroid - a, nrm) >= 0 ? nrm : nrm * -1.0f;
    };
    // Move every edge inward by the radius, then grow the smaller polygon back round.
    std::vector<Vec2> inset(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 prev = convexPoints[(i + n - 1) % n], cur = convexPoints[i];
        Vec2 next = convexPoints[(i + 1) % n];
        Vec2 n1 = inwardNormal(prev, cur), n2 = inwardNormal(cur, next);
        inset[i] = cur + (n1 + n2) * (radius / std::max(1 + Dot(n1, n2), 1e-6f));
    }
    return Grow(Polygon(std::move(inset)), radius);
}

Shape Segment(Vec2 a, Vec2 b, float width) { return Make(SegmentShape{a, b, width}); }

Shape Arc(Vec2 centre, float radius, float width, float startDegrees, float endDegrees) {
    float sweep = endDegrees - startDegrees;
    if (sweep >= 360) return Outline(Circle(centre, radius), width);
    sweep = Wrap360(sweep);
    Vec2 capA = centre + Direction(startDegrees) * radius;
    Vec2 capB = centre + Direction(startDegrees + sweep) * radius;
    return Make(ArcShape{centre, radius, width, startDegrees, sweep, capA, capB});
}

Shape Rays(Vec2 centre, int rays, float fill, float rotationDegrees) {
    if (rays <= 0) throw std::invalid_argument("rays must be positive");
    float period = 360.0f / static_cast<float>(rays);
    float half = std::clamp(fill, 0.0f, 1.0f) * period / 2;
    return Make(RaysShape{centre, period, half, rotationDegrees});
}

Shape Union(Shape a, Shape b) { return Make(UnionShape{{std::move(a), std::move(b)}}); }

Shape Union(std::vector<Shape> shapes) {
    if (shapes.empty()) throw std::invalid_argument("union of no shapes");
    return Make(UnionShape{std::move(shapes)});
}

Shape Subtract(Shape from, Shape cut) {
    return Make(SubtractShape{std::move(from), std::move(cut)});
}

Shape Intersect(Shape a, Shape b) { return Make(IntersectShape{std::move(a), std::move(b)}); }

Shape Grow(Shape shape, float amount) { return Make(GrowShape{std::move(shape), amount}); }

Shape Outline(Shape shape, float width) { return Make(OutlineShape{std::move(shape), width}); }

Shape Rotate(Shape shape, Vec2 pivot, float degrees) {
    Vec2 ax = Direction(-degrees), ay{-ax.y, ax.x};
    return Make(RotateShape{std::move(shape), pivot, ax, ay});
}

Shape Translate(Shape shape, Vec2 offset) { return Make(TranslateShape{std::move(shape), offset}); }

Shape Scale(Shape shape, float scale) {
    // A turned-over or flattened copy has no distance that the rasteriser could trust.
    if (!(scale > 0)) throw std::invalid_argument("a shape's scale must be positive");
    return Make(ScaleShape{std::move(shape), scale});
}

// --- Rows of points through a shape ---

namespace {

// A rectangle outside which a shape's distance is at least some threshold; empty when the
// distance is that large everywhere, endless when nothing bounds it (rays).
struct Bounds {
    float x0, y0, x1, y1;

    static Bounds Empty() { return {1, 1, 0, 0}; }
    static Bounds Endless() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {-inf, -inf, inf, inf};
    }
    static Bounds Around(Vec2 c, float reach) {
        return reach < 0 ? Empty() : Bounds{c.x - reach, c.y - reach, c.x + reach, c.y + reach};
    }
    bool IsEmpty() const { return !(x0 <= x1 && y0 <= y1); }
    bool IsEndless() const {
        return std::isinf(x0) || std::isinf(y0) || std::isinf(x1) || std::isinf(y1);
    }
    Bounds Grown(float by) const {
        return IsEmpty() ? *this : Bounds{x0 - by, y0 - by, x1 + by, y1 + by};
    }
};

Bounds Join(Bounds a, Bounds b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Bounds Meet(Bounds a, Bounds b) {
    Bounds m{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
             std::min(a.y1, b.y1)};
    return m.IsEmpty() ? Bounds::Empty() : m;
}

Bounds OfPoints(const std::vector<Vec2>& points) {
    Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (Vec2 p : points)
        b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return b;
}

// Where the distance may fall below `t`. The primitives are true distances (or bounded by
// them), so outside their outline's box grown by t the distance is at least t.
Bounds Reach(const Shape& shape, float t) {
    const float grow = std::max(t, 0.0f);
    return std::visit(
        [&](const auto& k) -> Bounds {
            using Kind = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<Kind, CircleShape>) {
                return Bounds::Around(k.centre, k.radius + t);
            } else if constexpr (std::is_same_v<Kind, BoxShape>) {
                return Bounds{k.centre.x - k.halfSize.x, k.centre.y - k.halfSize.y,
                              k.centre.x + k.halfSize.x, k.centre.y + k.halfSize.y}
                    .Grown(grow);
            } else if constexpr (std::is_same_v<Kind, PolygonShape>) {
                return OfPoints(k.v).Grown(grow);
            } else if constexpr (std::is_same_v<Kind, SegmentShape>) {
                float reach = k.width / 2 + t;
                return reach < 0 ? Bounds::Empty() : OfPoints({k.a, k.b}).Grown(reach);
            } else if constexpr (std::is_same_v<Kind, ArcShape>) {
                return Bounds::Around(k.centre,
                                      k.width / 2 + t < 0 ? -1 : k.radius + k.width / 2 + t);
            } else if constexpr (std::is_same_v<Kind, RaysShape>) {
                return Bounds::Endless();
            } else if constexpr (std::is_same_v<Kind, UnionShape>) {
                Bounds b = Bounds::Empty();
                for (const Shape& part : k.parts) b = Join(b, Reach(part, t));
                return b;
            } else if constexpr (std::is_same_v<Kind, SubtractShape>) {
                return Reach(k.from, t);
            } else if constexpr (std::is_same_v<Kind, IntersectShape>) {
                return Meet(Reach(k.a, t), Reach(k.b, t));
            } else if constexpr (std::is_same_v<Kind, GrowShape>) {
                return Reach(k.shape, t + k.amount);
            } else if constexpr (std::is_same_v<Kind, OutlineShape>) {
                // |d| - w/2 < t needs d < t + w/2; below zero no point can get there.
                return t + k.width / 2 < 0 ? Bounds::Empty() : Reach(k.shape, t + k.width / 2);
            } else if constexpr (std::is_same_v<Kind, RotateShape>) {
                Bounds b = Reach(k.shape, t);
                if (b.IsEmpty() || b.IsEndless()) return b;
                // Sampling turns by the matrix (ax ay); its transpose turns the box back.
                Bounds out = Bounds::Empty();
                for (Vec2 corner :
                     {Vec2{b.x0, b.y0}, Vec2{b.x1, b.y0}, Vec2{b.x0, b.y1}, Vec2{b.x1, b.y1}}) {
                    Vec2 v = corner - k.pivot;
                    Vec2 p = k.pivot + Vec2{Dot(k.ax, v), Dot(k.ay, v)};
                    out = Join(out, Bounds{p.x, p.y, p.x, p.y});
                }
                return out;
            } else if constexpr (std::is_same_v<Kind, TranslateShape>) {
                Bounds b = Reach(k.shape, t);
                if (b.IsEmpty()) return b;
                return {b.x0 + k.offset.x, b.y0 + k.offset.y, b.x1 + k.offset.x, b.y1 + k.offset.y};
            } else {
                static_assert(std::is_same_v<Kind, ScaleShape>);
                Bounds b = Reach(k.shape, t / k.scale);
                if (b.IsEmpty()) return b;
                return {b.x0 * k.scale, b.y0 * k.scale, b.x1 * k.scale, b.y1 * k.scale};
            }
        },
        shape.Root().kind);
}

// Points walked through the tree together; a longer row goes in pieces. Each level of the
// tree keeps its scratch on the stack.
constexpr int kRun = 128;

constexpr float kEverywhere = std::numeric_limits<float>::infinity();

// The reach of the shapes under a union or an intersection at the limit the walk gives them,
// worked out once per fill (a small tree: a list is quickest).
class Reaches {
public:
    const Bounds& Of(const Shape& shape, float limit) {
        const void* node = &shape.Root();
        for (const Known& k : known_)
            if (k.node == node && k.limit == limit) return k.reach;
        // Rounding in the boxes and the points is far below this.
        Bounds b = Reach(shape, limit);
        if (!b.IsEmpty() && !b.IsEndless())
            b = b.Grown(1e-3f * (1 + std::max({std::fabs(b.x0), std::fabs(b.y0), std::fabs(b.x1),
                                               std::fabs(b.y1)})));
        known_.push_back({node, limit, b});
        return known_.back().reach;
    }

private:
    struct Known {
        const void* node;
        float limit;
        Bounds reach;
    };
    std::vector<Known> known_;
};

// True when none of the points lies within the reach.
bool Misses(const Bounds& reach, const float* xs, const float* ys, int n) {
    if (reach.IsEmpty()) return true;
    if (reach.IsEndless()) return false;
    for (int i = 0; i < n; ++i)
        if (xs[i] >= reach.x0 && xs[i] <= reach.x1 && ys[i] >= reach.y0 && ys[i] <= reach.y1)
            return false;
    return true;
}

// The distance at n points (xs[i], ys[i]), n <= kRun, into out: the same arithmetic as
// Shape::operator(), one node at a time over the whole run. Where the distance is below
// `limit` it is exact; elsewhere it is exact or +inf: a part of a union or an intersection
// that no point comes near is not walked at all.
void Distances(const Shape& shape, const float* xs, const float* ys, int n, float* out, float limit,
               Reaches& reaches) {
    auto far = [&] { std::fill(out, out + n, kEverywhere); };
    std::visit(
        [&](const auto& k) {
            using Kind = std::decay_t<decltype(k)>;
            if constexpr (Primitive<Kind>) {
                for (int i = 0; i < n; ++i) out[i] = k.At({xs[i], ys[i]});
            } else if constexpr (std::is_same_v<Kind, UnionShape>) {
                // A part left out is at least `limit` away wherever it would win.
                bool any = false;
                float other[kRun];
                for (const Shape& part : k.parts) {
                    if (Misses(reaches.Of(part, limit), xs, ys, n)) continue;
                    if (!any) {
                        Distances(part, xs, ys, n, out, limit, reaches);
                        any = true;
                        continue;
                    }
                    Distances(part, xs, ys, n, other, limit, reaches);
                    for (int i = 0; i < n; ++i) out[i] = std::min(out[i], other[i]);
                }
                if (!any) far();
            } else if constexpr (std::is_same_v<Kind, SubtractShape>) {
                if (Misses(reaches.Of(k.from, limit), xs, ys, n)) return far();
                // The cut counts where it is deep, not near: it is walked exactly.
                float cut[kRun];
                Distances(k.from, xs, ys, n, out, limit, reaches);
                Distances(k.cut, xs, ys, n, cut, kEverywhere, reaches);
                for (int i = 0; i < n; ++i) out[i] = std::max(out[i], -cut[i]);
            } else if constexpr (std::is_same_v<Kind, IntersectShape>) {
                if (Misses(reaches.Of(k.a, limit), xs, ys, n) ||
                    Misses(reaches.Of(k.b, limit), xs, ys, n))
                    return far();
                float other[kRun];
                Distances(k.a, xs, ys, n, out, limit, reaches);
                Distances(k.b, xs, ys, n, other, limit, reaches);
                for (int i = 0; i < n; ++i) out[i] = std::max(out[i], other[i]);
            } else if constexpr (std::is_same_v<Kind, GrowShape>) {
                Distances(k.shape, xs, ys, n, out, limit + k.amount, reaches);
                for (int i = 0; i < n; ++i) out[i] = out[i] - k.amount;
            } else if constexpr (std::is_same_v<Kind, OutlineShape>) {
                Distances(k.shape, xs, ys, n, out, limit + k.width / 2, reaches);
                for (int i = 0; i < n; ++i) out[i] = std::fabs(out[i]) - k.width / 2;
            } else {
                float tx[kRun], ty[kRun];
                for (int i = 0; i < n; ++i) {
                    Vec2 p{xs[i], ys[i]};
                    if constexpr (std::is_same_v<Kind, RotateShape>) {
                        p = k.Sample(p);
                    } else if constexpr (std::is_same_v<Kind, TranslateShape>) {
                        p = p - k.offset;
                    } else {
                        static_assert(std::is_same_v<Kind, ScaleShape>);
                        p = p * (1 / k.scale);
                    }
                    tx[i] = p.x;
                    ty[i] = p.y;
                }
                if constexpr (std::is_same_v<Kind, ScaleShape>) {
                    Distances(k.shape, tx, ty, n, out, limit / k.scale, reaches);
                    for (int i = 0; i < n; ++i) out[i] = out[i] * k.scale;
                } else {
                    Distances(k.shape, tx, ty, n, out, limit, reaches);
                }
            }
        },
        shape.Root().kind);
}

}  // namespace

std::vector<Vec2> RegularPolygon(Vec2 centre, float radius, int corners, float rotationDegrees) {
    std::vector<Vec2> out;
    for (int i = 0; i < corners; ++i)
        out.push_back(centre + Direction(rotationDegrees + 360.0f * i / corners) * radius);
    return out;
}

std::vector<Vec2> StarPoints(Vec2 centre, float outerRadius, float innerRadius, int points) {
    std::vector<Vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        float r = i % 2 == 0 ? outerRadius : innerRadius;
        out.push_back(centre + Direction(90 + 180.0f * i / points) * r);
    }
    return out;
}

std::vector<Vec2> HexagonPoints(float left, float top, float width, float height,
                                HexOrientation orientation) {
    float r = left + width, b = top + height, cx = left + width / 2, cy = top + height / 2;
    if (orientation == HexOrientation::PointyTop)
        return {{cx, top}, {r, top + height / 4},  {r, b - height / 4},
                {cx, b},   {left, b - height / 4}, {left, top + height / 4}};
    return {{left, cy}, {left + width / 4, top}, {r - width / 4, top},
            {r, cy},    {r - width / 4, b},      {left + width / 4, b}};
}

// --- Paint ---

Paint Solid(Color color) {
    Paint p;
    p.kind = Paint::Kind::Solid;
    p.from = color;
    return p;
}

Paint LinearGradient(Vec2 a, Vec2 b, Color from, Color to) {
    Paint p;
    p.kind = Paint::Kind::Linear;
    p.from = from;
    p.to = to;
    p.origin = a;
    p.axis = b - a;
    p.inverseLength = 1 / std::max(Dot(p.axis, p.axis), 1e-12f);
    return p;
}

Paint RadialFade(Vec2 centre, float radius, float fadeFrom) {
    Paint p;
    p.kind = Paint::Kind::RadialFade;
    p.origin = centre;
    p.radius = radius;
    p.fadeFrom = fadeFrom;
    return p;
}

namespace {

Color LinearAt(const Paint& paint, Vec2 p) {
    float t = Clamp01(Dot(p - paint.origin, paint.axis) * paint.inverseLength);
    const Color &from = paint.from, &to = paint.to;
    return Color{Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t),
                 Lerp(from.a, to.a, t)};
}

Color RadialFadeAt(const Paint& paint, Vec2 p) {
    return Color{1, 1, 1,
                 1 - SmoothStep(paint.fadeFrom, 1, (p - paint.origin).Length() / paint.radius)};
}

}  // namespace

Color Paint::operator()(Vec2 p) const {
    switch (kind) {
        case Kind::Solid:
            return from;
        case Kind::Linear:
            return LinearAt(*this, p);
        case Kind::RadialFade:
            return RadialFadeAt(*this, p);
    }
    throw std::invalid_argument("unknown paint");
}

// --- Canvas ---

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    RequireSize(width, height);
    premultiplied_.assign(static_cast<std::size_t>(width) * height * 4, 0.0f);
}

void Canvas::Blend(int x, int y, Color c, float coverage) {
    float a = Clamp01(c.a * coverage);
    float* px = &premultiplied_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    px[0] = c.r * a + px[0] * (1 - a);
    px[1] = c.g * a + px[1] * (1 - a);
    px[2] = c.b * a + px[2] * (1 - a);
    px[3] = a + px[3] * (1 - a);
}

namespace {

// The canvas is walked in tiles. Every shape here is a distance that changes no faster than
// the point moves (exact distances, and min, max, negation, growing and moving them), so the
// distance at a tile's centre bounds it at every pixel centre of the tile: a tile far enough
// outside is left alone and one far enough inside is covered whole, exactly as the per-pixel
// test would have found. Only the tiles and pixels within the shape's reach are looked at.
constexpr int kTile = 8;
// From a tile's centre to its farthest pixel centre, plus the half pixel of the soft edge and
// a pixel of slack for rounding.
const float kTileReach = std::sqrt(2.0f) * (kTile - 1) / 2 + 0.5f + 1.0f;

enum class TileCover : std::uint8_t { Outside, Inside, Edge };

// First and one-past-last pixel whose centre may lie within [from, to], inside 0..size.
std::pair<int, int> PixelRange(float from, float to, int size) {
    auto clamp = [size](float v) {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(size)));
    };
    return {clamp(std::floor(from - 0.5f)), clamp(std::ceil(to + 0.5f))};
}

// Calls pixel(x, y, centre, coverage) for every pixel that the shape covers at all.
template <class F>
void ForEachCovered(const Shape& shape, int width, int height, F&& pixel) {
    // Coverage starts below half a pixel outside; a pixel more for rounding in the bounds.
    const Bounds reach = Reach(shape, 0.5f).Grown(1);
    if (reach.IsEmpty()) return;
    const auto [xa, xb] = PixelRange(reach.x0, reach.x1, width);
    const auto [ya, yb] = PixelRange(reach.y0, reach.y1, height);
    if (xa >= xb || ya >= yb) return;

    // Tiles keep the canvas's grid (the last row and column may be narrower), so a tile's
    // centre is where the whole-canvas walk would take it.
    const int firstTile = xa / kTile * kTile;
    const int tiles = (xb - firstTile + kTile - 1) / kTile;
    std::vector<TileCover> cover(static_cast<std::size_t>(tiles));
    float xs[kRun], ys[kRun], d[kRun];
    Reaches reaches;
    for (int ty = ya / kTile * kTile; ty < yb; ty += kTile) {
        const int y1 = std::min(ty + kTile, height);
        for (int first = 0; first < tiles; first += kRun) {
            const int n = std::min(kRun, tiles - first);
            for (int i = 0; i < n; ++i) {
                const int tx = firstTile + (first + i) * kTile;
                xs[i] = (tx + std::min(tx + kTile, width)) * 0.5f;
                ys[i] = (ty + y1) * 0.5f;
            }
            Distances(shape, xs, ys, n, d, kTileReach, reaches);
            for (int i = 0; i < n; ++i)
                cover[static_cast<std::size_t>(first + i)] = d[i] >= kTileReach ? TileCover::Outside
                                                             : d[i] <= -kTileReach
                                                                 ? TileCover::Inside
                                                                 : TileCover::Edge;
        }
        for (int y = ty; y < y1; ++y) {
            const float cy = y + 0.5f;
            for (int t = 0; t < tiles;) {
                const TileCover kind = cover[static_cast<std::size_t>(t)];
                int end = t + 1;
                while (end < tiles && cover[static_cast<std::size_t>(end)] == kind) ++end;
                const int x0 = firstTile + t * kTile, x1 = std::min(firstTile + end * kTile, width);
                t = end;
                if (kind == TileCover::Inside) {
                    for (int x = x0; x < x1; ++x) pixel(x, y, Vec2{x + 0.5f, cy}, 1.0f);
                    continue;
                }
                if (kind == TileCover::Outside || y < ya || y >= yb) continue;
                // Only the pixels within reach can be touched at all.
                for (int from = std::max(x0, xa), to = std::min(x1, xb); from < to; from += kRun) {
                    const int n = std::min(kRun, to - from);
                    for (int i = 0; i < n; ++i) {
                        xs[i] = from + i + 0.5f;
                        ys[i] = cy;
                    }
                    Distances(shape, xs, ys, n, d, 0.5f, reaches);
                    for (int i = 0; i < n; ++i) {
                        const float coverage = Clamp01(0.5f - d[i]);
                        if (coverage > 0) pixel(from + i, y, Vec2{xs[i], cy}, coverage);
                    }
                }
            }
        }
    }
}

}  // namespace

void Canvas::Fill(const Shape& shape, const Paint& paint) {
    // The paint is chosen once per fill, not once per pixel.
    switch (paint.kind) {
        case Paint::Kind::Solid:
            ForEachCovered(shape, width_, height_,
                           [&, c = paint.from](int x, int y, Vec2, float coverage) {
                               Blend(x, y, c, coverage);
                           });
            return;
        case Paint::Kind::Linear:
            ForEachCovered(shape, width_, height_, [&](int x, int y, Vec2 centre, float coverage) {
                Blend(x, y, LinearAt(paint, centre), coverage);
            });
            return;
        case Paint::Kind::RadialFade:
            ForEachCovered(shape, width_, height_, [&](int x, int y, Vec2 centre, float coverage) {
                Blend(x, y, RadialFadeAt(paint, centre), coverage);
            });
            return;
    }
    throw std::invalid_argument("unknown paint");
}

void Canvas::Fill(const Shape& shape, Color color) { Fill(shape, Solid(color)); }

void Canvas::Erase(const Shape& shape, float amount) {
    // Uncovered pixels would keep all they have.
    const float strength = Clamp01(amount);
    ForEachCovered(shape, width_, height_, [&](int x, int y, Vec2, float coverage) {
        float keep = 1 - coverage * strength;
        float* px = &premultiplied_[(static_cast<std::size_t>(y) * width_ + x) * 4];
        for (int k = 0; k < 4; ++k) px[k] *= keep;
    });
}

PixelBuffer Canvas::Take() const {
    PixelBuffer out(width_, height_);
    auto to8 = [](float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255 + 0.5f); };
    // x / a is x itself where a is 1 and 1 where x is a: most pixels are opaque or white.
    auto straight = [&to8](float v, float a) -> std::uint8_t {
        return v == a ? 255 : a == 1 ? to8(v) : to8(v / a);
    };
    const int w = width_, h = height_;
    // Which pixels have a covered pixel beside them in their row (or are covered), one row of
    // clear margin above and below and a column each side, so every pixel has all its
    // neighbours; marked as the pixels are converted.
    const std::size_t stride = static_cast<std::size_t>(w) + 2;
    std::vector<std::uint8_t> near(stride * (static_cast<std::size_t>(h) + 2), 0);
    const float* in = premultiplied_.data();
    std::uint8_t* o = out.rgba.data();
    constexpr std::uint8_t kClear[4] = {255, 255, 255, 0};  // white unless a neighbour lends
    for (int y = 0; y < h; ++y) {
        std::uint8_t* mark = &near[(static_cast<std::size_t>(y) + 1) * stride + 1];
        for (int x = 0; x < w; ++x, in += 4, o += 4) {
            const float a = in[3];
            if (a > 0) {
                o[0] = straight(in[0], a);
                o[1] = straight(in[1], a);
                o[2] = straight(in[2], a);
                o[3] = to8(a);
            } else {
                std::memcpy(o, kClear, 4);
            }
            // A covered pixel's byte may round to zero alpha: it is clear like the others.
            if (o[3] != 0) mark[x - 1] = mark[x] = mark[x + 1] = 1;
        }
    }
    // Bleed colour one pixel into the transparent surround. A clear pixel takes the mean of
    // its covered neighbours; it reads only covered pixels and changes only clear ones, so the
    // picture can change in place. Rows are skipped eight marks at a time where nothing is
    // near.
    std::uint8_t* px = out.rgba.data();
    auto at = [px, w](int x, int y) {
        return px + (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4;
    };
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* above = &near[static_cast<std::size_t>(y) * stride + 1];
        const std::uint8_t* here = above + stride;
        const std::uint8_t* below = here + stride;
        for (int x = 0; x < w; ++x) {
            if (x + 8 <= w) {
                std::uint64_t u, v, t;
                std::memcpy(&u, above + x, 8);
                std::memcpy(&v, here + x, 8);
                std::memcpy(&t, below + x, 8);
                if ((u | v | t) == 0) {
                    x += 7;
                    continue;
                }
            }
            if (!(above[x] | here[x] | below[x])) continue;
            std::uint8_t* d = at(x, y);
            if (d[3] != 0) continue;
            int sum0 = 0, sum1 = 0, sum2 = 0, count = 0;
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                    const std::uint8_t* n = at(nx, ny);
                    if (n[3] == 0) continue;
                    sum0 += n[0];
                    sum1 += n[1];
                    sum2 += n[2];
                    ++count;
                }
            d[0] = static_cast<std::uint8_t>((sum0 + count / 2) / count);
            d[1] = static_cast<std::uint8_t>((sum1 + count / 2) / count);
            d[2] = static_cast<std::uint8_t>((sum2 + count / 2) / count);
        }
    }
    return out;
}

// --- Ready-made pictures ---

std::shared_ptr<Sprite> MakeSprite(PixelBuffer pixels, std::string name) {
    return Sprite::FromTexture(std::make_shared<Texture>(std::move(pixels), name), name);
}

namespace {

Paint VerticalGrey(float top, float bottom, float fromY, float toY) {
    return LinearGradient({0, fromY}, {0, toY}, Grey(top), Grey(bottom));
}

// Lip, rim, face and inner line of a raised (or sunken) shape; `body` is the face outline
// and spans rows top..bottom.
struct Relief {
    float faceTop, faceBottom, bevelWidth, rimTop, rimBottom, depth, depthShade;
    float outlineWidth, outlineInset, outlineAlpha, outlineShade;
};

void DrawRelief(Canvas& canvas, const Shape& body, float top, float bottom, const Relief& r) {
    if (r.depth > 0) canvas.Fill(Translate(body, {0, r.depth}), Grey(r.depthShade));
    Shape face = body;
    if (r.bevelWidth > 0) {
        canvas.Fill(body, VerticalGrey(r.rimTop, r.rimBottom, top, bottom));
        face = Grow(body, -r.bevelWidth);
    }
    canvas.Fill(face,
                VerticalGrey(r.faceTop, r.faceBottom, top + r.bevelWidth, bottom - r.bevelWidth));
    if (r.outlineWidth > 0) {
        Shape line = Outline(Grow(body, -(r.outlineInset + r.outlineWidth / 2)), r.outlineWidth);
        canvas.Fill(line, Grey(r.outlineShade, r.outlineAlpha));
    }
}

}  // namespace

HexStyle HexStyle::Slot(float size) {
    HexStyle s;
    s.margin = std::max(1.0f, size * 0.035f);  // a hairline of board between neighbours
    s.cornerRadius = size * 0.08f;
    s.faceTop = 0.80f;
    s.faceBottom = 0.88f;
    // Lit from above, a sunken well shows its shadow at the top edge.
    s.bevelWidth = size * 0.04f;
    s.rimTop = 0.62f;
    s.rimBottom = 0.96f;
    return s;
}

HexStyle HexStyle::Cell(float size) {
    HexStyle s;
    s.cornerRadius = size * 0.10f;
    s.faceTop = 0.97f;
    s.faceBottom = 0.84f;
    s.bevelWidth = size * 0.05f;
    s.rimTop = 1.0f;
    s.rimBottom = 0.70f;
    s.depth = size * 0.05f;
    s.depthShade = 0.48f;
    s.outlineWidth = std::max(1.0f, size * 0.015f);
    s.outlineInset = size * 0.05f;
    s.outlineAlpha = 0.45f;
    return s;
}

PixelBuffer Hexagon(int width, int height, const HexStyle& style) {
    Canvas canvas(width, height);
    float m = std::max(style.margin, 0.0f);
    float top = m, bottom = height - m - std::max(style.depth, 0.0f);
    auto points = HexagonPoints(m, top, width - 2 * m, bottom - top, style.orientation);
    Shape body = RoundedPolygon(points, style.cornerRadius);
    DrawRelief(canvas, body, top, bottom,
               {style.faceTop, style.faceBottom, style.bevelWidth, style.rimTop, style.rimBottom,
                style.depth, style.depthShade, style.outlineWidth, style.outlineInset,
                style.outlineAlpha, style.outlineShade});
    return canvas.Take();
}

namespace {

void DrawPanel(Canvas& canvas, const PanelStyle& style) {
    float w = static_cast<float>(canvas.Width());
    float h = static_cast<float>(canvas.Height()) - std::max(style.depth, 0.0f);
    Shape body = Box({w / 2, h / 2}, {w / 2, h / 2}, style.cornerRadius);
    DrawRelief(canvas, body, 0, h,
               {style.faceTop, style.faceBottom, style.bevelWidth, style.rimTop, style.rimBottom,
                style.depth, style.depthShade, style.outlineWidth, style.bevelWidth,
                style.outlineAlpha, 1});
}

}  // namespace

namespace {

struct PanelSlices {
    int border, lip;
};

PanelSlices SlicesOf(const PanelStyle& style) {
    // The stretched middle must see only straight edges: corners, rim and line fit in the
    // border, and the lip adds to the bottom one.
    float edge = std::max({style.cornerRadius, style.bevelWidth + style.outlineWidth, 1.0f});
    return {static_cast<int>(std::ceil(edge)),
            static_cast<int>(std::ceil(std::max(style.depth, 0.0f)))};
}

constexpr int kPanelMiddle = 4;

}  // namespace

std::pair<int, int> RoundedPanelSize(const PanelStyle& style) {
    const PanelSlices s = SlicesOf(style);
    return {2 * s.border + kPanelMiddle, 2 * s.border + s.lip + kPanelMiddle};
}

PixelBuffer RoundedPanelPixels(const PanelStyle& style) {
    const auto [width, height] = RoundedPanelSize(style);
    Canvas canvas(width, height);
    DrawPanel(canvas, style);
    return canvas.Take();
}

std::shared_ptr<Sprite> RoundedPanel(const PanelStyle& style, PixelBuffer pixels,
                                     std::string name) {
    // The texture's own size is the picture's: a wrong one is refused below.
    return RoundedPanel(style, std::make_shared<Texture>(std::move(pixels), name), std::move(name));
}

std::shared_ptr<Sprite> RoundedPanel(const PanelStyle& style, std::shared_ptr<Texture> texture,
                                     std::string name) {
    const PanelSlices s = SlicesOf(style);
    const auto [width, height] = RoundedPanelSize(style);
    if (!texture || texture->Width() != width || texture->Height() != height)
        throw std::invalid_argument("panel '" + name + "': the picture is not of its style");
    auto sprite = Sprite::FromTexture(std::move(texture), std::move(name));
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = static_cast<float>(s.border);
    sprite->borderBottom = static_cast<float>(s.border + s.lip);
    return sprite;
}

std::shared_ptr<Sprite> RoundedPanel(const PanelStyle& style, std::string name) {
    return RoundedPanel(style, RoundedPanelPixels(style), std::move(name));
}

std::string Describe(const PanelStyle& s) {
    return Numbers({s.cornerRadius, s.faceTop, s.faceBottom, s.bevelWidth, s.rimTop, s.rimBottom,
                    s.depth, s.depthShade, s.outlineWidth, s.outlineAlpha});
}

std::string Describe(const HexStyle& s) {
    return Numbers({s.orientation == HexOrientation::PointyTop ? 0.0f : 1.0f, s.cornerRadius,
                    s.margin, s.faceTop, s.faceBottom, s.bevelWidth, s.rimTop, s.rimBottom, s.depth,
                    s.depthShade, s.outlineWidth, s.outlineInset, s.outlineAlpha, s.outlineShade});
}

std::string Numbers(std::initializer_list<float> numbers) {
    std::string out;
    for (float v : numbers) {
        // Whole numbers as such; others as their bits, exact without float formatting (which
        // the browser's library lacks).
        char buffer[24];
        std::to_chars_result written;
        if (std::trunc(v) == v && std::fabs(v) < 1e7f) {
            written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long>(v));
        } else {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            buffer[0] = '#';
            written = std::to_chars(buffer + 1, buffer + sizeof buffer, bits, 16);
        }
        if (written.ec != std::errc()) throw std::runtime_error("a number that cannot be written");
        if (!out.empty()) out += ' ';
        out.append(buffer, written.ptr);
    }
    return out;
}

PixelBuffer RoundedRect(int width, int height, const PanelStyle& style) {
    Canvas canvas(width, height);
    DrawPanel(canvas, style);
    return canvas.Take();
}

PixelBuffer GradientPanel(int width, int height, Color start, Color end, GradientAxis axis,
                          float cornerRadius) {
    Canvas canvas(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    Vec2 to = axis == GradientAxis::Horizontal ? Vec2{w, 0} : Vec2{0, h};
    canvas.Fill(Box({w / 2, h / 2}, {w / 2, h / 2}, cornerRadius),
                LinearGradient({0, 0}, to, start, end));
    return canvas.Take();
}

namespace {

// Centre and usable radius of a round picture, keeping a pixel for the soft edge.
std::pair<Vec2, float> Round(int diameter) {
    float half = diameter / 2.0f;
    return {{half, half}, std::max(half - 1, 0.5f)};
}

}  // namespace

PixelBuffer FilledCircle(int diameter) {
    Canvas canvas(diameter, diameter);
    auto [c, r] = Round(diameter);
    canvas.Fill(Circle(c, r), Color{});
    return canvas.Take();
}

PixelBuffer Ring(int diameter, float thickness) {
    Canvas canvas(diameter, diameter);
    auto [c, r] = Round(diameter);
    canvas.Fill(Subtract(Circle(c, r), Circle(c, r - thickness)), Color{});
    return canvas.Take();
}

PixelBuffer SoftDot(int diameter) {
    Canvas canvas(diameter, diameter);
    auto [c, r] = Round(diameter);
    // The bindings are copied by name: clang 14 cannot capture a structured binding.
    canvas.FillAlpha(
        [c = c, r = r](Vec2 p) { return 1 - SmoothStep(0.35f, 1, (p - c).Length() / r); }, Color{});
    return canvas.Take();
}

PixelBuffer RadialGlow(int diameter, float falloff) {
    Canvas canvas(diameter, diameter);
    auto [c, r] = Round(diameter);
    float k = std::max(falloff, 0.1f);
    canvas.FillAlpha(
        [=, c = c, r = r](Vec2 p) { return std::pow(Clamp01(1 - (p - c).Length() / r), k); },
        Color{});
    return canvas.Take();
}

PixelBuffer Line(int width, int height, Vec2 a, Vec2 b, float thickness) {
    Canvas canvas(width, height);
    canvas.Fill(Segment(a, b, thickness), Color{});
    return canvas.Take();
}

PixelBuffer ConvexPolygon(int width, int height, const std::vector<Vec2>& points,
                          float cornerRadius) {
    Canvas canvas(width, height);
    canvas.Fill(RoundedPolygon(points, cornerRadius), Color{});
    return canvas.Take();
}

namespace {

// The pixels [from, to) whose centres x + 0.5 may lie within (lo, hi) of `origin`, a pixel
// wider each side for rounding, within 0..size.
std::pair<int, int> Within(float lo, float hi, float origin, int size) {
    const float a = std::clamp(lo + origin - 0.5f, -1.0f, size + 1.0f);
    const float b = std::clamp(hi + origin - 0.5f, -1.0f, size + 1.0f);
    return {std::max(static_cast<int>(std::floor(a)), 0),
            std::min(static_cast<int>(std::ceil(b)) + 1, size)};
}

}  // namespace

// The rays cut by their circle and faded toward the rim: one white fill on a clear canvas, so
// every pixel is white with the alpha that fill leaves, worked out straight into 8 bits.
// Within a row a pixel is in a ray or not as the runs between the rays' edges are; only the
// pixels near an edge (and the first of each run) take the wedge's trigonometry. The
// arithmetic that decides a pixel's alpha is the fill's own.
PixelBuffer SunRays(int diameter, int rays, float fill) {
    RequireSize(diameter, diameter);
    if (rays <= 0) throw std::invalid_argument("rays must be positive");
    auto [c, r] = Round(diameter);
    const float period = 360.0f / static_cast<float>(rays);
    const RaysShape wedges{c, period, std::clamp(fill, 0.0f, 1.0f) * period / 2, 90};
    const CircleShape disc{c, r};
    const float fadeFrom = 0.15f;
    // The edges, as directions from the centre.
    std::vector<Vec2> edges;
    for (int j = 0; j < rays; ++j)
        for (float side : {-1.0f, 1.0f})
            edges.push_back(Direction(wedges.rotationDegrees + period * static_cast<float>(j) +
                                      side * wedges.half));
    // The wedge's distance is the distance to the nearest edge (a half-line from the centre).
    // A pixel at least this far from every edge is more than half a pixel clear of it, by
    // far more than the rounding: the sign of its distance is that of its whole run.
    constexpr float kNear = 0.5f + 0.01f;

    PixelBuffer out(diameter, diameter);
    for (std::size_t i = 0; i < out.rgba.size(); i += 4)
        out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;
    std::vector<std::uint8_t> near(static_cast<std::size_t>(diameter));
    const float reach = r + 1.5f;  // beyond it the circle leaves a pixel uncovered
    for (int y = 0; y < diameter; ++y) {
        const float cy = y + 0.5f, dy = cy - c.y;
        if (std::fabs(dy) > reach) continue;
        const float span = std::sqrt(std::max(reach * reach - dy * dy, 0.0f)) + 1;
        const int x0 = std::max(static_cast<int>(std::floor(c.x - span)), 0);
        const int x1 = std::min(static_cast<int>(std::ceil(c.x + span)), diameter);
        if (std::fabs(dy) < kNear) {
            // Through the centre, where every edge starts.
            std::fill(near.begin(), near.end(), std::uint8_t{1});
        } else {
            // An edge that does not cross the row stays |dy| away from it; one that does is
            // near where its line is: |cross(e, p - c)| < kNear.
            std::fill(near.begin(), near.end(), std::uint8_t{0});
            for (Vec2 e : edges) {
                if (!(e.y * dy > 0)) continue;
                const float u = (e.x * dy - kNear) / e.y, v = (e.x * dy + kNear) / e.y;
                const auto [from, to] = Within(std::min(u, v), std::max(u, v), c.x, diameter);
                for (int x = from; x < to; ++x) near[static_cast<std::size_t>(x)] = 1;
            }
        }
        std::uint8_t* row = out.At(0, y);
        int inRay = -1;  // of the current run of pixels clear of every edge; -1: not known
        for (int x = x0; x < x1; ++x) {
            const Vec2 p{x + 0.5f, cy};
            float coverage;
            if (near[static_cast<std::size_t>(x)]) {
                inRay = -1;
                coverage = Clamp01(0.5f - std::max(wedges.At(p), disc.At(p)));
            } else {
                if (inRay < 0) inRay = wedges.At(p) < 0;
                if (!inRay) continue;
                coverage = Clamp01(0.5f - disc.At(p));
            }
            if (coverage <= 0) continue;
            const float alpha =
                Clamp01((1 - SmoothStep(fadeFrom, 1, (p - c).Length() / r)) * coverage);
            if (alpha > 0)
                row[x * 4 + 3] = static_cast<std::uint8_t>(Clamp01(alpha) * 255 + 0.5f);
        }
    }
    return out;
}

// --- Icons, drawn in a unit box (0..1 both ways, y down) ---

namespace {

constexpr Color kWhite{};

struct IconPen {
    Canvas& canvas;
    float size;
    void Fill(const Shape& unitShape, Color c = kWhite) const {
        canvas.Fill(Scale(unitShape, size), c);
    }
    void Fill(const Shape& unitShape, float top, float bottom, float fromY, float toY) const {
        canvas.Fill(Scale(unitShape, size), VerticalGrey(top, bottom, fromY * size, toY * size));
    }
    void Erase(const Shape& unitShape) const { canvas.Erase(Scale(unitShape, size)); }
};

// A filled triangle at the end of a stroke: `tip` is where it points, `width` across.
Shape ArrowHead(Vec2 tip, Vec2 towardTip, float length, float width) {
    Vec2 d = towardTip * (1 / std::max(towardTip.Length(), 1e-6f));
    Vec2 n{-d.y, d.x};
    Vec2 base = tip - d * length;
    return RoundedPolygon({tip, base + n * (width / 2), base - n * (width / 2)}, 0.012f);
}

void PauseIcon(const IconPen& pen) {
    pen.Fill(Union(Box({0.35f, 0.5f}, {0.095f, 0.31f}, 0.045f),
                   Box({0.65f, 0.5f}, {0.095f, 0.31f}, 0.045f)));
}

void PlayIcon(const IconPen& pen) {
    // Shifted right of centre so that the triangle's weight, not its box, sits in the middle.
    pen.Fill(RoundedPolygon({{0.30f, 0.17f}, {0.84f, 0.5f}, {0.30f, 0.83f}}, 0.06f));
}

void UndoIcon(const IconPen& pen) {
    constexpr float w = 0.12f;
    pen.Fill(
        Union({Segment({0.33f, 0.32f}, {0.56f, 0.32f}, w), Arc({0.56f, 0.54f}, 0.22f, w, -90, 90),
               Segment({0.56f, 0.76f}, {0.30f, 0.76f}, w),
               ArrowHead({0.10f, 0.32f}, {-1, 0}, 0.26f, 0.36f)}));
}

void HammerIcon(const IconPen& pen) {
    Shape head = Union(Box({0.50f, 0.30f}, {0.28f, 0.11f}, 0.03f),
                       Box({0.74f, 0.30f}, {0.06f, 0.14f}, 0.03f));
    Shape handle = Box({0.50f, 0.60f}, {0.065f, 0.30f}, 0.05f);
    pen.Fill(Rotate(Union(head, handle), {0.5f, 0.5f}, 40));
}

void CoinIcon(const IconPen& pen) {
    Vec2 c{0.5f, 0.5f};
    pen.Fill(Circle(c, 0.45f), 0.96f, 0.58f, 0.05f, 0.95f);
    // A sunken face inside the rim: shaded at its top, lit at its bottom.
    pen.Fill(Circle(c, 0.35f), 0.70f, 0.92f, 0.15f, 0.85f);
    Shape star = Grow(Polygon(StarPoints({0.5f, 0.52f}, 0.22f, 0.095f, 5)), 0.01f);
    pen.Fill(Translate(star, {0, 0.02f}), Grey(0.55f, 0.8f));
    pen.Fill(star, 1.0f, 0.88f, 0.28f, 0.74f);
}

void CrownIcon(const IconPen& pen) {
    Shape top = Polygon({{0.16f, 0.66f},
                         {0.12f, 0.32f},
                         {0.33f, 0.50f},
                         {0.50f, 0.24f},
                         {0.67f, 0.50f},
                         {0.88f, 0.32f},
                         {0.84f, 0.66f}});
    Shape tips = Union({Circle({0.12f, 0.29f}, 0.06f), Circle({0.50f, 0.21f}, 0.06f),
                        Circle({0.88f, 0.29f}, 0.06f)});
    Shape band = Box({0.50f, 0.78f}, {0.34f, 0.07f}, 0.03f);
    pen.Fill(Union({Grow(top, 0.01f), tips, band}));
}

void GearIcon(const IconPen& pen) {
    Vec2 c{0.5f, 0.5f};
    std::vector<Shape> parts{Circle(c, 0.30f)};
    for (int i = 0; i < 8; ++i)
        parts.push_back(Rotate(Box({0.5f, 0.16f}, {0.075f, 0.12f}, 0.025f), c, i * 45.0f));
    pen.Fill(Subtract(Union(std::move(parts)), Circle(c, 0.13f)));
}

Shape SpeakerBody() {
    return Grow(Polygon({{0.12f, 0.38f},
                         {0.26f, 0.38f},
                         {0.46f, 0.20f},
                         {0.46f, 0.80f},
                         {0.26f, 0.62f},
                         {0.12f, 0.62f}}),
                0.025f);
}

void SpeakerOnIcon(const IconPen& pen) {
    pen.Fill(Union({SpeakerBody(), Arc({0.46f, 0.5f}, 0.17f, 0.075f, -45, 45),
                    Arc({0.46f, 0.5f}, 0.32f, 0.075f, -48, 48)}));
}

Shape Cross(Vec2 centre, float half, float width) {
    return Union(Segment(centre - Vec2{half, half}, centre + Vec2{half, half}, width),
                 Segment(centre + Vec2{-half, half}, centre + Vec2{half, -half}, width));
}

void SpeakerOffIcon(const IconPen& pen) {
    pen.Fill(Union(SpeakerBody(), Cross({0.72f, 0.5f}, 0.12f, 0.085f)));
}

Shape MusicNote() {
    return Union({Circle({0.28f, 0.74f}, 0.11f), Circle({0.70f, 0.66f}, 0.11f),
                  Box({0.355f, 0.49f}, {0.035f, 0.25f}), Box({0.775f, 0.41f}, {0.035f, 0.25f}),
                  Polygon({{0.32f, 0.22f}, {0.81f, 0.12f}, {0.81f, 0.26f}, {0.32f, 0.36f}})});
}

void MusicOnIcon(const IconPen& pen) { pen.Fill(MusicNote()); }

void MusicOffIcon(const IconPen& pen) {
    Vec2 a{0.14f, 0.14f}, b{0.86f, 0.86f};
    // Smaller and moved up right, so that the slash misses the right note head; it is cut
    // clear of the note first, so it stays readable against it.
    Shape note = Translate(Scale(MusicNote(), 0.85f), {0.15f, -0.01f});
    pen.Fill(Subtract(note, Segment(a, b, 0.17f)));
    pen.Fill(Segment(a, b, 0.075f));
}

void ShareIcon(const IconPen& pen) {
    Vec2 top{0.70f, 0.23f}, mid{0.28f, 0.50f}, bottom{0.70f, 0.77f};
    pen.Fill(Union({Segment(mid, top, 0.07f), Segment(mid, bottom, 0.07f), Circle(top, 0.12f),
                    Circle(mid, 0.12f), Circle(bottom, 0.12f)}));
}

void HomeIcon(const IconPen& pen) {
    Shape house = Polygon({{0.50f, 0.13f},
                           {0.89f, 0.49f},
                           {0.78f, 0.49f},
                           {0.78f, 0.86f},
                           {0.22f, 0.86f},
                           {0.22f, 0.49f},
                           {0.11f, 0.49f}});
    pen.Fill(Subtract(Grow(house, 0.015f), Box({0.5f, 0.75f}, {0.085f, 0.14f}, 0.02f)));
}

void RestartIcon(const IconPen& pen) {
    Vec2 c{0.5f, 0.53f};
    constexpr float r = 0.28f, start = 95, w = 0.11f;
    // Clockwise: the head sits at the arc's start and points along the clockwise tangent.
    Vec2 end = c + Direction(start) * r;
    Vec2 clockwise = Direction(start - 90);
    pen.Fill(Union(Arc(c, r, w, start + 8, start + 290),
                   ArrowHead(end + clockwise * 0.16f, clockwise, 0.24f, 0.32f)));
}

void ShopIcon(const IconPen& pen) {
    Shape bag =
        RoundedPolygon({{0.18f, 0.36f}, {0.82f, 0.36f}, {0.87f, 0.86f}, {0.13f, 0.86f}}, 0.05f);
    Shape handle = Arc({0.5f, 0.36f}, 0.16f, 0.075f, 0, 180);
    pen.Fill(Union(bag, handle));
    pen.Erase(Union(Circle({0.34f, 0.47f}, 0.035f), Circle({0.66f, 0.47f}, 0.035f)));
}

void MailIcon(const IconPen& pen) {
    pen.Fill(Box({0.5f, 0.5f}, {0.39f, 0.28f}, 0.06f));
    pen.Erase(Union(Segment({0.17f, 0.32f}, {0.5f, 0.56f}, 0.065f),
                    Segment({0.5f, 0.56f}, {0.83f, 0.32f}, 0.065f)));
}

void StarIcon(const IconPen& pen) {
    pen.Fill(Grow(Polygon(StarPoints({0.5f, 0.53f}, 0.43f, 0.19f, 5)), 0.02f));
}

void CloseIcon(const IconPen& pen) { pen.Fill(Cross({0.5f, 0.5f}, 0.26f, 0.15f)); }

void HelpIcon(const IconPen& pen) {
    pen.Fill(Circle({0.5f, 0.5f}, 0.44f));
    Vec2 c{0.5f, 0.38f};
    constexpr float r = 0.13f, w = 0.095f;
    Vec2 hookEnd = c + Direction(-80) * r;
    pen.Erase(Union({Arc(c, r, w, -80, 165), Segment(hookEnd, {0.5f, 0.60f}, w),
                     Circle({0.5f, 0.75f}, 0.06f)}));
}

void LockIcon(const IconPen& pen) {
    constexpr float w = 0.09f;
    Shape shackle =
        Union({Arc({0.5f, 0.36f}, 0.17f, w, 0, 180), Segment({0.33f, 0.36f}, {0.33f, 0.50f}, w),
               Segment({0.67f, 0.36f}, {0.67f, 0.50f}, w)});
    pen.Fill(Union(shackle, Box({0.5f, 0.67f}, {0.29f, 0.21f}, 0.05f)));
    pen.Erase(Union(Circle({0.5f, 0.63f}, 0.06f), Box({0.5f, 0.71f}, {0.025f, 0.07f})));
}

// A phone with a tremor line on each side.
void VibrateIcon(const IconPen& pen) {
    constexpr float w = 0.07f;
    Shape phone = Box({0.5f, 0.5f}, {0.17f, 0.32f}, 0.06f);
    pen.Fill(Union({phone, Segment({0.19f, 0.36f}, {0.19f, 0.64f}, w),
                    Segment({0.81f, 0.36f}, {0.81f, 0.64f}, w),
                    Segment({0.08f, 0.42f}, {0.08f, 0.58f}, w),
                    Segment({0.92f, 0.42f}, {0.92f, 0.58f}, w)}));
    pen.Erase(Box({0.5f, 0.47f}, {0.11f, 0.21f}, 0.02f));
}

struct IconEntry {
    std::string_view name;
    void (*draw)(const IconPen&);
};

// In the order of the Icon enumeration.
constexpr std::array<IconEntry, kIconCount> kIcons{{
    {"pause", PauseIcon},
    {"play", PlayIcon},
    {"undo", UndoIcon},
    {"hammer", HammerIcon},
    {"coin", CoinIcon},
    {"crown", CrownIcon},
    {"gear", GearIcon},
    {"speaker_on", SpeakerOnIcon},
    {"speaker_off", SpeakerOffIcon},
    {"music_on", MusicOnIcon},
    {"music_off", MusicOffIcon},
    {"share", ShareIcon},
    {"home", HomeIcon},
    {"restart", RestartIcon},
    {"shop", ShopIcon},
    {"mail", MailIcon},
    {"star", StarIcon},
    {"close", CloseIcon},
    {"help", HelpIcon},
    {"lock", LockIcon},
    {"vibrate", VibrateIcon},
}};

const IconEntry& Entry(Icon icon) {
    auto index = static_cast<std::size_t>(icon);
    if (index >= kIcons.size()) throw std::invalid_argument("unknown icon");
    return kIcons[index];
}

}  // namespace

std::string_view IconName(Icon icon) { return Entry(icon).name; }

PixelBuffer DrawIcon(Icon icon, int size) {
    Canvas canvas(size, size);
    Entry(icon).draw(IconPen{canvas, static_cast<float>(size)});
    return canvas.Take();
}

}  // namespace engine::SpriteArt
