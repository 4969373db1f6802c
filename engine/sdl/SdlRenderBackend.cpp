// SDL_Renderer drawing: engine textures uploaded lazily by version, triangles through
// SDL_RenderGeometry, text through SDL_ttf, targets as SDL_TEXTUREACCESS_TARGET textures.
#include "SdlRenderBackend.h"

#include "Png.h"
#include "SdlRenderBackendBlit.h"
#include "engine/Files.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <string_view>

namespace engine::sdl {

// The SDL texture behind one picture or render target. The engine texture's backendData or the
// SdlTarget holds it by shared_ptr, while the back-end's slots_ holds weak pointers, so the SDL
// texture goes with its last user or with the renderer, whichever goes first.
struct SdlRenderBackend::Slot {
    SDL_Texture* texture = nullptr;  // null once the back-end has gone
    // The id_ of the back-end that made it. Ids start at 1, so 0 matches no back-end and marks a
    // slot whose texture has to be made again.
    std::uint64_t owner = 0;
    int width = 0, height = 0;
    bool rgba = false;    // takes PixelBuffer's bytes as they are
    bool failed = false;  // upload failed once; not retried until the pixels change

    Slot() = default;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() {
        // Destroying a renderer takes its textures along, so the back-end destroys them itself and
        // nulls this pointer first; a slot that outlives it then has nothing left to free.
        if (texture) SDL_DestroyTexture(texture);
    }
};

namespace {

// SDL's software blitters are fastest (tinted and blended) between ARGB8888 surfaces, and
// GPU renderers take it natively; pixel buffers are converted on the way in and out.
constexpr Uint32 kDrawFormat = SDL_PIXELFORMAT_ARGB8888;
// PixelBuffer's byte order.
constexpr Uint32 kRgbaFormat = SDL_PIXELFORMAT_RGBA32;

// A running number rather than the back-end's address, because a later back-end could be given the
// same address and would then take old slots for its own.
std::atomic<std::uint64_t> nextBackendId{1};
constexpr int kMaxErrorsReported = 20;

// Keeps its slot alive by itself, so the size can still be read after the back-end has gone;
// SetTarget checks that the texture is still there.
class SdlTarget : public RenderTarget {
public:
    explicit SdlTarget(std::shared_ptr<SdlRenderBackend::Slot> slot) : slot_(std::move(slot)) {}
    int Width() const override { return slot_->width; }
    int Height() const override { return slot_->height; }
    SdlRenderBackend::Slot& GetSlot() const { return *slot_; }

private:
    std::shared_ptr<SdlRenderBackend::Slot> slot_;
};

// Rounds to the nearest step instead of cutting: 0.5 gives 127.5 and so 128, and values outside
// 0..1 end at 0 or 255.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Four bytes a pixel, so 2 x 3 pixels need exactly 24. The product is worked out in size_t, as a
// large picture would overflow int. Upload and the blits read width x height pixels on the
// strength of this check.
bool Consistent(const PixelBuffer& p) {
    return p.width > 0 && p.height > 0 &&
           p.rgba.size() == static_cast<std::size_t>(p.width) * p.height * 4;
}

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
// Under the leak checker only: keeps the GL driver a window loaded mapped after SDL lets it
// go at quit. The driver's one-time allocations then stay reachable from its own data instead
// of turning into leaks of an unknown library that no suppression can name.
void PinGlDrivers() {
    // Walks every library loaded in the process and picks the drivers by their path. RTLD_NOLOAD
    // loads nothing new; with RTLD_NODELETE it only marks the mapped library to stay.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string_view::npos || path.ends_with("_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero keeps the walk going; any other value would end it at this library.
            return 0;
        },
        nullptr);
}
#else
void PinGlDrivers() {}
#endif

