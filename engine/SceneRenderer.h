// Draws the world's UI through a render back-end: images (simple, sliced, rotated texture
// coordinates), raw images, texts, their shadows and particles, in hierarchy order with
// canvas-group alpha, onto the screen or into an offscreen picture of a fixed size.
#pragma once

#include "GameObject.h"
#include "Math.h"
#include "RenderBackend.h"
#include "Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class World;
class Component;
class Graphic;
class Image;
class RawImage;
class Text;
class Renderer;

// Conventions of what it draws:
// - An object's rect is its Size() around its Pivot() in its local space; its world matrix
//   places it on the reference canvas (canvas units, y up, origin at the centre), which is
//   fitted into the output keeping its shape.
// - Sprite::uv and RawImage::uvRect are fractions of the texture measured from its top-left
//   corner, as PixelBuffer rows run.
// - Sliced borders are texture pixels drawn one canvas unit each, shrunk together when the
//   rect is smaller than the two borders.
// - "_Rotation" on an image's material maps the image's texture coordinates, taken 0..1
//   across the sprite with y up, to the ones sampled; what falls outside the sprite is left
//   clear (as a clamped texture with a clear rim draws).
// - Particle systems and other renderers with a positive sorting order are drawn above the
//   whole canvas, in rising order; the rest in hierarchy order.
class SceneRenderer {
public:
    SceneRenderer(World& world, RenderBackend& backend);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    Color BackgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }

    // Clears the back-end's current output to the background colour and draws every root
    // object except those kept off the screen.
    void Draw();

    // Makes the pictures and texts the next Draw would show that are not made yet, and sends
    // them to the device (RenderBackend::UploadAhead), one at a time while `more()` allows
    // another, without drawing: a start can spread them over several short steps. True once
    // nothing the walk finds is left to make or send.
    bool Prepare(const std::function<bool()>& more);

    // An object (and its subtree) drawn only by RenderToTexture, never with the scene: a share
    // canvas that only its own camera sees.
    void KeepOffScreen(const GameObject& object);
    void ShowOnScreen(const GameObject& object);

    // Draws `root`'s subtree alone into an offscreen picture of width x height pixels, the
    // reference canvas fitted into it as into a screen of that size, and reads it back. An
    // inactive root gives just the background.
    PixelBuffer RenderToTexture(const GameObject& root, int width, int height, Color background);
    // The scene drawn as on the screen into a picture of the screen's size, read back; the
    // screen itself is untouched.
    PixelBuffer CaptureScreen();

    struct FrameStats {
        int drawCalls = 0;
        int triangles = 0;
        int textsRasterized = 0;  // texts the back-end had to turn into pictures this frame
        int hiddenQuads = 0;      // left out: outside the output, or under an opaque cover
    };
    const FrameStats& LastStats() const { return stats_; }
    std::size_t CachedTextCount() const { return textCache_.size(); }

    // A text picture unused for this many frames is given back.
    static constexpr std::uint64_t kTextCacheFrames = 300;
    // Texts are rasterised at most this many pixels to the em and stretched beyond.
    static constexpr int kMaxTextPixels = 512;

