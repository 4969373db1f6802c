// Walks the scene depth first, later siblings on top, and turns each graphic into quads in
// output pixels; consecutive quads of one texture reach the back-end as one draw call.
#include "SceneRenderer.h"

#include "Log.h"
#include "Particles.h"
#include "Ui.h"
#include "World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Side in pixels of the dot picture that the constructor makes once and that particles of any size
// stretch over their quad.
constexpr int kDotSize = 32;
// Longest side CheckTargetSize lets through: 16384 passes, 16385 throws.
constexpr int kMaxTargetSide = 16384;
// Draw sweeps the text cache on frames 60, 120 and so on, so an unused picture can outlive
// kTextCacheFrames by up to 59 frames.
constexpr std::uint64_t kSweepEveryFrames = 60;

// Center leaves the switch by break and shares the final return, so a value outside the
// enumerators is centred as well.
TextAlign ToTextAlign(Text::Align a) {
    switch (a) {
        case Text::Align::Left:
            return TextAlign::Left;
        case Text::Align::Right:
            return TextAlign::Right;
        case Text::Align::Center:
            break;
    }
    return TextAlign::Center;
}

// Only alpha is scaled and clamped to 0..1; red, green and blue pass through as given. A result of
// 0 is what callers test to skip drawing.
Color Tinted(Color c, float alpha) { return {c.r, c.g, c.b, Clamp01(c.a * alpha)}; }

// A solid core that fades to nothing at the rim.
PixelBuffer SoftDotPixels(int size) {
    PixelBuffer p(size, size);
    float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance is taken from the pixel's centre and scaled so that the rim is 1. In the
            // corners d exceeds 1, t clamps to 0 and the pixel is fully transparent.
            float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
            float d = std::sqrt(dx * dx + dy * dy);
            float t = Clamp01((1 - d) / 0.6f);  // 1 inside 40 % of the radius, 0 at the rim
            // Smoothstep, so the fade has no visible edge at either end. At d = 0.7, t is 0.5, a
            // is 0.5 and the stored alpha is 128.
            float a = t * t * (3 - 2 * t);
            std::uint8_t* px = p.At(x, y);
            // White in every pixel, even the transparent ones, so the vertex colour alone gives
            // the particle its tint and filtering at the rim brings in no dark fringe.
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    return p;
}

// A point of the image's rect in 0..1 across the sprite (y up) and the coordinate it samples.
struct ClipPoint {
    Vec2 s, t;
};

// Keeps the part of the polygon where the sampled coordinate's `axis` lies on the kept side
// of `bound`. The sampled coordinate is affine in s, so interpolating both stays exact.
int ClipPolygon(const ClipPoint* in, int count, ClipPoint* out, int axis, float bound,
                bool keepBelow) {
    // The bound itself counts as inside on both sides, so a polygon edge lying exactly on it is
    // kept whole.
    auto inside = [&](const ClipPoint& p) {
        float v = axis == 0 ? p.t.x : p.t.y;
        return keepBelow ? v <= bound : v >= bound;
    };
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const ClipPoint& a = in[i];
        // The modulo joins the last corner back to the first, so the closing edge is clipped too.
        // With count 0 the loop does not run and the result is 0 corners.
        const ClipPoint& b = in[(i + 1) % count];
        bool ia = inside(a), ib = inside(b);
        if (ia) out[n++] = a;
        if (ia != ib) {
            float va = axis == 0 ? a.t.x : a.t.y, vb = axis == 0 ? b.t.x : b.t.y;
            // One end is inside and the other is not, so va and vb differ and the division is by a
            // nonzero number. With va = -0.5, vb = 0.5 and bound 0, f is 0.5 and the new corner
            // lies halfway along the edge, in s as well as in t.
            float f = (bound - va) / (vb - va);
            out[n++] = {a.s + (b.s - a.s) * f, a.t + (b.t - a.t) * f};
        }
    }
    return n;
}

}  // namespace