// The headless picture over memory from calloc: a block that big comes as fresh pages that
// are zero already, where SDL would clear its own allocation and touch every page first.
SDL_Surface* NewDrawSurface(int width, int height) {
    // The row length handed to SDL is width * 4 in an int, so widths above 536,870,911 are refused
    // before that product can overflow.
    if (width > std::numeric_limits<int>::max() / 4) {
        SDL_SetError("surface too wide");
        return nullptr;
    }
    void* pixels =
        std::calloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 4);
    if (!pixels) {
        SDL_OutOfMemory();
        return nullptr;
    }
    // A surface made from existing memory does not own it: SDL_FreeSurface leaves the pixels
    // alone. They are therefore freed here on failure and by FreeDrawSurface later.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, kDrawFormat);
    if (!surface) {
        std::free(pixels);
        return nullptr;
    }
    // The only record of the block to free; FreeDrawSurface relies on it, so only surfaces from
    // NewDrawSurface may be passed there.
    surface->userdata = pixels;
    return surface;
}

// Takes null as nothing to do. The pixel pointer is read before the surface holding it goes, and
// the memory is freed after the surface that points into it.
void FreeDrawSurface(SDL_Surface* surface) {
    if (!surface) return;
    void* pixels = surface->userdata;
    SDL_FreeSurface(surface);
    std::free(pixels);
}

}  // namespace

// --- Creation ---

SdlRenderBackend::SdlRenderBackend() : id_(nextBackendId++) {}

// Each step that succeeds is recorded in the object at once, so a throw at any later step lets the
// destructor undo exactly what was done. NoDisplayError covers the display, the video driver and
// the window; a missing renderer or font is a std::runtime_error.
std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateWindowed(const std::string& title,
                                                                   int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("window size must be positive");
    // Without a display SDL would fall back to a driver that draws nowhere (and the Wayland
    // client would print its own complaint first): refuse early unless a driver was named.
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // A driver chosen by the caller is taken at its word, even one that draws nowhere: both
    // display checks below are skipped for it.
    const bool named = chosen && *chosen;
#if defined(__linux__)
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!named && !(x11 && *x11) && !(wayland && *wayland))
        throw NoDisplayError("neither DISPLAY nor WAYLAND_DISPLAY is set");
#endif
    std::unique_ptr<SdlRenderBackend> b(new SdlRenderBackend());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw NoDisplayError(std::string("SDL video: ") + SDL_GetError());
    // Set only after SDL's video has started, so that the destructor's SDL_QuitSubSystem balances
    // exactly one successful start.
    b->videoInit_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!named && (driver == "offscreen" || driver == "dummy"))
        throw NoDisplayError("SDL found only the '" + driver + "' video driver");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    b->window_ = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!b->window_) throw NoDisplayError(std::string("SDL window: ") + SDL_GetError());
    // With vsync, SDL_RenderPresent waits for the display and paces the frames. The software
    // fallback below asks for none.
    b->renderer_ = SDL_CreateRenderer(
        b->window_, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!b->renderer_) {
        LogWarning(std::string("no accelerated renderer (") + SDL_GetError() +
                   "); drawing in software");
        b->renderer_ =
            SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!b->renderer_) throw std::runtime_error(std::string("SDL renderer: ") + SDL_GetError());
    PinGlDrivers();
    SDL_RendererInfo info;
    // Read back from the renderer rather than assumed, since the request may not have been met or
    // the fallback may be in use.
    if (SDL_GetRendererInfo(b->renderer_, &info) == 0)
        b->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    b->InitCommon();
    return b;
}

// Needs neither a window nor SDL's video: a software renderer draws straight into surface_. A set
// surface_ is also what tells the other methods that this back-end is headless.
std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateHeadless(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("headless size must be positive");
    std::unique_ptr<SdlRenderBackend> b(new SdlRenderBackend());
    b->surface_ = NewDrawSurface(width, height);
    if (!b->surface_) throw std::runtime_error(std::string("SDL surface: ") + SDL_GetError());
    b->renderer_ = SDL_CreateSoftwareRenderer(b->surface_);
    if (!b->renderer_)
        throw std::runtime_error(std::string("SDL software renderer: ") + SDL_GetError());
    b->InitCommon();
    return b;
}