private:
    // Canvas -> output pixels.
    struct View {
        Affine canvasToPixels;
    };
    struct Deferred {
        const Renderer* renderer;
        Affine toPixels;
        float alpha;
    };
    struct TextKey {
        std::string text;
        int pixelSize;
        bool bold;
        TextAlign align;
    };
    struct TextKeyView {
        std::string_view text;
        int pixelSize;
        bool bold;
        TextAlign align;
    };
    struct TextKeyHash {
        using is_transparent = void;
        std::size_t operator()(const TextKeyView& k) const;
        std::size_t operator()(const TextKey& k) const {
            return (*this)(TextKeyView{k.text, k.pixelSize, k.bold, k.align});
        }
    };
    struct TextKeyEqual {
        using is_transparent = void;
        static TextKeyView ViewOf(const TextKey& k) {
            return {k.text, k.pixelSize, k.bold, k.align};
        }
        static TextKeyView ViewOf(const TextKeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            TextKeyView x = ViewOf(a), y = ViewOf(b);
            return x.text == y.text && x.pixelSize == y.pixelSize && x.bold == y.bold &&
                   x.align == y.align;
        }
    };
    struct CachedText {
        std::shared_ptr<Texture> texture;  // null: nothing to draw (empty or blank text)
        std::uint64_t lastUsedFrame = 0;
    };

    View ViewFor(int width, int height) const;
    // Starts a pass on the back-end's current output, to be cleared to `clear` first.
    void BeginPass(Color clear);
    void DrawTree(const GameObject& root, const View& view, bool onScreen);
    bool PrepareObject(const GameObject& object, const Affine& parentToPixels, float parentAlpha,
                       const std::function<bool()>& more);
    void DrawObject(const GameObject& object, const Affine& parentToPixels, float parentAlpha,
                    bool onScreen);
    void DrawDeferred();
    bool IsOffScreen(const GameObject& object) const;

    // Draws one graphic on `object` with the given tint and local offset (for shadows).
    void DrawGraphic(const Component& graphic, const Affine& toPixels, float alpha, Color tint,
                     bool useTint, Vec2 offset);
    void DrawImage(const Image& image, const Affine& toPixels, Color color, Vec2 offset);
    void DrawRawImage(const RawImage& image, const Affine& toPixels, Color color, Vec2 offset);
    void DrawText(const Text& text, const Affine& toPixels, Color color, Vec2 offset);
    void DrawParticles(const Renderer& renderer, const Affine& toPixels, float alpha);

    Texture* TextTexture(const std::string& text, int pixelSize, bool bold, TextAlign align);
    void SweepTextCache();

    // Batching: consecutive triangles of the same texture make one batch. A pass keeps its
    // batches until it ends, so what a later opaque picture covers whole is never sent.
    void Use(Texture* texture);
    // `pixelShift` moves the corners after they are placed in output pixels.
    void Quad(const Affine& toPixels, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color color,
              Vec2 pixelShift = {0, 0});
    void CloseBatch();
    void EndPass();
    // Whether the quad's corners (output pixels) all lie beyond one edge of the output.
    bool OutsideOutput(const Vec2 (&corners)[4]) const;
    bool CoversOutput(const Vec2 (&corners)[4], const Affine& toPixels, Color color) const;
    // For a back-end that wants them: the whole pixels an unturned rectangle with corners a and
    // b covers opaquely, hidden from whatever earlier batches draw there.
    void NoteCover(Vec2 a, Vec2 b, Vec2 uv0, Vec2 uv1, Color color, const Affine& toPixels);

    World& world_;
    RenderBackend& backend_;
    Color background_{0, 0, 0, 1};
    std::vector<const GameObject*> offScreen_;
    std::vector<std::weak_ptr<int>> offScreenLife_;
    std::unordered_map<TextKey, CachedText, TextKeyHash, TextKeyEqual> textCache_;
    std::uint64_t frame_ = 0;
    std::shared_ptr<Texture> dot_;  // soft round particle

    struct Batch {
        Texture* texture;
        std::size_t firstVertex, vertexEnd, firstIndex, indexEnd;
    };
    Texture* batchTexture_ = nullptr;
    // The pass's vertices; each batch's indices count from its first vertex.
    std::vector<RenderVertex> vertices_;
    std::vector<int> indices_;
    std::vector<Batch> batches_;
    std::size_t batchVertex_ = 0, batchIndex_ = 0;
    Color clearColor_{};
    bool clearPending_ = false;
    bool wantCovers_ = false;
    std::vector<PixelRect> covers_;
    std::vector<std::size_t> coverBatches_;  // the batch each cover belongs to
    float outputWidth_ = 0, outputHeight_ = 0;
    std::vector<Deferred> deferred_;
    FrameStats stats_;
};

}  // namespace engine
