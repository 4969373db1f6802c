// What the scene renderer draws through: textured, coloured triangles in pixels, text turned
// into pictures, offscreen render targets with pixel read-back, and PNG files. A back-end
// (SDL on a window or on a surface in memory) implements it; nothing here knows SDL.
#pragma once

#include "Math.h"
#include "Texture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace engine {

// One corner of a triangle: position in pixels of the current target (x right, y down),
// colour that multiplies the texture (straight alpha), texture coordinate 0..1 from the
// texture's top-left corner.
struct RenderVertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

enum class TextAlign { Left, Center, Right };

// Whole output pixels: x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
    int x0, y0, x1, y1;
};

// An offscreen picture to draw into; made by the back-end that draws into it and only valid
// with that back-end.
class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Size in pixels of what is drawn into now: the screen (drawable size) or the target.
    virtual int OutputWidth() const = 0;
    virtual int OutputHeight() const = 0;

    virtual void Clear(Color color) = 0;
    // `indices` picks vertices three at a time. `texture` may be null (plain colour). The
    // texture is uploaded on first use and again whenever its Version() changes; what the
    // back-end keeps for it lives in Texture::backendData.
    virtual void DrawTriangles(Texture* texture, std::span<const RenderVertex> vertices,
                               std::span<const int> indices) = 0;
    // Shows the frame drawn on the screen.
    virtual void Present() = 0;
    // Whether the texture's pixels as they are now would reach the device at its next draw
    // (an upload); a back-end that draws straight from the pixels has nothing to send.
    virtual bool NeedsUpload(const Texture& texture) const {
        (void)texture;
        return false;
    }
    // Sends the texture's pixels to the device ahead of its next draw, so that a start can
    // spread its uploads over several short steps.
    virtual void UploadAhead(Texture& texture) { (void)texture; }
    // Whether the back-end gains from knowing, before each draw of a pass, which pixels the
    // rest of the pass covers opaquely (it blends on the processor).
    virtual bool WantsCovers() const { return false; }
    // Pixels that what the pass draws after the next DrawTriangles covers with opaque
    // pictures: that draw may leave them alone. Kept until the next call; empty ends it.
    virtual void SetCovers(std::span<const PixelRect> covers) { (void)covers; }

    // The text in white on transparent pixels, `pixelSize` pixels to the em; lines split at
    // '\n' and aligned among themselves. Empty when there is nothing to draw. The scene
    // renderer keeps what it made; a back-end may keep pictures between starts.
    virtual PixelBuffer RenderText(const std::string& text, int pixelSize, bool bold,
                                   TextAlign align) = 0;
    // The width in pixels of RenderText's picture of the text (any alignment), without
    // necessarily drawing it.
    virtual int TextWidth(const std::string& text, int pixelSize, bool bold) {
        return RenderText(text, pixelSize, bold, TextAlign::Center).width;
    }
    // RenderText's picture's width and height when known without drawing it (kept from an
    // earlier start, or measured), so that a picture not shown yet need not be drawn.
    virtual std::optional<std::pair<int, int>> KnownTextSize(const std::string& text, int pixelSize,
                                                             bool bold, TextAlign align) {
        (void)text, (void)pixelSize, (void)bold, (void)align;
        return std::nullopt;
    }

    virtual std::unique_ptr<RenderTarget> CreateTarget(int width, int height) = 0;
    // Null draws on the screen again. The target must outlive its use as current target.
    virtual void SetTarget(RenderTarget* target) = 0;
    RenderTarget* CurrentTarget() const { return currentTarget_; }
    // The current target's pixels (the screen's back buffer when no target is set), as last
    // drawn and before Present.
    virtual PixelBuffer ReadPixels() = 0;

    // Writes the picture as a PNG file, replacing an older one at once (never half-written);
    // false, with the reason logged, when it could not.
    virtual bool SavePng(const PixelBuffer& pixels, const std::string& path) = 0;

protected:
    RenderTarget* currentTarget_ = nullptr;
};

}  // namespace engine