// The new surface and renderer are complete before anything old is touched, so a throw leaves the
// back-end drawing as before. The old picture is not carried over; the new surface starts zeroed.
void SdlRenderBackend::ResizeHeadless(int width, int height) {
    if (!surface_) throw std::logic_error("ResizeHeadless: the back-end draws into a window");
    if (width <= 0 || height <= 0) throw std::invalid_argument("headless size must be positive");
    SDL_Surface* surface = NewDrawSurface(width, height);
    if (!surface) throw std::runtime_error(std::string("SDL surface: ") + SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        FreeDrawSurface(surface);
        throw std::runtime_error(std::string("SDL software renderer: ") + SDL_GetError());
    }
    // Textures belong to the renderer that goes: each picture is made again when next drawn.
    for (auto& weak : slots_)
        if (auto slot = weak.lock()) {
            // Null texture, owner 0 and failed cleared together make Upload treat the picture as
            // new. A render target made before the resize is refused by SetTarget from now on and
            // has to be created again.
            if (slot->texture) SDL_DestroyTexture(slot->texture);
            slot->texture = nullptr;
            slot->owner = 0;
            slot->failed = false;
        }
    slots_.clear();
    // Textures went first, then the renderer, and last the surface it draws into; each step
    // depends on the next still being there.
    SDL_DestroyRenderer(renderer_);
    FreeDrawSurface(surface_);
    surface_ = surface;
    renderer_ = renderer;
    // The blend mode belongs to the renderer, so what InitCommon set on the old one has to be set
    // again.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// The shared end of both Create functions; renderer_ must exist, and surface_ must be set already
// if the run is headless. Throws when a font file or SDL_ttf is missing.
void SdlRenderBackend::InitCommon() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
    // True for a headless run and for a window that fell back to software. DrawTriangles then
    // rounds positions to whole pixels.
    software_ = surface_ || (known && (info.flags & SDL_RENDERER_SOFTWARE));
    // A GPU renderer that takes RGBA bytes needs no conversion on the way up; the software
    // one blends fastest from ARGB.
    if (!software_ && known)
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            rgbaTextures_ = rgbaTextures_ || info.texture_formats[i] == kRgbaFormat;
    const char* paths[2] = {kRegularFontPath, kBoldFontPath};
    for (int i = 0; i < 2; ++i) {
        // Both fonts are read at the start, so a missing one stops the program here and not at the
        // first text drawn. An empty file counts as missing.
        auto data = ReadFile(paths[i]);
        if (!data || data->empty())
            throw std::runtime_error(std::string("font missing: ") + paths[i] +
                                     " (install the Debian package fonts-dejavu-core)");
        fontData_[i] = std::move(*data);
    }
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
    ttfInit_ = true;
}