// Hashes a view, so TextTexture and PrepareObject can look a text up without building an owning
// key. Whatever makes two keys unequal should be mixed in here, or such keys will share a bucket.
std::size_t SceneRenderer::TextKeyHash::operator()(const TextKeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    std::size_t extra = static_cast<std::size_t>(k.pixelSize) * 4 + (k.bold ? 2 : 0);
    // Three alignments fit under the factor 3, so each mix of size, bold and alignment gives its
    // own number: 20 pixels, bold, centred is (80 + 2) * 3 + 1 = 247.
    extra = extra * 3 + static_cast<std::size_t>(k.align);
    return h ^ (extra + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

SceneRenderer::SceneRenderer(World& world, RenderBackend& backend)
    : world_(world),
      backend_(backend),
      dot_(std::make_shared<Texture>(SoftDotPixels(kDotSize), "particle dot")) {
    // Room for 1024 quads at four vertices and six indices each. The vectors grow past that when
    // needed, and clearing them between passes keeps their storage.
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

SceneRenderer::~SceneRenderer() = default;

// --- Passes ---

void SceneRenderer::Draw() {
    // Only Draw advances the frame count, so the age of cached texts is measured in screen frames
    // and not in captures or offscreen renders.
    ++frame_;
    // Has to come before the pass starts: batches hold raw pointers to cached text textures until
    // EndPass has drawn them, so nothing may be evicted between BeginPass and EndPass.
    if (frame_ % kSweepEveryFrames == 0) SweepTextCache();
    BeginPass(background_);
    float s = world_.CanvasScale();
    Vec2 centre = world_.CanvasToScreen({0, 0});
    // Canvas y points up and pixel y down, hence the negative scale. With s = 2, the canvas point
    // (0, 10) lands 20 pixels above the centre.
    View view{Affine::Translate(centre) * Affine::Scale({s, -s})};
    for (std::size_t i = 0; i < world_.RootCount(); ++i) DrawTree(world_.Root(i), view, true);
    // Renderers put aside during the walk are batched last, so they show above the whole scene;
    // this must precede EndPass, which submits the batches.
    DrawDeferred();
    EndPass();
}

// Does ahead of time the work Draw would otherwise do on first sight: making pixels, rasterising
// text and uploading. `more` is asked before each such step, and a false ends the walk with false.
// Calling again starts from the first root but passes over finished work without asking, so the
// walk gets further each time; true means it reached the end.
bool SceneRenderer::Prepare(const std::function<bool()>& more) {
    // OutsideOutput reads these two fields, and no BeginPass runs here to set them.
    outputWidth_ = static_cast<float>(backend_.OutputWidth());
    outputHeight_ = static_cast<float>(backend_.OutputHeight());
    float s = world_.CanvasScale();
    Affine canvasToPixels =
        Affine::Translate(world_.CanvasToScreen({0, 0})) * Affine::Scale({s, -s});
    for (std::size_t i = 0; i < world_.RootCount(); ++i)
        if (!PrepareObject(world_.Root(i), canvasToPixels, 1.0f, more)) return false;
    return true;
}

// The walk of DrawObject, making what a shown graphic needs; a graphic whose rect lies wholly
// outside the output is left, as Draw leaves its quads.
bool SceneRenderer::PrepareObject(const GameObject& object, const Affine& parentToPixels,
                                  float parentAlpha, const std::function<bool()>& more) {
    if (!object.ActiveSelf() || object.IsDestroyed()) return true;
    if (!offScreen_.empty() && IsOffScreen(object)) return true;
    float alpha = parentAlpha;
    const std::size_t count = object.ComponentCount();
    for (std::size_t i = 0; i < count; ++i)
        if (const CanvasGroup* group = object.ComponentAt(i).AsCanvasGroup();
            group && group->Enabled())
            alpha *= Clamp01(group->alpha());
    if (alpha <= 0) return true;

    const Affine toPixels = parentToPixels * object.LocalMatrix();
    const Vec2 size = object.Size(), pivot = object.Pivot();
    const Vec2 low{-pivot.x * size.x, -pivot.y * size.y}, high = low + size;
    const Vec2 corners[4] = {toPixels.Apply(low), toPixels.Apply({high.x, low.y}),
                             toPixels.Apply(high), toPixels.Apply({low.x, high.y})};
    // Only this object's own graphics are skipped when it lies outside. The children are still
    // walked, since nothing keeps a child within its parent's rect.
    const bool outside = OutsideOutput(corners);
    for (std::size_t i = 0; i < count && !outside; ++i) {
        const Component& c = object.ComponentAt(i);
        const Graphic* graphic = c.Enabled() ? c.AsGraphic() : nullptr;
        if (!graphic || Tinted(graphic->color(), alpha).a <= 0) continue;
        if (auto* image = dynamic_cast<const Image*>(graphic)) {
            const Sprite* sprite = image->sprite().get();
            if (!sprite || !sprite->texture) continue;
            Texture& texture = *sprite->texture;
            // Already made and already on the device: moves on without asking `more`, so finished
            // pictures use up none of the caller's budget.
            if (texture.IsMade() && !backend_.NeedsUpload(texture)) continue;
            if (size.x <= 0 || size.y <= 0) continue;
            if (!more()) return false;
            (void)texture.Pixels();
            backend_.UploadAhead(texture);
        } else if (auto* text = dynamic_cast<const Text*>(graphic)) {
            if (text->text().empty() || text->fontSize() <= 0) continue;
            const float pixelSize = text->fontSize() * std::sqrt(std::fabs(toPixels.Determinant()));
            if (pixelSize < 1) continue;
            // Size, weight and alignment must be worked out exactly as DrawText does. Any
            // difference gives another cache key, and Draw would rasterise the text again while
            // the prepared picture goes unused.
            const int rasterSize =
                std::clamp(static_cast<int>(std::lround(pixelSize)), 1, kMaxTextPixels);
            const TextAlign align = ToTextAlign(text->alignment());
            const auto cached =
                textCache_.find(TextKeyView{text->text(), rasterSize, text->bold(), align});
            // An entry with a null texture is a text whose picture came out empty; it has nothing
            // to send, so it counts as done.
            if (cached != textCache_.end() &&
                (!cached->second.texture || !backend_.NeedsUpload(*cached->second.texture)))
                continue;
            if (!more()) return false;
            // Returns the cached picture when only its upload is due, and rasterises only when
            // there is no entry yet.
            if (Texture* made = TextTexture(text->text(), rasterSize, text->bold(), align))
                backend_.UploadAhead(*made);
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        if (!PrepareObject(object.Child(i), toPixels, alpha, more)) return false;
    return true;
}

// Leaves the object and everything below it out of Draw and CaptureScreen, since DrawObject
// returns before reaching the children; RenderToTexture still draws it. Adding the same object
// twice has no effect.
void SceneRenderer::KeepOffScreen(const GameObject& object) {
    if (std::find(offScreen_.begin(), offScreen_.end(), &object) != offScreen_.end()) return;
    // The two vectors run in parallel: entry i of one belongs to entry i of the other, so each
    // insertion or removal must touch both.
    offScreen_.push_back(&object);
    offScreenLife_.push_back(object.LifeToken());
}

void SceneRenderer::ShowOnScreen(const GameObject& object) {
    for (std::size_t i = 0; i < offScreen_.size(); ++i)
        if (offScreen_[i] == &object) {
            // Erases the same position in both lists and returns at once. KeepOffScreen admits no
            // duplicates, so there is no second entry to look for; an object not listed changes
            // nothing.
            offScreen_.erase(offScreen_.begin() + static_cast<std::ptrdiff_t>(i));
            offScreenLife_.erase(offScreenLife_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

namespace {
// Puts the back-end's previous target back however the pass ends.
class TargetScope {
public:
    TargetScope(RenderBackend& backend, RenderTarget* target)
        : backend_(backend), previous_(backend.CurrentTarget()) {
        // previous_ was read in the initialiser list, before this call changes the current target.
        backend_.SetTarget(target);
    }
    ~TargetScope() {
        // Destructors are noexcept by default, so an exception leaving here would end the program,
        // also while another one is unwinding. A std::exception is logged instead.
        try {
            backend_.SetTarget(previous_);
        } catch (const std::exception& e) {
            LogError(std::string("render target not restored: ") + e.what());
        }
    }
    // A copy would set the previous target a second time, possibly after another pass has begun.
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    RenderBackend& backend_;
    RenderTarget* previous_;
};

// Runs before anything is created, so a refused size throws with the back-end's target untouched.
void CheckTargetSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxTargetSide || height > kMaxTargetSide)
        throw std::invalid_argument("render target size out of range: " + std::to_string(width) +
                                    " x " + std::to_string(height));
}
}  // namespace

PixelBuffer SceneRenderer::RenderToTexture(const GameObject& root, int width, int height,
                                           Color background) {
    CheckTargetSize(width, height);
    auto target = backend_.CreateTarget(width, height);
    // Declared after `target` and therefore destroyed before it: the back-end is switched back
    // while the offscreen target still exists. It also has to precede BeginPass, which reads the
    // output size of whatever is current.
    TargetScope scope(backend_, target.get());
    BeginPass(background);
    // DrawObject checks only the object's own active flag, so inactive ancestors are caught here.
    // The result is then a picture of the background alone.
    if (root.ActiveInHierarchy()) {
        const GameObject* parent = root.Parent();
        Affine toPixels = ViewFor(width, height).canvasToPixels;
        // The walk starts at `root`, so what its ancestors would have contributed is supplied by
        // hand: their matrix here and their group alpha below. The object thus keeps the place and
        // fading it has in the scene.
        if (parent) toPixels = toPixels * parent->WorldMatrix();
        DrawObject(root, toPixels, parent ? GroupAlpha(*parent) : 1.0f, false);
    }
    DrawDeferred();
    EndPass();
    // The pixels are read while the target is still current; `scope` restores the previous one
    // only after the return value is made.
    return backend_.ReadPixels();
}

PixelBuffer SceneRenderer::CaptureScreen() {
    // Takes the size from the platform and fits the canvas with ViewFor, whereas Draw uses the
    // world's own canvas scale and centre. Objects kept off the screen are left out here too.
    const Platform& platform = world_.GetPlatform();
    int width = platform.ScreenWidth(), height = platform.ScreenHeight();
    CheckTargetSize(width, height);
    auto target = backend_.CreateTarget(width, height);
    TargetScope scope(backend_, target.get());
    BeginPass(background_);
    View view = ViewFor(width, height);
    for (std::size_t i = 0; i < world_.RootCount(); ++i) DrawTree(world_.Root(i), view, true);
    DrawDeferred();
    EndPass();
    return backend_.ReadPixels();
}

SceneRenderer::View SceneRenderer::ViewFor(int width, int height) const {
    Vec2 ref = world_.ReferenceSize();
    // The smaller ratio makes the whole reference area fit, with spare room on the other axis: a
    // 1920 x 1080 reference in 960 x 960 gives min(0.5, 0.89) = 0.5. The lower limit keeps the
    // scale above zero.
    float s = std::max(1e-6f, std::min(width / ref.x, height / ref.y));
    return {Affine::Translate({width * 0.5f, height * 0.5f}) * Affine::Scale({s, -s})};
}

void SceneRenderer::BeginPass(Color clear) {
    // Statistics cover one pass, so a capture replaces those of the frame before it.
    stats_ = {};
    batchTexture_ = nullptr;
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    batchVertex_ = batchIndex_ = 0;
    clearColor_ = clear;
    // The clear is only noted here and carried out in EndPass, because a quad that covers the
    // output makes it needless.
    clearPending_ = true;
    wantCovers_ = backend_.WantsCovers();
    covers_.clear();
    coverBatches_.clear();
    outputWidth_ = static_cast<float>(backend_.OutputWidth());
    outputHeight_ = static_cast<float>(backend_.OutputHeight());
    deferred_.clear();
    // Drops objects that have died, or a new object at the same address would be hidden in this
    // pass. Going backwards, an erase moves only entries already checked.
    for (std::size_t i = offScreen_.size(); i-- > 0;)
        if (offScreenLife_[i].expired()) {
            offScreen_.erase(offScreen_.begin() + static_cast<std::ptrdiff_t>(i));
            offScreenLife_.erase(offScreenLife_.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

bool SceneRenderer::IsOffScreen(const GameObject& object) const {
    return std::find(offScreen_.begin(), offScreen_.end(), &object) != offScreen_.end();
}

void SceneRenderer::DrawTree(const GameObject& root, const View& view, bool onScreen) {
    DrawObject(root, view.canvasToPixels, 1.0f, onScreen);
}

void SceneRenderer::DrawObject(const GameObject& object, const Affine& parentToPixels,
                               float parentAlpha, bool onScreen) {
    if (!object.ActiveSelf() || object.IsDestroyed()) return;
    if (onScreen && !offScreen_.empty() && IsOffScreen(object)) return;

    // Groups on the object itself multiply together and with what the parents passed down: 0.5
    // under 0.5 gives 0.25. They are gathered before any component is drawn, so a group's place
    // among the components does not matter.
    float alpha = parentAlpha;
    const std::size_t count = object.ComponentCount();
    for (std::size_t i = 0; i < count; ++i)
        if (const CanvasGroup* group = object.ComponentAt(i).AsCanvasGroup();
            group && group->Enabled())
            alpha *= Clamp01(group->alpha());
    // Nothing below a fully transparent group can show.
    if (alpha <= 0) return;

    // The local matrix is applied first and the parent's after it, so children inherit position,
    // turn and scale through the recursion.
    Affine toPixels = parentToPixels * object.LocalMatrix();
    for (std::size_t i = 0; i < count; ++i) {
        const Component& c = object.ComponentAt(i);
        if (!c.Enabled()) continue;
        if (const Graphic* graphic = c.AsGraphic()) {
            // Each enabled Shadow on the object redraws the graphic in its own colour before the
            // graphic itself is drawn, which leaves the shadows underneath. The distance is in
            // local units and so turns and scales with the object.
            for (std::size_t k = 0; k < count; ++k) {
                auto* shadow = dynamic_cast<const Shadow*>(&object.ComponentAt(k));
                if (!shadow || !shadow->Enabled()) continue;
                Color tint = shadow->effectColor();
                DrawGraphic(*graphic, toPixels, alpha, tint, true, shadow->effectDistance());
            }
            DrawGraphic(*graphic, toPixels, alpha, {}, false, {0, 0});
        } else if (auto* renderer = dynamic_cast<const Renderer*>(&c)) {
            // A positive order takes the renderer out of the tree order until DrawDeferred. Zero
            // and negative orders are drawn in place, between this object's earlier graphics and
            // its children.
            if (renderer->sortingOrder() > 0)
                deferred_.push_back({renderer, toPixels, alpha});
            else
                DrawParticles(*renderer, toPixels, alpha);
        }
    }

    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        DrawObject(object.Child(i), toPixels, alpha, onScreen);
}

void SceneRenderer::DrawDeferred() {
    // Stable, so renderers of equal order keep the order in which the walk met them.
    std::stable_sort(deferred_.begin(), deferred_.end(), [](const Deferred& a, const Deferred& b) {
        return a.renderer->sortingOrder() < b.renderer->sortingOrder();
    });
    for (const Deferred& d : deferred_) DrawParticles(*d.renderer, d.toPixels, d.alpha);
    deferred_.clear();
}

// --- Graphics ---

void SceneRenderer::DrawGraphic(const Component& graphic, const Affine& toPixels, float alpha,
                                Color tint, bool useTint, Vec2 offset) {
    // The cast is unchecked: callers must pass a component that is a Graphic, as DrawObject does
    // with the result of AsGraphic.
    const auto& g = static_cast<const Graphic&>(graphic);
    Color base = g.color();
    // A shadow takes its own colour and the graphic's alpha on top of its own.
    Color color = useTint ? Tinted(tint, base.a * alpha) : Tinted(base, alpha);
    if (color.a <= 0) return;
    if (auto* image = dynamic_cast<const Image*>(&graphic))
        DrawImage(*image, toPixels, color, offset);
    else if (auto* raw = dynamic_cast<const RawImage*>(&graphic))
        DrawRawImage(*raw, toPixels, color, offset);
    else if (auto* text = dynamic_cast<const Text*>(&graphic))
        DrawText(*text, toPixels, color, offset);
}

void SceneRenderer::DrawImage(const Image& image, const Affine& toPixels, Color color,
                              Vec2 offset) {
    const GameObject& o = image.gameObject();
    Vec2 size = o.Size(), pivot = o.Pivot();
    if (size.x <= 0 || size.y <= 0) return;
    // The pivot is the local origin: a width of 100 with pivot 0.25 runs from -25 to 75, before a
    // shadow's offset is added.
    float x0 = -pivot.x * size.x + offset.x, y0 = -pivot.y * size.y + offset.y;
    float x1 = x0 + size.x, y1 = y0 + size.y;

    const Sprite* sprite = image.sprite().get();
    Texture* texture = sprite ? sprite->texture.get() : nullptr;
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) {
        // Without a usable picture the rect is filled with the plain colour, and the texture
        // coordinates play no part.
        Use(nullptr);
        Quad(toPixels, {x0, y0}, {x1, y1}, {0, 0}, {0, 0}, color);
        return;
    }
    const UvRect uv = sprite->uv;
    // v counts down from the top of the texture while local y counts up, so the bottom edge of the
    // rect takes vBottom, the larger v.
    const float u0 = uv.x, u1 = uv.x + uv.w, vTop = uv.y, vBottom = uv.y + uv.h;
    const float texW = static_cast<float>(texture->Width()),
                texH = static_cast<float>(texture->Height());
    Use(texture);

    const bool hasBorders = sprite->borderLeft > 0 || sprite->borderRight > 0 ||
                            sprite->borderTop > 0 || sprite->borderBottom > 0;
    if (image.type() == Image::Type::Sliced && hasBorders) {
        float bl = sprite->borderLeft, br = sprite->borderRight;
        float bb = sprite->borderBottom, bt = sprite->borderTop;
        // Borders wider than the rect shrink in proportion until they just meet: 30 + 30 in a
        // width of 40 become 20 + 20, and the middle column has no width. Without this the columns
        // would overlap.
        if (bl + br > size.x) {
            float f = size.x / (bl + br);
            bl *= f, br *= f;
        }
        if (bb + bt > size.y) {
            float f = size.y / (bb + bt);
            bb *= f, bt *= f;
        }
        const std::array<float, 4> xs{x0, x0 + bl, x1 - br, x1};
        const std::array<float, 4> ys{y0, y0 + bb, y1 - bt, y1};
        // Uses the sprite's full borders even when bl and br were shrunk, so a narrow rect shows
        // the whole corner picture squeezed and not cut off.
        const std::array<float, 4> us{u0, u0 + sprite->borderLeft / texW,
                                      u1 - sprite->borderRight / texW, u1};
        const std::array<float, 4> vs{vBottom, vBottom - sprite->borderBottom / texH,
                                      vTop + sprite->borderTop / texH, vTop};
        const Vec2 corners[4] = {toPixels.Apply({x0, y0}), toPixels.Apply({x1, y0}),
                                 toPixels.Apply({x1, y1}), toPixels.Apply({x0, y1})};
        if (OutsideOutput(corners)) {
            // The nine cells are dropped together, before any vertex is added.
            stats_.hiddenQuads += 9;
            return;
        }
        // Indices count from the start of the open batch and not of the whole vector, because
        // EndPass hands the back-end only that batch's part of the vertices.
        const int first = static_cast<int>(vertices_.size() - batchVertex_);
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                vertices_.push_back({toPixels.Apply({xs[i], ys[j]}), color, {us[i], vs[j]}});
        // Noted cell by cell, so an opaque middle still counts when the rounded corners of the
        // sprite are transparent.
        if (wantCovers_)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    NoteCover(toPixels.Apply({xs[i], ys[j]}),
                              toPixels.Apply({xs[i + 1], ys[j + 1]}), {us[i], vs[j]},
                              {us[i + 1], vs[j + 1]}, color, toPixels);
        // Each cell from its top-left corner, as Quad orders them.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                int bottomLeft = first + j * 4 + i, topLeft = bottomLeft + 4;
                indices_.insert(indices_.end(), {topLeft, topLeft + 1, bottomLeft + 1, topLeft,
                                                 bottomLeft + 1, bottomLeft});
            }
        return;
    }

    if (image.preserveAspect() && uv.w > 0 && uv.h > 0) {
        float spriteRatio = (uv.w * texW) / (uv.h * texH);
        float rectRatio = size.x / size.y;
        // Shrinks toward the pivot, as the rect would if it had the sprite's shape.
        if (rectRatio > spriteRatio) {
            // For a 200 x 100 rect and a square sprite, w is 100. Pivot 0.5 moves x0 by 50 and
            // centres the picture, pivot 0 leaves it at the left edge and pivot 1 puts it at the
            // right.
            float w = size.y * spriteRatio;
            x0 += (size.x - w) * pivot.x;
            x1 = x0 + w;
        } else {
            float h = size.x / spriteRatio;
            y0 += (size.y - h) * pivot.y;
            y1 = y0 + h;
        }
    }

    const Material* material = image.materialIfAny();
    const Mat4* rotation = material ? material->GetMatrix("_Rotation") : nullptr;
    if (!rotation) {
        Quad(toPixels, {x0, y0}, {x1, y1}, {u0, vBottom}, {u1, vTop}, color);
        return;
    }

    // The part of the rect whose turned coordinate still falls on the sprite, as a convex
    // polygon of at most eight corners.
    auto sampled = [&](Vec2 s) { return rotation->MultiplyPoint({s.x, s.y, 0}).xy(); };
    std::array<ClipPoint, 12> a{}, b{};
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) a[i] = {corners[i], sampled(corners[i])};
    int n = 4;
    // Each cut reads one array and writes the other, so after four cuts the result is back in `a`.
    // Another cut would leave it in `b`, and the loop below would have to read from there.
    n = ClipPolygon(a.data(), n, b.data(), 0, 0, false);
    n = ClipPolygon(b.data(), n, a.data(), 0, 1, true);
    n = ClipPolygon(a.data(), n, b.data(), 1, 0, false);
    n = ClipPolygon(b.data(), n, a.data(), 1, 1, true);
    // The turned sprite misses the rect, or touches it only at a point or along an edge, so there
    // is no area to fill.
    if (n < 3) return;
    const int first = static_cast<int>(vertices_.size() - batchVertex_);
    for (int i = 0; i < n; ++i) {
        Vec2 s = a[i].s, t = a[i].t;
        Vec2 local{Lerp(x0, x1, s.x), Lerp(y0, y1, s.y)};
        // Clamping removes the small overshoot that interpolation can leave outside 0..1. The y is
        // flipped for the downward v: t.y = 1 samples vTop.
        Vec2 texUv{u0 + Clamp01(t.x) * uv.w, vTop + (1 - Clamp01(t.y)) * uv.h};
        vertices_.push_back({toPixels.Apply(local), color, texUv});
    }
    // A fan around corner 0, valid because the clipped polygon is convex. Five corners give the
    // triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int i = 1; i + 1 < n; ++i)
        indices_.insert(indices_.end(), {first, first + i, first + i + 1});
}

void SceneRenderer::DrawRawImage(const RawImage& image, const Affine& toPixels, Color color,
                                 Vec2 offset) {
    const GameObject& o = image.gameObject();
    Vec2 size = o.Size(), pivot = o.Pivot();
    if (size.x <= 0 || size.y <= 0) return;
    Vec2 p0{-pivot.x * size.x + offset.x, -pivot.y * size.y + offset.y};
    Vec2 p1 = p0 + size;
    Texture* texture = image.texture().get();
    // A texture without size is treated like none, and the rect is filled with the plain colour.
    if (texture && (texture->Width() <= 0 || texture->Height() <= 0)) texture = nullptr;
    UvRect r = image.uvRect();
    Use(texture);
    Quad(toPixels, p0, p1, {r.x, r.y + r.h}, {r.x + r.w, r.y}, color);
}

void SceneRenderer::DrawText(const Text& text, const Affine& toPixels, Color color, Vec2 offset) {
    if (text.text().empty() || text.fontSize() <= 0) return;
    // Pixels per local unit; the text is rasterised at the size it shows so it stays crisp.
    float pixelsPerUnit = std::sqrt(std::fabs(toPixels.Determinant()));
    // The determinant is the factor by which areas grow, so its root is the scale of lengths; the
    // absolute value undoes the sign of the y flip. At scale 1.5 the determinant is -2.25, and a
    // font size of 24 gives 36 pixels.
    float pixelSize = text.fontSize() * pixelsPerUnit;
    if (pixelSize < 1) return;
    int rasterSize = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, kMaxTextPixels);
    Texture* texture =
        TextTexture(text.text(), rasterSize, text.bold(), ToTextAlign(text.alignment()));
    if (!texture) return;

    const GameObject& o = text.gameObject();
    Vec2 size = o.Size(), pivot = o.Pivot();
    float left = -pivot.x * size.x + offset.x, bottom = -pivot.y * size.y + offset.y;
    float right = left + size.x, top = bottom + size.y;
    // Brings the picture back to local units, so layout follows the font size and not the raster
    // size: 24 over 36 is two thirds of a unit per texel. Text above kMaxTextPixels is enlarged
    // from the largest raster in the same way.
    float unitsPerTexel = static_cast<float>(text.fontSize()) / rasterSize;
    float w = texture->Width() * unitsPerTexel, h = texture->Height() * unitsPerTexel;
    float x = left;
    if (text.alignment() == Text::Align::Center)
        x = (left + right - w) * 0.5f;
    else if (text.alignment() == Text::Align::Right)
        x = right - w;
    // Centred vertically in the rect. Text larger than the rect sticks out on both sides, since
    // nothing clips it.
    float y = (bottom + top - h) * 0.5f;

    // Unturned text lands on whole pixels, so its glyphs are not resampled.
    Vec2 shift{0, 0};
    if (std::fabs(toPixels.b) < 1e-5f && std::fabs(toPixels.c) < 1e-5f) {
        Vec2 topLeft = toPixels.Apply({x, y + h});
        // A corner at x = 10.3 gets a shift of -0.3. The shift is in pixels, so Quad adds it after
        // the transform.
        shift = {std::round(topLeft.x) - topLeft.x, std::round(topLeft.y) - topLeft.y};
    }
    Use(texture);
    Quad(toPixels, {x, y}, {x + w, y + h}, {0, 1}, {1, 0}, color, shift);
}

void SceneRenderer::DrawParticles(const Renderer& renderer, const Affine& toPixels, float alpha) {
    // Other kinds of Renderer draw nothing.
    auto* system = dynamic_cast<const ParticleSystem*>(&renderer);
    if (!system) return;
    const auto& particles = system->Particles();
    if (particles.empty()) return;
    // Particles share the one dot texture, so a whole system stays in a single batch, as do
    // neighbouring systems.
    Use(dot_.get());
    for (const auto& p : particles) {
        if (p.size <= 0) continue;
        Color color = Tinted(p.color, alpha);
        if (color.a <= 0) continue;
        float half = p.size * 0.5f;
        // Read from the right: the quad turns about its own centre, moves to the particle's
        // position and is then placed by the system's matrix.
        Affine place = toPixels * Affine::Translate(p.position) * Affine::Rotate(p.rotation);
        Quad(place, {-half, -half}, {half, half}, {0, 1}, {1, 0}, color);
    }
}

// --- Text pictures ---

Texture* SceneRenderer::TextTexture(const std::string& text, int pixelSize, bool bold,
                                    TextAlign align) {
    TextKeyView key{text, pixelSize, bold, align};
    auto it = textCache_.find(key);
    if (it == textCache_.end()) {
        PixelBuffer pixels = backend_.RenderText(text, pixelSize, bold, align);
        ++stats_.textsRasterized;
        // An empty picture is stored too, with a null texture, so the back-end is not asked for it
        // again on each draw.
        CachedText entry;
        if (pixels.width > 0 && pixels.height > 0)
            entry.texture = std::make_shared<Texture>(std::move(pixels), "text");
        it = textCache_.emplace(TextKey{text, pixelSize, bold, align}, std::move(entry)).first;
    }
    // Hits and new entries are both stamped, which keeps a text alive for as long as it is drawn.
    it->second.lastUsedFrame = frame_;
    // The cache owns the texture; the raw pointer holds until a sweep drops the entry. Null means
    // there is nothing to draw.
    return it->second.texture.get();
}

void SceneRenderer::SweepTextCache() {
    std::erase_if(textCache_, [this](const auto& entry) {
        return frame_ - entry.second.lastUsedFrame > kTextCacheFrames;
    });
}

// --- Batching ---

void SceneRenderer::Use(Texture* texture) {
    // Must precede any Quad or direct push of vertices: these carry no texture of their own and
    // belong to whichever batch is open. Null is a value like any other here and stands for plain
    // colour.
    if (texture == batchTexture_) return;
    CloseBatch();
    batchTexture_ = texture;
}

bool SceneRenderer::OutsideOutput(const Vec2 (&corners)[4]) const {
    // Compares the bounding box, so a turned quad that only passes near a corner of the output may
    // be kept although it shows nothing, but one that shows is never dropped. Touching an edge
    // from outside, as with maxX = 0, counts as outside.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return maxX <= 0 || maxY <= 0 || minX >= outputWidth_ || minY >= outputHeight_;
}

// An unturned, fully opaque quad over the whole output: whatever lies under it never shows
// (blending an opaque pixel replaces the one below exactly).
bool SceneRenderer::CoversOutput(const Vec2 (&corners)[4], const Affine& toPixels,
                                 Color color) const {
    // Opposite corners describe the quad only when it is unturned, so b and c must be exactly
    // zero; even a slight turn could leave a corner of the output bare.
    if (color.a < 1 || toPixels.b != 0 || toPixels.c != 0) return false;
    if (batchTexture_ && !batchTexture_->IsOpaque()) return false;
    float minX = std::min(corners[0].x, corners[2].x), maxX = std::max(corners[0].x, corners[2].x);
    float minY = std::min(corners[0].y, corners[2].y), maxY = std::max(corners[0].y, corners[2].y);
    return minX <= 0 && minY <= 0 && maxX >= outputWidth_ && maxY >= outputHeight_;
}

// Corners go top-left, top-right, bottom-right, bottom-left as an unturned quad shows on the
// screen, split along the same diagonal: SDL's software renderer recognises that pair as a
// rectangle and blits it, several times faster than it fills two triangles.
void SceneRenderer::Quad(const Affine& toPixels, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color color,
                         Vec2 pixelShift) {
    Vec2 corners[4] = {toPixels.Apply({p0.x, p1.y}), toPixels.Apply({p1.x, p1.y}),
                       toPixels.Apply({p1.x, p0.y}), toPixels.Apply({p0.x, p0.y})};
    if (pixelShift.x != 0 || pixelShift.y != 0)
        for (Vec2& p : corners) p = p + pixelShift;
    if (OutsideOutput(corners)) {
        ++stats_.hiddenQuads;
        return;
    }
    if (CoversOutput(corners, toPixels, color)) {
        // Counts six indices as one quad across all that was gathered so far, the open batch
        // included.
        stats_.hiddenQuads += static_cast<int>(indices_.size() / 6);
        // This quad replaces each pixel of the output, so the clear would not show either.
        // batchTexture_ stays as it is, because the quad itself now starts the first batch.
        clearPending_ = false;
        batches_.clear();
        vertices_.clear();
        indices_.clear();
        batchVertex_ = batchIndex_ = 0;
        covers_.clear();
        coverBatches_.clear();
    }
    // Comes after the reset above, or this quad's own cover would be thrown away with the old
    // ones.
    if (wantCovers_) NoteCover(corners[0], corners[2], uv0, uv1, color, toPixels);
    const int first = static_cast<int>(vertices_.size() - batchVertex_);
    // p0 is the local bottom-left and takes uv0, p1 the top-right and takes uv1; the other two
    // corners mix one coordinate of each.
    vertices_.push_back({corners[0], color, {uv0.x, uv1.y}});
    vertices_.push_back({corners[1], color, {uv1.x, uv1.y}});
    vertices_.push_back({corners[2], color, {uv1.x, uv0.y}});
    vertices_.push_back({corners[3], color, {uv0.x, uv0.y}});
    indices_.insert(indices_.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void SceneRenderer::NoteCover(Vec2 a, Vec2 b, Vec2 uv0, Vec2 uv1, Color color,
                              const Affine& toPixels) {
    if (color.a < 1 || toPixels.b != 0 || toPixels.c != 0) return;
    // A pixel short on every side: however the back-end rounds the corners, it fills these.
    const int x0 = static_cast<int>(std::ceil(std::min(a.x, b.x))) + 1;
    const int y0 = static_cast<int>(std::ceil(std::min(a.y, b.y))) + 1;
    const int x1 = static_cast<int>(std::floor(std::max(a.x, b.x))) - 1;
    const int y1 = static_cast<int>(std::floor(std::max(a.y, b.y))) - 1;
    // Edges at 10.3 and 20.7 give x0 = 12 and x1 = 19, that is pixels 12 to 18. Clipping to the
    // output follows, and a quad too thin to leave a pixel notes nothing.
    const PixelRect r{std::max(x0, 0), std::max(y0, 0),
                      std::min(x1, static_cast<int>(outputWidth_)),
                      std::min(y1, static_cast<int>(outputHeight_))};
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
    if (batchTexture_) {
        // A picture the back-end refuses to draw covers nothing.
        const PixelBuffer& p = batchTexture_->Pixels();
        if (p.width <= 0 || p.height <= 0 ||
            p.rgba.size() != static_cast<std::size_t>(p.width) * p.height * 4)
            return;
    }
    if (batchTexture_ && !batchTexture_->IsOpaque()) {
        // The texels it samples, and one more on each side for the rounding of either way of
        // sampling them, must all be opaque.
        const PixelBuffer& p = batchTexture_->Pixels();
        const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
        // Widened by a texel and held inside the picture: u from 0.25 to 0.5 on a width of 64
        // looks at texels 15 to 32.
        const int tx0 = std::max(0, static_cast<int>(std::floor(std::min(uv0.x, uv1.x) * w)) - 1);
        const int ty0 = std::max(0, static_cast<int>(std::floor(std::min(uv0.y, uv1.y) * h)) - 1);
        const int tx1 =
            std::min(p.width, static_cast<int>(std::ceil(std::max(uv0.x, uv1.x) * w)) + 1);
        const int ty1 =
            std::min(p.height, static_cast<int>(std::ceil(std::max(uv0.y, uv1.y) * h)) + 1);
        // Bounds the cost, as the look is repeated each time the quad is drawn. 128 x 128 texels
        // are just allowed; a larger patch is taken as not opaque, which costs some saving but
        // cannot spoil the picture.
        constexpr int kMostTexelsLooked = 1 << 14;
        if (tx0 >= tx1 || ty0 >= ty1 || (tx1 - tx0) * (ty1 - ty0) > kMostTexelsLooked) return;
        for (int y = ty0; y < ty1; ++y)
            for (int x = tx0; x < tx1; ++x)
                if (p.At(x, y)[3] != 255) return;
    }
    covers_.push_back(r);
    coverBatches_.push_back(batches_.size());  // the batch being filled
}

void SceneRenderer::CloseBatch() {
    // A batch without indices is not recorded, and any vertices it left are cut off, so changing
    // textures without drawing makes no empty draw call.
    if (indices_.size() > batchIndex_)
        batches_.push_back(
            {batchTexture_, batchVertex_, vertices_.size(), batchIndex_, indices_.size()});
    else
        vertices_.resize(batchVertex_);
    // The next batch starts where this one ended, and its indices count from zero again.
    batchVertex_ = vertices_.size();
    batchIndex_ = indices_.size();
}

void SceneRenderer::EndPass() {
    CloseBatch();
    // Comes before the first draw call, since it would wipe whatever had been drawn.
    if (clearPending_) backend_.Clear(clearColor_);
    clearPending_ = false;
    // These views point into the vectors, so neither may grow until the loop is done.
    const std::span<const RenderVertex> vertices(vertices_);
    const std::span<const int> indices(indices_);
    std::size_t later = 0;  // the first cover of a later batch
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        const Batch& b = batches_[i];
        if (wantCovers_) {
            while (later < covers_.size() && coverBatches_[later] <= i) ++later;
            // Only covers of later batches are passed on; a batch's own covers would make it skip
            // the pixels it has to fill. With covers from batches 0, 2 and 2, batches 0 and 1 get
            // the last two and batch 2 gets none.
            backend_.SetCovers(std::span<const PixelRect>(covers_).subspan(later));
        }
        backend_.DrawTriangles(b.texture,
                               vertices.subspan(b.firstVertex, b.vertexEnd - b.firstVertex),
                               indices.subspan(b.firstIndex, b.indexEnd - b.firstIndex));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>((b.indexEnd - b.firstIndex) / 3);
    }
    // The back-end keeps the covers until the next call, so they are ended here, before the vector
    // they point into is cleared.
    if (wantCovers_) backend_.SetCovers({});
    covers_.clear();
    coverBatches_.clear();
    batches_.clear();
    vertices_.clear();
    indices_.clear();
    batchVertex_ = batchIndex_ = 0;
    // Drops the last raw texture pointer, so the renderer holds none between passes and textures
    // may be freed in the meantime.
    batchTexture_ = nullptr;
}

}  // namespace engine
