// Text through SDL_ttf: fonts opened when a text first needs them, pictures and widths kept
// between starts in the text cache, widths measured once per text and size.
#include "SdlRenderBackend.h"

#include "engine/Files.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "ArtCodeHash.h"

namespace engine::sdl {

namespace {

constexpr int kMaxOpenFonts = 12;
// Widths measured this run; a long game shows many numbers, so the table starts over when full.
constexpr std::size_t kMaxWidths = 4096;

// One line looks the same whatever the alignment, so its recipe names none.
TextAlign Effective(const std::string& text, TextAlign align) {
    return text.find('\n') == std::string::npos ? TextAlign::Center : align;
}

std::string Recipe(char what, const std::string& text, int pixelSize, bool bold, TextAlign align) {
    std::string r;
    r.reserve(text.size() + 16);
    r += what;
    r += std::to_string(pixelSize);
    r += bold ? 'b' : 'r';
    r += align == TextAlign::Left ? 'l' : align == TextAlign::Right ? 'r' : 'c';
    r += ' ';
    r += text;
    return r;
}

// SDL_ttf's blended ARGB8888 pixels in PixelBuffer's RGBA byte order, a word at a time.
PixelBuffer FromTextSurface(SDL_Surface* surface) {
    PixelBuffer out;
    SDL_Surface* argb = surface;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(surface) ||
        SDL_BYTEORDER == SDL_BIG_ENDIAN)
        argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!argb) return out;
    out = PixelBuffer(argb->w, argb->h);
    const std::size_t row = static_cast<std::size_t>(argb->w) * 4;
    for (int y = 0; y < argb->h; ++y) {
        const auto* in = static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch;
        std::uint8_t* o = out.At(0, y);
        if (argb != surface) {
            std::memcpy(o, in, row);
            continue;
        }
        // ARGB as a number is B, G, R, A in a little-endian memory: red and blue swap.
        for (std::size_t i = 0; i < row; i += 4) {
            std::uint32_t v;
            std::memcpy(&v, in + i, 4);
            v = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
            std::memcpy(o + i, &v, 4);
        }
    }
    if (argb != surface) SDL_FreeSurface(argb);
    return out;
}

}  // namespace

void SdlRenderBackend::KeepTexts(const std::string& path, FileWriter& files,
                                 const std::string& shipped) {
    // Pictures depend on the font files, on SDL_ttf and the FreeType and HarfBuzz under it,
    // and on our own code that turns their surfaces into pixels.
    const SDL_version* ttf = TTF_Linked_Version();
    int ft[3] = {}, hb[3] = {};
    TTF_GetFreeTypeVersion(&ft[0], &ft[1], &ft[2]);
    TTF_GetHarfBuzzVersion(&hb[0], &hb[1], &hb[2]);
    std::string key = "ttf " + std::to_string(ttf->major) + "." + std::to_string(ttf->minor) + "." +
                      std::to_string(ttf->patch);
    for (const int* v : {ft, hb})
        key += " " + std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
    for (const std::string& font : fontData_) key += " " + std::to_string(HashBytes(font));
    key += std::string(" code ") + kArtCodeHash;
    texts_ = std::make_unique<TextCache>(path, std::move(key), shipped);
    textFiles_ = &files;
}

void SdlRenderBackend::SaveTexts() {
    if (!textFiles_) return;
    texts_->Save(*textFiles_);
    textFiles_ = nullptr;
}