// Also runs on a half-built back-end when a Create function throws, hence the test before each
// step. The order is fixed: textures before the renderer, fonts before TTF_Quit, the renderer
// before its window or surface, and SDL's video last.
SdlRenderBackend::~SdlRenderBackend() {
    // Pictures still held elsewhere lose their SDL texture now, while the renderer exists.
    for (auto& weak : slots_)
        if (auto slot = weak.lock(); slot && slot->texture) {
            SDL_DestroyTexture(slot->texture);
            slot->texture = nullptr;
        }
    for (Font& f : fonts_) TTF_CloseFont(f.font);
    fonts_.clear();
    if (ttfInit_) TTF_Quit();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    FreeDrawSurface(surface_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlRenderBackend::RendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

// --- Sizes ---

int SdlRenderBackend::ScreenWidth() const {
    // Headless, the surface gives the size directly. In a window it is the renderer's output in
    // pixels, which on a high-density screen is larger than the window's size in points; it stays
    // 0 if SDL cannot tell.
    if (surface_) return surface_->w;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderBackend::ScreenHeight() const {
    if (surface_) return surface_->h;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

// The size of whatever is being drawn into now: the current target if one is set, otherwise the
// screen. ReadPixels sizes its buffer by it.
int SdlRenderBackend::OutputWidth() const {
    return currentTarget_ ? currentTarget_->Width() : ScreenWidth();
}

int SdlRenderBackend::OutputHeight() const {
    return currentTarget_ ? currentTarget_->Height() : ScreenHeight();
}

// Scales window points to output pixels: in a window 450 points wide with 900 pixels of output, x
// = 225 becomes 450. Headless points are pixels already and pass through.
Vec2 SdlRenderBackend::WindowToPixels(Vec2 point) const {
    if (!window_) return point;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // A window without a size would mean dividing by zero, so the point is returned unscaled.
    if (ww <= 0 || wh <= 0) return point;
    return {point.x * ScreenWidth() / ww, point.y * ScreenHeight() / wh};
}

// --- Drawing ---

void SdlRenderBackend::ReportError(const std::string& what) {
    // A fault in one picture tends to come back each frame, so the log is capped: the 20th message
    // carries the closing note and later ones are dropped.
    if (errorsReported_ >= kMaxErrorsReported) return;
    if (++errorsReported_ == kMaxErrorsReported)
        LogError(what + " (further drawing errors are not reported)");
    else
        LogError(what);
}

void SdlRenderBackend::Clear(Color color) {
    SDL_SetRenderDrawColor(renderer_, ToByte(color.r), ToByte(color.g), ToByte(color.b),
                           ToByte(color.a));
    SDL_RenderClear(renderer_);
}

// Returns a slot even when SDL could not make the texture; the caller has to look at
// slot->texture. Upload marks such a slot as failed, CreateTarget throws.
std::shared_ptr<SdlRenderBackend::Slot> SdlRenderBackend::NewSlot(int width, int height,
                                                                  bool target) {
    auto slot = std::make_shared<Slot>();
    slot->owner = id_;
    slot->width = width;
    slot->height = height;
    // Targets stay in the drawing format. Only pictures uploaded from a PixelBuffer gain from
    // RGBA, and only when InitCommon found that the renderer takes it.
    const Uint32 format = !target && rgbaTextures_ ? kRgbaFormat : kDrawFormat;
    slot->texture = SDL_CreateTexture(renderer_, format,
                                      target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC,
                                      width, height);
    slot->rgba = format == kRgbaFormat;
    if (!slot->texture) return slot;
    SDL_SetTextureBlendMode(slot->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(slot->texture, SDL_ScaleModeLinear);
    // Forget slots that died, so the list stays as long as the live textures.
    if (slots_.size() > 64 && slots_.size() % 64 == 0)
        std::erase_if(slots_, [](const std::weak_ptr<Slot>& w) { return w.expired(); });
    // Held weakly, so the list keeps no picture alive; the destructor and ResizeHeadless need it
    // to reach textures still in use. The sweep above first runs at 128 entries and then at
    // further multiples of 64, which keeps its cost per new slot small.
    slots_.push_back(slot);
    return slot;
}

bool SdlRenderBackend::NeedsUpload(const Texture& texture) const {
    // Headless pictures are drawn onto the surface from their pixels.
    if (surface_ && ownBlits_) return false;
    if (!texture.IsMade()) return true;
    auto slot = std::static_pointer_cast<Slot>(texture.backendData);
    // Mirrors the tests in Upload, apart from the size. A slot that failed at the current version
    // needs nothing, so a broken picture is not tried again on every call.
    return !slot || slot->owner != id_ || (!slot->texture && !slot->failed) ||
           texture.backendVersion != texture.Version();
}

// Lets a caller spread uploads over time before the pictures are drawn. The result can be dropped:
// a failure is already logged and noted in the slot, and the later draw finds it there.
void SdlRenderBackend::UploadAhead(Texture& texture) {
    if (NeedsUpload(texture)) (void)Upload(texture);
}

// Returns the SDL_Texture for the current pixels, making or refreshing it only when needed, or
// null when there is nothing to draw with. Callers skip the batch on null.
void* SdlRenderBackend::Upload(Texture& texture) {
    const PixelBuffer& pixels = texture.Pixels();
    if (!Consistent(pixels)) {
        ReportError("texture '" + texture.Name() + "' has inconsistent pixels; drawn without it");
        return nullptr;
    }
    auto slot = std::static_pointer_cast<Slot>(texture.backendData);
    // An SDL texture has a fixed size and belongs to one renderer, so another size or owner calls
    // for a new slot. A missing texture does too, unless its failure is already noted, which would
    // otherwise mean a new attempt at every draw.
    bool fresh = !slot || slot->owner != id_ || slot->width != pixels.width ||
                 slot->height != pixels.height || (!slot->texture && !slot->failed);
    if (fresh) {
        slot = NewSlot(pixels.width, pixels.height, false);
        texture.backendData = slot;
        // No real version is expected to reach this value. It forces the upload below, since a new
        // SDL texture is empty even when the picture's version has not moved.
        texture.backendVersion = ~0ull;
    }
    if (texture.backendVersion == texture.Version()) return slot->failed ? nullptr : slot->texture;
    // Noted before the attempt, so that a failure also counts as done for this version and is
    // logged once, not at every draw.
    texture.backendVersion = texture.Version();
    const int pitch = pixels.width * 4;
    if (slot->rgba) {
        slot->failed = !slot->texture ||
                       SDL_UpdateTexture(slot->texture, nullptr, pixels.rgba.data(), pitch) != 0;
    } else {
        std::vector<std::uint8_t> converted(pixels.rgba.size());
        // The chain stops at the first step that fails: no texture, then the conversion from RGBA
        // to ARGB, then the copy into the texture.
        slot->failed = !slot->texture ||
                       SDL_ConvertPixels(pixels.width, pixels.height, SDL_PIXELFORMAT_RGBA32,
                                         pixels.rgba.data(), pitch, kDrawFormat, converted.data(),
                                         pitch) != 0 ||
                       SDL_UpdateTexture(slot->texture, nullptr, converted.data(), pitch) != 0;
    }
    if (slot->failed) {
        ReportError("texture '" + texture.Name() + "' could not be uploaded: " + SDL_GetError());
        return nullptr;
    }
    return slot->texture;
}

// Turns the vertices into SDL's form in sdlVertices_, checks the indices, then hands the triangles
// to DrawOnSurface or SdlGeometry, which both read sdlVertices_.
void SdlRenderBackend::DrawTriangles(Texture* texture, std::span<const RenderVertex> vertices,
                                     std::span<const int> indices) {
    if (vertices.empty() || indices.size() < 3) return;
    if (texture && !Consistent(texture->Pixels())) {
        ReportError("texture '" + texture->Name() + "' has inconsistent pixels; drawn without it");
        return;
    }
    // A member kept between calls, so its memory is reused from batch to batch.
    sdlVertices_.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const RenderVertex& v = vertices[i];
        Vec2 p = v.position;
        // The software renderer blits rectangles at whole pixels, cutting each edge on its
        // own; rounded first, neighbouring quads (the parts of a sliced panel) meet exactly.
        if (software_) p = {std::round(p.x), std::round(p.y)};
        // SDL refuses coordinates outside 0..1; a texture is clamped, never repeated.
        sdlVertices_[i] = {
            {p.x, p.y},
            {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)},
            {Clamp01(v.uv.x), Clamp01(v.uv.y)}};
    }
    // Every index is checked before anything is drawn: DrawOnSurface looks up sdlVertices_ without
    // checks of its own, and a bad batch is left out whole rather than half drawn.
    const int count = static_cast<int>(vertices.size());
    for (int index : indices)
        if (index < 0 || index >= count) {
            ReportError("triangle index out of range; batch skipped");
            return;
        }
    // Integer division drops an incomplete last triangle: of 8 indices, 8 / 3 * 3 = 6 are used.
    const std::span<const int> triangles = indices.first(indices.size() / 3 * 3);
    // Own blending writes straight into the headless surface, so it is ruled out while a render
    // target is set; untextured triangles go to SDL as well.
    if (texture && surface_ && !currentTarget_ && ownBlits_) {
        DrawOnSurface(*texture, triangles);
        return;
    }
    SdlGeometry(texture, triangles);
}

void SdlRenderBackend::SdlGeometry(Texture* texture, std::span<const int> indices) {
    if (indices.empty()) return;
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        // The upload waits until SDL really has to draw. A headless picture whose rectangles are
        // all blended by DrawOnSurface never gets an SDL texture.
        sdlTexture = static_cast<SDL_Texture*>(Upload(*texture));
        if (!sdlTexture) return;
    }
    if (SDL_RenderGeometry(renderer_, sdlTexture, sdlVertices_.data(),
                           static_cast<int>(sdlVertices_.size()), indices.data(),
                           static_cast<int>(indices.size())) != 0)
        ReportError(std::string("SDL_RenderGeometry: ") + SDL_GetError());
}

// SDL's software renderer turns each pair of triangles that makes an unturned, evenly coloured
// rectangle into a rectangle copy, and fills the other triangles. This walks the triangles as
// it does (SDL_SW_RenderGeometryRaw) and blends the copies it can redo exactly straight into
// the surface; the rest goes to SDL in runs that SDL pairs up just as it would have.
void SdlRenderBackend::DrawOnSurface(Texture& texture, std::span<const int> indices) {
    const PixelBuffer& pixels = texture.Pixels();
    const float texW = static_cast<float>(pixels.width), texH = static_cast<float>(pixels.height);
    const StretchMath math = SdlStretchMath();
    StretchCache stretched{&pixels, {}};  // the texture stays as it is for this call
    std::vector<int>& run = sdlRun_;
    run.clear();
    // Hands the collected triangles to SDL in one call. An empty run is fine, as SdlGeometry
    // returns at once.
    auto flushRun = [&] {
        SdlGeometry(&texture, run);
        run.clear();
    };
    auto xy = [&](int k) { return sdlVertices_[static_cast<std::size_t>(k)].position; };
    // The rectangle with top-left corner a and bottom-right b, as SDL_RenderCopyF would get it
    // and the software renderer would cut it to whole pixels; false when it is not one this
    // back-end blends itself.
    auto asBlit = [&](int a, int b, int k0, RectBlit& blit) {
        const SDL_Vertex& va = sdlVertices_[static_cast<std::size_t>(a)];
        const SDL_Vertex& vb = sdlVertices_[static_cast<std::size_t>(b)];
        const SDL_Color col = sdlVertices_[static_cast<std::size_t>(k0)].color;
        // Cut to whole texels as SDL does it, with the size measured from the cut corner: for a
        // texture 10 wide and u from 0.25 to 0.75, sx is 2 (from 2.5) and sw is 5 (from 7.5 - 2).
        const int sx = static_cast<int>(va.tex_coord.x * texW);
        const int sy = static_cast<int>(va.tex_coord.y * texH);
        const int sw = static_cast<int>(vb.tex_coord.x * texW - static_cast<float>(sx));
        const int sh = static_cast<int>(vb.tex_coord.y * texH - static_cast<float>(sy));
        const SDL_FRect d{va.position.x, va.position.y, vb.position.x - va.position.x,
                          vb.position.y - va.position.y};
        const float outW = static_cast<float>(surface_->w), outH = static_cast<float>(surface_->h);
        // Written as a negated list of what must hold, so a NaN coordinate is turned down too. A
        // rectangle refused here is not lost: its two triangles join the run for SDL.
        if (!(d.w > 0 && d.h > 0 && d.x < outW && d.y < outH && d.x + d.w > 0 && d.y + d.h > 0))
            return false;
        // The casts of the position lose nothing: DrawTriangles has rounded it already, as
        // software_ is true whenever there is a surface.
        blit = {&pixels,
                sx,
                sy,
                sw,
                sh,
                static_cast<int>(d.x),
                static_cast<int>(d.y),
                static_cast<int>(d.w),
                static_cast<int>(d.h),
                col.r,
                col.g,
                col.b,
                col.a,
                texture.IsOneColour()};
        return CanBlendRect(blit, math);
    };
    // The triangle waiting for a partner; -1 in the first place means none is waiting.
    int prev[3] = {-1, -1, -1};
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int k[3] = {indices[i], indices[i + 1], indices[i + 2]};
        if (prev[0] == -1) {
            std::copy(k, k + 3, prev);
            continue;
        }
        int shared = 0;
        // Counts by index, not by position: 0,1,2 and 0,2,3 share 0 and 2 and may form a quad,
        // while triangles that merely touch with vertices of their own share none.
        for (int p : prev) shared += (p == k[0] || p == k[1] || p == k[2]) ? 1 : 0;
        bool quad = shared == 2;
        int a = -1, b = -1;
        if (quad) {
            const SDL_FPoint p0 = xy(k[0]), p1 = xy(k[1]), p2 = xy(k[2]);
            // Finds a, the top-left corner, and below it b, the bottom-right one. For corners 0
            // (0,0), 1 (10,0), 2 (10,10), 3 (0,10) drawn as 0,1,2 and 0,2,3, a is 0 and b is 2; c
            // and c2 are then 3 and 1.
            if (p0.x <= p1.x && p0.y <= p1.y)
                a = (p0.x <= p2.x && p0.y <= p2.y) ? k[0] : k[2];
            else
                a = (p1.x <= p2.x && p1.y <= p2.y) ? k[1] : k[2];
            if (p0.x >= p1.x && p0.y >= p1.y)
                b = (p0.x >= p2.x && p0.y >= p2.y) ? k[0] : k[2];
            else
                b = (p1.x >= p2.x && p1.y >= p2.y) ? k[1] : k[2];
            const int c = (k[0] != a && k[0] != b) ? k[0] : (k[1] != a && k[1] != b) ? k[1] : k[2];
            const int c2 = (prev[0] != a && prev[0] != b)   ? prev[0]
                           : (prev[1] != a && prev[1] != b) ? prev[1]
                                                            : prev[2];
            const SDL_FPoint pa = xy(a), pb = xy(b);
            for (int corner : {c, c2}) {
                const SDL_FPoint pc = xy(corner);
                // Each remaining corner must take one coordinate from a and the other from b. A
                // turned or skewed quad fails here.
                if (!((pa.x == pc.x && pb.y == pc.y) || (pa.y == pc.y && pb.x == pc.x)))
                    quad = false;
            }
            auto colour = [&](int v) {
                std::uint32_t c32;
                // Copies the four colour bytes into one number, so that a colour is compared in a
                // single step.
                std::memcpy(&c32, &sdlVertices_[static_cast<std::size_t>(v)].color, 4);
                return c32;
            };
            const std::uint32_t c0 = colour(a);
            // A copy has one tint for the whole rectangle, so corners of different colours leave
            // the pair to SDL.
            if (colour(b) != c0 || colour(c) != c0 || colour(c2) != c0) quad = false;
        }
        if (quad) {
            RectBlit blit{};
            if (asBlit(a, b, k[0], blit)) {
                // Earlier triangles must lie under this rectangle, so they are handed to SDL
                // before it is blended.
                flushRun();
                // SDL may queue draw calls. This makes it carry them out now; otherwise they could
                // land on top of pixels that BlendRect writes directly.
                SDL_RenderFlush(renderer_);
                ++ownBlitCount_;
                BlendRect({static_cast<std::uint32_t*>(surface_->pixels), surface_->pitch,
                           surface_->w, surface_->h},
                          blit, math, covers_, &stretched);
            } else {
                // Both triangles go in together and in their order, so SDL meets the same pair.
                run.insert(run.end(), prev, prev + 3);
                run.insert(run.end(), k, k + 3);
            }
            // Both triangles are used up, whichever way they were drawn; the next one starts a new
            // pair.
            prev[0] = -1;
        } else {
            // Only the waiting triangle is given up. The current one waits in its place, since it
            // may still form a rectangle with the next.
            run.insert(run.end(), prev, prev + 3);
            std::copy(k, k + 3, prev);
        }
    }
    // An odd triangle at the end has no partner and goes to SDL alone, after everything before it.
    if (prev[0] != -1) run.insert(run.end(), prev, prev + 3);
    flushRun();
}

void SdlRenderBackend::Present() {
    // A target left set would keep the renderer pointed away from the screen, and OutputWidth and
    // OutputHeight would go on giving the target's size.
    if (currentTarget_) SetTarget(nullptr);
    SDL_RenderPresent(renderer_);
    SaveTexts();
}

// --- Targets and read-back ---

std::unique_ptr<RenderTarget> SdlRenderBackend::CreateTarget(int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("render target size must be positive");
    auto slot = NewSlot(width, height, true);
    // Unlike a picture, which can be skipped, a target that could not be made leaves the caller
    // nothing to draw into, so this throws.
    if (!slot->texture) throw std::runtime_error(std::string("render target: ") + SDL_GetError());
    return std::make_unique<SdlTarget>(std::move(slot));
}

// Null goes back to the screen. A target is refused when it is of another type, belongs to another
// back-end or has lost its texture.
void SdlRenderBackend::SetTarget(RenderTarget* target) {
    SDL_Texture* texture = nullptr;
    if (target) {
        auto* own = dynamic_cast<SdlTarget*>(target);
        if (!own || own->GetSlot().owner != id_ || !own->GetSlot().texture)
            throw std::invalid_argument("render target made by another back-end");
        texture = own->GetSlot().texture;
    }
    if (SDL_SetRenderTarget(renderer_, texture) != 0)
        throw std::runtime_error(std::string("SDL_SetRenderTarget: ") + SDL_GetError());
    // Set only after SDL has accepted the change, so the two agree even after a throw. The pointer
    // is not owned: the target must live for as long as it is current.
    currentTarget_ = target;
}

// Reads the current target, or the screen when none is set, converted to PixelBuffer's byte order.
// An output without a size gives an empty buffer; a failed read throws.
PixelBuffer SdlRenderBackend::ReadPixels() {
    PixelBuffer out(OutputWidth(), OutputHeight());
    if (out.width <= 0 || out.height <= 0) return {};
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                             out.width * 4) != 0)
        throw std::runtime_error(std::string("SDL_RenderReadPixels: ") + SDL_GetError());
    return out;
}

