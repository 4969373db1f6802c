// The render back-end on SDL_Renderer: a real window (accelerated with vsync when the system
// has it, software otherwise) or a surface in memory that needs no display. Text through
// SDL_ttf with the DejaVu fonts, PNG files through Png.h.
#pragma once

#include "engine/RenderBackend.h"
#include "engine/TextCache.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Vertex;
struct _TTF_Font;

namespace engine {
class FileWriter;
}

namespace engine::sdl {

// No window could be opened: no display, or SDL's video could not start.
class NoDisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class SdlRenderBackend : public RenderBackend {
public:
    // A window of width x height points; on a high-DPI screen it may hold more pixels. Throws
    // NoDisplayError when no window can be opened, std::runtime_error for the rest.
    static std::unique_ptr<SdlRenderBackend> CreateWindowed(const std::string& title, int width,
                                                            int height);
    // Draws into a surface of width x height pixels in memory.
    static std::unique_ptr<SdlRenderBackend> CreateHeadless(int width, int height);
    // Headless: a new surface of that size, as a window resized by its user; what was drawn
    // is gone, and every picture is uploaded again on its next use.
    void ResizeHeadless(int width, int height);
    ~SdlRenderBackend() override;
    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    bool IsHeadless() const { return surface_ != nullptr; }
    // Whether Present waits for the display; when not, the loop paces itself.
    bool HasVsync() const { return vsync_; }
    std::string RendererName() const;
    SDL_Window* Window() const { return window_; }
    // Window coordinates (points) to drawable pixels.
    Vec2 WindowToPixels(Vec2 point) const;
    // The screen's size in pixels, whatever target is current.
    int ScreenWidth() const;
    int ScreenHeight() const;

    int OutputWidth() const override;
    int OutputHeight() const override;
    void Clear(Color color) override;
    void DrawTriangles(Texture* texture, std::span<const RenderVertex> vertices,
                       std::span<const int> indices) override;
    void Present() override;
    bool NeedsUpload(const Texture& texture) const override;
    void UploadAhead(Texture& texture) override;
    bool WantsCovers() const override { return surface_ && ownBlits_ && !currentTarget_; }
    void SetCovers(std::span<const PixelRect> covers) override { covers_ = covers; }
    PixelBuffer RenderText(const std::string& text, int pixelSize, bool bold,
                           TextAlign align) override;
    int TextWidth(const std::string& text, int pixelSize, bool bold) override;
    std::optional<std::pair<int, int>> KnownTextSize(const std::string& text, int pixelSize,
                                                     bool bold, TextAlign align) override;
    std::unique_ptr<RenderTarget> CreateTarget(int width, int height) override;
    void SetTarget(RenderTarget* target) override;
    PixelBuffer ReadPixels() override;
    bool SavePng(const PixelBuffer& pixels, const std::string& path) override;

    // Keeps the texts' pictures and widths in the file at `path` between starts (see
    // engine::TextCache): read now; the first Present hands what the start needed to `files`,
    // which must outlive that Present. Without it nothing is kept (the browser, tests). While
    // there is no file at `path`, the texts are read from `shipped`, if given.
    void KeepTexts(const std::string& path, FileWriter& files, const std::string& shipped = {});
    // The kept texts, or null.
    const TextCache* Texts() const { return texts_.get(); }
    // Fonts opened so far: none while every text comes from the kept ones.
    int FontsOpened() const { return fontsOpened_; }

    // Headless, textured rectangles are blended straight into the surface, exactly as SDL
    // would (see SdlRenderBackendBlit.h); off, everything goes through SDL_RenderGeometry.
    void SetOwnBlits(bool on) { ownBlits_ = on; }
    // Rectangles blended that way so far.
    std::uint64_t OwnBlitCount() const { return ownBlitCount_; }

    // The picture in a PNG file, or nothing (logged with the reason) when it cannot be read.
    static std::optional<PixelBuffer> LoadPng(const std::string& path);

    // What Texture::backendData and render targets hold: a texture of this back-end's
    // renderer. The back-end destroys what is left of them when it goes, so pictures that
    // outlive it (held by sprites in static data) never touch a dead renderer.
    struct Slot;

private:
    struct Font {
        int pixelSize;
        bool bold;
        _TTF_Font* font;
        std::uint64_t lastUse;
    };

    SdlRenderBackend();
    void InitCommon();
    std::shared_ptr<Slot> NewSlot(int width, int height, bool target);
    // The SDL texture for an engine texture, uploaded when new or changed; null on failure.
    void* Upload(Texture& texture);
    // The batch's triangles `indices` (into sdlVertices_) through SDL.
    void SdlGeometry(Texture* texture, std::span<const int> indices);
    void DrawOnSurface(Texture& texture, std::span<const int> indices);
    _TTF_Font* FontFor(int pixelSize, bool bold);
    // Straight from SDL_ttf; nothing when the font cannot be opened.
    std::optional<PixelBuffer> MakeText(const std::string& text, int pixelSize, bool bold,
                                        TextAlign align);
    std::optional<int> MeasureText(const std::string& text, int pixelSize, bool bold);
    void SaveTexts();
    void ReportError(const std::string& what);

    std::uint64_t id_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool videoInit_ = false;
    bool ttfInit_ = false;
    bool vsync_ = false;
    bool software_ = false;
    bool rgbaTextures_ = false;
    std::string fontData_[2];  // regular, bold: the files' bytes, which open fonts read from
    std::vector<Font> fonts_;
    std::uint64_t fontClock_ = 0;
    int fontsOpened_ = 0;
    std::unique_ptr<TextCache> texts_;
    FileWriter* textFiles_ = nullptr;              // until the first Present has saved the texts
    std::unordered_map<std::string, int> widths_;  // by recipe, measured once
    std::vector<std::weak_ptr<Slot>> slots_;
    std::vector<SDL_Vertex> sdlVertices_;
    std::vector<int> sdlRun_;
    std::span<const PixelRect> covers_;  // the scene renderer's, for the draw under way
    bool ownBlits_ = true;
    std::uint64_t ownBlitCount_ = 0;
    int errorsReported_ = 0;
};

}  // namespace engine::sdl