_TTF_Font* SdlRenderBackend::FontFor(int pixelSize, bool bold) {
    ++fontClock_;
    for (Font& f : fonts_)
        if (f.pixelSize == pixelSize && f.bold == bold) {
            f.lastUse = fontClock_;
            return f.font;
        }
    if (static_cast<int>(fonts_.size()) >= kMaxOpenFonts) {
        auto oldest =
            std::min_element(fonts_.begin(), fonts_.end(),
                             [](const Font& a, const Font& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        fonts_.erase(oldest);
    }
    const std::string& data = fontData_[bold ? 1 : 0];
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
        ReportError(std::string("font could not be opened: ") + TTF_GetError());
        return nullptr;
    }
    ++fontsOpened_;
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_.push_back({pixelSize, bold, font, fontClock_});
    return font;
}

std::optional<PixelBuffer> SdlRenderBackend::MakeText(const std::string& text, int pixelSize,
                                                      bool bold, TextAlign align) {
    TTF_Font* font = FontFor(pixelSize, bold);
    if (!font) return std::nullopt;
    TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
    // A wrap length of 0 breaks lines at '\n' only.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface) return PixelBuffer{};  // nothing drawable, e.g. only line breaks
    PixelBuffer out = FromTextSurface(surface);
    SDL_FreeSurface(surface);
    return out;
}

PixelBuffer SdlRenderBackend::RenderText(const std::string& text, int pixelSize, bool bold,
                                         TextAlign align) {
    if (text.empty() || pixelSize <= 0) return {};
    align = Effective(text, align);
    if (!texts_) return MakeText(text, pixelSize, bold, align).value_or(PixelBuffer{});
    const std::string recipe = Recipe('p', text, pixelSize, bold, align);
    if (std::optional<PixelBuffer> kept = texts_->Picture(recipe)) return std::move(*kept);
    std::optional<PixelBuffer> made = MakeText(text, pixelSize, bold, align);
    if (!made) return {};
    texts_->KeepPicture(recipe, *made);
    return std::move(*made);
}

std::optional<std::pair<int, int>> SdlRenderBackend::KnownTextSize(const std::string& text,
                                                                   int pixelSize, bool bold,
                                                                   TextAlign align) {
    if (text.empty() || pixelSize <= 0) return std::nullopt;
    if (texts_)
        if (auto kept =
                texts_->PictureSize(Recipe('p', text, pixelSize, bold, Effective(text, align))))
            return kept;
    // One line is drawn on a picture as wide as SDL_ttf sizes it and at least a line high, so
    // measuring it (no glyph is drawn) gives its size; lines are only known once drawn.
    if (text.find_first_of("\n\r") != std::string::npos) return std::nullopt;
    // The measure is kept as two numbers, so a later start opens no font for it either.
    const std::string across = Recipe('x', text, pixelSize, bold, TextAlign::Center);
    const std::string down = Recipe('y', text, pixelSize, bold, TextAlign::Center);
    if (texts_)
        if (auto w = texts_->Width(across))
            if (auto h = texts_->Width(down)) return std::pair{*w, *h};
    TTF_Font* font = FontFor(pixelSize, bold);
    int width = 0, height = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0 || width <= 0)
        return std::nullopt;
    height = std::max(height, TTF_FontLineSkip(font));
    if (texts_) {
        texts_->KeepWidth(across, width);
        texts_->KeepWidth(down, height);
    }
    return std::pair{width, height};
}

std::optional<int> SdlRenderBackend::MeasureText(const std::string& text, int pixelSize,
                                                 bool bold) {
    // Lines are measured as drawn; one line as SDL_ttf sizes the picture it draws.
    if (text.find('\n') != std::string::npos) {
        const int width = RenderText(text, pixelSize, bold, TextAlign::Center).width;
        if (width == 0 && !FontFor(pixelSize, bold)) return std::nullopt;
        return width;
    }
    TTF_Font* font = FontFor(pixelSize, bold);
    int width = 0, height = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) return std::nullopt;
    return width;
}

int SdlRenderBackend::TextWidth(const std::string& text, int pixelSize, bool bold) {
    if (text.empty() || pixelSize <= 0) return 0;
    const std::string recipe = Recipe('w', text, pixelSize, bold, TextAlign::Center);
    if (auto it = widths_.find(recipe); it != widths_.end()) return it->second;
    std::optional<int> width = texts_ ? texts_->Width(recipe) : std::nullopt;
    if (!width) {
        width = MeasureText(text, pixelSize, bold);
        if (!width) return 0;
        if (texts_) texts_->KeepWidth(recipe, *width);
    }
    if (widths_.size() >= kMaxWidths) widths_.clear();
    widths_.emplace(recipe, *width);
    return *width;
}

}  // namespace engine::sdl
