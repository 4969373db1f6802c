// Pictures the engine draws: CPU pixel buffers (made by our own code or read back from the
// screen), textures that a back-end uploads lazily, sprites cut from them and materials.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

#include "Math.h"

namespace engine {

// Leaves the bytes a vector grows by unset (resize, or a size alone), so a picture about to be
// written whole is not cleared first; a value given is still written.
template <class T>
struct UnsetOnGrowth : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetOnGrowth<U>;
    };
    UnsetOnGrowth() = default;
    template <class U>
    UnsetOnGrowth(const UnsetOnGrowth<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelBytes = std::vector<std::uint8_t, UnsetOnGrowth<std::uint8_t>>;

// RGBA, 8 bits a channel, rows top to bottom, straight (not premultiplied) alpha.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    PixelBytes rgba;

    PixelBuffer() = default;
    // Clear (all bytes zero).
    PixelBuffer(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    // Its bytes unset: for a picture its maker writes whole before anything reads it.
    static PixelBuffer ToBeWritten(int w, int h) {
        PixelBuffer p;
        p.width = w;
        p.height = h;
        p.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        return p;
    }
    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// A texture: its pixels, plus whatever the back-end keeps for it. `version` tells the back-end
// that the pixels changed and must be uploaded again.
class Texture {
public:
    using Maker = std::function<PixelBuffer()>;

    explicit Texture(PixelBuffer pixels, std::string name = {})
        : width_(pixels.width), height_(pixels.height), pixels_(std::move(pixels)),
          name_(std::move(name)) {}
    // A picture made the first time its pixels are needed (drawn or read), so that one never
    // shown costs nothing; its size is known before, for layout. Throws there when the
    // picture made is not of that size.
    Texture(int width, int height, Maker make, std::string name = {})
        : width_(width), height_(height), make_(std::move(make)), name_(std::move(name)) {
        if (!make_) throw std::invalid_argument("texture '" + name_ + "': nothing makes it");
    }
    virtual ~Texture() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const PixelBuffer& Pixels() const {
        if (make_) Make();
        return pixels_;
    }
    // False while the pixels are still to be made.
    bool IsMade() const { return !make_; }
    void SetPixels(PixelBuffer pixels) {
        make_ = nullptr;
        width_ = pixels.width;
        height_ = pixels.height;
        pixels_ = std::move(pixels);
        ++version_;
    }
    std::uint64_t Version() const { return version_; }
    const std::string& Name() const { return name_; }
    // Every pixel fully opaque (an empty picture is not): what it covers cannot show through.
    bool IsOpaque() const { return Traits().opaque; }
    // Every pixel of one colour, clear ones too, only its alpha varying (a text, a glow): a
    // sample between pixels differs from them in alpha alone.
    bool IsOneColour() const { return Traits().oneColour; }

    // Back-end data, owned by the back-end through a deleter.
    std::shared_ptr<void> backendData;
    std::uint64_t backendVersion = ~0ull;

private:
    void Make() const {
        PixelBuffer made = make_();
        if (made.width != width_ || made.height != height_ ||
            made.rgba.size() != static_cast<std::size_t>(width_) * height_ * 4)
            throw std::logic_error("texture '" + name_ + "': made " +
                                   std::to_string(made.width) + "x" +
                                   std::to_string(made.height) + ", not " +
                                   std::to_string(width_) + "x" + std::to_string(height_));
        pixels_ = std::move(made);
        make_ = nullptr;
    }

    int width_, height_;
    mutable Maker make_;
    mutable PixelBuffer pixels_;
    std::string name_;
    struct PixelTraits {
        bool opaque = false, oneColour = false;
    };
    // Looked up once per version.
    const PixelTraits& Traits() const {
        if (traitsVersion_ != version_) {
            traitsVersion_ = version_;
            traits_ = TraitsOf(Pixels().rgba);
        }
        return traits_;
    }
    // Two pixels a word, a run of them between looks at whether the answer is known yet.
    static PixelTraits TraitsOf(const PixelBytes& p) {
        const std::size_t n = p.size() / 4;
        if (n == 0) return {};
        const std::uint8_t alphaBytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
        std::uint64_t alpha, first;
        std::memcpy(&alpha, alphaBytes, 8);
        std::memcpy(&first, p.data(), 4);
        std::memcpy(reinterpret_cast<std::uint8_t*>(&first) + 4, p.data(), 4);
        const std::uint64_t colour = ~alpha, firstColour = first & colour;
        const std::uint8_t* bytes = p.data();
        bool opaque = true, oneColour = true;
        std::size_t i = 0;
        while (i + 2 <= n && (opaque || oneColour)) {
            const std::size_t end = i + std::min<std::size_t>((n - i) & ~std::size_t{1}, 512);
            std::uint64_t all = alpha, differ = 0;
            for (; i < end; i += 2) {
                std::uint64_t w;
                std::memcpy(&w, bytes + i * 4, 8);
                all &= w;
                differ |= (w & colour) ^ firstColour;
            }
            opaque = opaque && (all & alpha) == alpha;
            oneColour = oneColour && differ == 0;
        }
        if (i < n) {  // the odd last pixel
            opaque = opaque && bytes[i * 4 + 3] == 255;
            oneColour = oneColour && std::memcmp(bytes + i * 4, bytes, 3) == 0;
        }
        return {opaque, oneColour};
    }

    std::uint64_t version_ = 0;
    mutable std::uint64_t traitsVersion_ = ~0ull;
    mutable PixelTraits traits_;
};

struct UvRect {
    float x = 0, y = 0, w = 1, h = 1;
};

// A picture cut from a texture; `border` (left, bottom, right, top, in texture pixels) marks
// the part that stays unstretched when the sprite is drawn sliced.
struct Sprite {
    std::shared_ptr<Texture> texture;
    UvRect uv;
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    std::string name;

    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture,
                                               std::string name = {}) {
        auto s = std::make_shared<Sprite>();
        s->texture = std::move(texture);
        s->name = std::move(name);
        return s;
    }
};

// A material with named matrix properties; the renderer knows "_Rotation", which turns the
// image's texture coordinates.
class Material {
public:
    void SetMatrix(const std::string& name, const Mat4& m) { matrices_[name] = m; }
    const Mat4* GetMatrix(const std::string& name) const {
        auto it = matrices_.find(name);
        return it == matrices_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, Mat4> matrices_;
};

}  // namespace engine