// Reports failure by the log and false. The temporary file means that a failed write leaves an
// earlier picture at that path as it was.
bool SdlRenderBackend::SavePng(const PixelBuffer& pixels, const std::string& path) {
    if (!Consistent(pixels)) {
        LogError("PNG not written, the picture is empty or inconsistent: " + path);
        return false;
    }
    std::string file;
    try {
        file = EncodePng(pixels);
    } catch (const PngError& e) {
        LogError("PNG not written to " + path + ": " + e.what());
        return false;
    }
    // A picture, not progress: written beside and renamed over, without a flush to disk.
    const std::string temp = path + ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    bool ok = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // Closing writes out what is still buffered, so a full disk may show only here. The file is
    // closed even after a short write, and a failure of either kind counts.
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) {
        LogError("PNG not written to " + path + ": " + std::strerror(errno));
        // Without an open file there is nothing of this call's to remove.
        if (out) RemoveFile(temp);
        return false;
    }
    if (!RenameFile(temp, path)) {
        LogError("PNG not moved into place: " + path);
        RemoveFile(temp);
        return false;
    }
    return true;
}

// A file that cannot be read and one that cannot be decoded both end in a log line and no picture.
// Only PngError is caught; any other exception reaches the caller.
std::optional<PixelBuffer> SdlRenderBackend::LoadPng(const std::string& path) {
    const auto file = ReadFile(path, 256u << 20);
    if (!file) {
        LogError("picture not read from " + path + ": the file is missing or unreadable");
        return std::nullopt;
    }
    try {
        return DecodePng(*file);
    } catch (const PngError& e) {
        LogError("picture not read from " + path + ": " + e.what());
        return std::nullopt;
    }
}

}  // namespace engine::sdl
