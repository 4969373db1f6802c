// The sprite cache file: a magic line, the build's hash, then one entry per picture (recipe,
// size, checksum of its RGBA rows, the size of what follows, then the RGBA rows, or for a
// picture of two colours, one where it shows and one where it is clear, those and its alpha
// alone). Numbers are little-endian, whatever
// the machine.
#include "SpriteCache.h"

#include "Files.h"
#include "Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

namespace engine {

namespace {

constexpr std::string_view kMagic = "vexalon sprites 2\n";
// The first line of any version of the file.
constexpr std::string_view kKind = "vexalon sprites ";
// A recipe is a line of text; anything longer is damage, not a recipe.
constexpr std::uint32_t kMaxRecipe = 4096;
constexpr std::uint32_t kMaxSide = 4096;

template <class Unsigned>
void Put(std::string& out, Unsigned v) {
    for (std::size_t i = 0; i < sizeof v; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Running sums over 8-byte words in four lanes, and sums of those (Fletcher's idea): a
// changed, lost or swapped word changes it. It runs over every picture read, so it works on
// two words at a time where the compiler has vectors (GCC and clang both do).
using Lanes = std::uint64_t __attribute__((vector_size(16)));

std::uint64_t Checksum(const std::uint8_t* p, std::size_t n) {
    Lanes a0 = {0x9e3779b97f4a7c15ull, 1}, a1 = {2, 3}, b0 = {n, 0}, b1 = {0, 0};
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        Lanes w0, w1;
        std::memcpy(&w0, p + i, 16);
        std::memcpy(&w1, p + i + 16, 16);
        a0 += w0;
        a1 += w1;
        b0 += a0;
        b1 += a1;
    }
    for (; i < n; ++i) {
        a0[0] += p[i];
        b0[0] += a0[0];
    }
    std::uint64_t h = 0;
    for (std::uint64_t v : {a0[0], a0[1], a1[0], a1[1], b0[0], b0[1], b1[0], b1[1]})
        h = (h ^ v) * 0xc4ceb9fe1a85ec53ull;
    return h;
}

// Most pictures are white shaded by their alpha alone, and their clear pixels are all of one
// colour too (white, or nothing): such a picture is kept as its two colours and the alpha
// plane, a quarter of the bytes.
struct Shades {
    bool two = false;                    // every pixel is one of the two colours
    std::uint32_t shown = 0, clear = 0;  // a pixel's bytes as a native word, alpha clear
};

// The colour bytes of a pixel read as a native word, whatever the machine's byte order.
std::uint32_t NativeMask(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint8_t bytes[4] = {r, g, b, a};
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// `oneColour`: known to be of one colour (Texture::IsOneColour), which needs no look.
Shades ShadesOf(const PixelBuffer& pixels, bool oneColour = false) {
    const PixelBytes& p = pixels.rgba;
    const std::size_t n = p.size() / 4;
    if (n == 0) return {};
    const std::uint32_t colour = NativeMask(255, 255, 255, 0), alpha = ~colour;
    if (oneColour) {
        Shades s;
        s.two = true;
        std::memcpy(&s.shown, p.data(), 4);
        s.shown &= colour;
        s.clear = s.shown;
        return s;
    }
    auto at = [&p](std::size_t i) {
        std::uint32_t word;
        std::memcpy(&word, &p[i * 4], 4);
        return word;
    };
    // The first shown and the first clear pixel name the two colours (natively here).
    std::uint32_t shown = 0, clear = 0;
    bool anyShown = false, anyClear = false;
    for (std::size_t i = 0; i < n && !(anyShown && anyClear); ++i) {
        const std::uint32_t w = at(i);
        if (w & alpha) {
            if (!anyShown) shown = w & colour, anyShown = true;
        } else if (!anyClear) {
            clear = w & colour, anyClear = true;
        }
    }
    // A picture shaded in grey tells itself apart within its first rows.
    std::uint32_t differs = 0;
    for (std::size_t from = 0; from < n && !differs; from += 256)
        for (std::size_t i = from, end = std::min(n, from + 256); i < end; ++i) {
            const std::uint32_t w = at(i);
            differs |= (w & colour) ^ ((w & alpha) ? shown : clear);
        }
    if (differs) return {};
    Shades s;
    s.two = true;
    s.shown = shown;
    s.clear = clear;
    return s;
}

// The bytes after an entry's header: all four channels, or the two colours and the alpha.
std::size_t AllChannels(std::size_t pixels) { return pixels * 4; }
std::size_t TwoShades(std::size_t pixels) { return 8 + pixels; }

std::size_t EncodedSize(const std::string& recipe, const PixelBuffer& pixels,
                        const Shades& shades) {
    const std::size_t n = pixels.rgba.size() / 4;
    return 4 + recipe.size() + 20 + (shades.two ? TwoShades(n) : AllChannels(n));
}

// `shades`: ShadesOf(pixels), worked out already.
void Encode(std::string& out, const std::string& recipe, const PixelBuffer& pixels,
            const Shades& shades) {
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(recipe.size()));
    out += recipe;
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(pixels.width));
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(pixels.height));
    Put<std::uint64_t>(out, Checksum(pixels.rgba.data(), pixels.rgba.size()));
    const std::size_t n = pixels.rgba.size() / 4;
    if (!shades.two) {
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(AllChannels(n)));
        out.append(reinterpret_cast<const char*>(pixels.rgba.data()), pixels.rgba.size());
        return;
    }
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(TwoShades(n)));
    const std::size_t at = out.size();
    out.resize(at + TwoShades(n));
    char* to = out.data() + at;
    std::memcpy(to, &shades.shown, 4);
    std::memcpy(to + 4, &shades.clear, 4);
    const std::uint8_t* from = pixels.rgba.data();
    for (std::size_t i = 0; i < n; ++i) to[8 + i] = static_cast<char>(from[i * 4 + 3]);
}

}  // namespace

SpriteCache::SpriteCache(std::string path, std::string codeHash, std::string shipped)
    : path_(std::move(path)), codeHash_(std::move(codeHash)) {
    if (!Enabled()) return;
    readFrom_ = path_;
    if (!FileExists(readFrom_) && !shipped.empty() && FileExists(shipped)) readFrom_ = shipped;
    Load();
}

SpriteCache::~SpriteCache() {
    if (fd_ >= 0) ::close(fd_);
}

bool SpriteCache::ReadAt(std::size_t offset, void* into, std::size_t size) const {
    if (fd_ < 0 || offset > fileSize_ || fileSize_ - offset < size) return false;
    auto* to = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, to + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // A file that shrank since it was opened is as short as what arrived.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

std::uint64_t Little(const unsigned char* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{p[i]} << (8 * i);
    return v;
}

}  // namespace

void SpriteCache::Load() {
    // Missing is the first start (or a deleted cache): nothing to say.
    if (!FileExists(readFrom_)) return;
    fd_ = ::open(readFrom_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::size_t>(st.st_size) > kMaxBytes) {
        LogWarning("sprite cache: " + readFrom_ + " is unreadable or too large; drawing afresh");
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    fileSize_ = static_cast<std::size_t>(st.st_size);
    auto drop = [this] {
        ::close(fd_);
        fd_ = -1;
        fileSize_ = 0;
    };
    std::string head(kMagic.size() + 4, '\0');
    std::string hash;
    std::uint32_t hashLength = 0;
    bool ours = ReadAt(0, head.data(), head.size()) && head.compare(0, kMagic.size(), kMagic) == 0;
    if (ours) {
        hashLength = static_cast<std::uint32_t>(
            Little(reinterpret_cast<const unsigned char*>(head.data()) + kMagic.size(), 4));
        ours = hashLength <= kMaxRecipe;
    }
    if (ours) {
        hash.resize(hashLength);
        ours = ReadAt(head.size(), hash.data(), hashLength);
    }
    if (!ours) {
        // An older file of ours is another build's; anything else is worth a word.
        if (head.compare(0, kKind.size(), kKind) == 0)
            Log("sprite cache: " + readFrom_ + " holds another build's pictures; drawing afresh");
        else
            LogWarning("sprite cache: " + readFrom_ + " is not a sprite cache; drawing afresh");
        return drop();
    }
    // Another build's pictures may differ in any pixel: none of them is used.
    if (hash != codeHash_) {
        Log("sprite cache: " + readFrom_ + " holds another build's pictures; drawing afresh");
        return drop();
    }
    std::size_t pos = head.size() + hashLength;
    unsigned char sizes[20];
    while (pos < fileSize_) {
        const std::size_t record = pos;
        unsigned char lengthBytes[4];
        std::uint32_t length = 0, width = 0, height = 0;
        std::string recipe;
        Stored s;
        bool ok = ReadAt(pos, lengthBytes, 4);
        if (ok) {
            length = static_cast<std::uint32_t>(Little(lengthBytes, 4));
            ok = length <= kMaxRecipe;
        }
        if (ok) {
            recipe.resize(length);
            ok = ReadAt(pos + 4, recipe.data(), length) && ReadAt(pos + 4 + length, sizes, 20);
        }
        if (ok) {
            width = static_cast<std::uint32_t>(Little(sizes, 4));
            height = static_cast<std::uint32_t>(Little(sizes + 4, 4));
            s.checksum = Little(sizes + 8, 8);
            const std::size_t stored = Little(sizes + 16, 4), n = std::size_t{width} * height;
            s.twoShades = stored == TwoShades(n);
            s.offset = pos + 4 + length + 20;
            s.stored = stored;
            ok = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
                 (stored == AllChannels(n) || s.twoShades) && s.offset <= fileSize_ &&
                 fileSize_ - s.offset >= stored;
        }
        if (!ok) {
            LogWarning("sprite cache: " + readFrom_ + " is cut short or damaged at byte " +
                       std::to_string(record) + "; the pictures after it are drawn again");
            unsaved_ = true;
            break;
        }
        s.record = record;
        s.width = static_cast<int>(width);
        s.height = static_cast<int>(height);
        pos = s.offset + s.stored;
        s.recordSize = pos - record;
        stored_.insert_or_assign(std::move(recipe), s);
    }
}

PixelBuffer SpriteCache::Fetch(const std::string& recipe, const std::function<PixelBuffer()>& draw,
                               bool& drawn) {
    drawn = false;
    if (auto it = stored_.find(recipe); it != stored_.end()) {
        Stored& s = it->second;
        // Read straight into the picture: no copy of the file is kept, and a picture not read
        // whole is dropped unread.
        PixelBuffer pixels = PixelBuffer::ToBeWritten(s.width, s.height);
        bool read;
        if (s.twoShades) {
            // Read into the end of the rows and spread forward: each pixel is written before
            // the alpha bytes it would cover are needed.
            const std::size_t n = pixels.rgba.size() / 4;
            std::uint8_t* p = pixels.rgba.data();
            std::uint8_t* stored = p + pixels.rgba.size() - TwoShades(n);
            read = ReadAt(s.offset, stored, TwoShades(n));
            if (read) {
                // Native words: the colour bytes as stored, the alpha in the fourth byte.
                const std::uint32_t colour = NativeMask(255, 255, 255, 0);
                std::uint32_t shown, clear;
                std::memcpy(&shown, stored, 4);
                std::memcpy(&clear, stored + 4, 4);
                shown &= colour, clear &= colour;
                const int alphaShift = NativeMask(0, 0, 0, 1) == 1u ? 0 : 24;
                const std::uint8_t* alpha = stored + 8;
                if (shown == clear) {
                    for (std::size_t i = 0; i < n; ++i) {
                        const std::uint32_t v = shown | std::uint32_t{alpha[i]} << alphaShift;
                        std::memcpy(p + i * 4, &v, 4);
                    }
                } else {
                    for (std::size_t i = 0; i < n; ++i) {
                        const std::uint32_t a = alpha[i];
                        const std::uint32_t v = a ? shown | a << alphaShift : clear;
                        std::memcpy(p + i * 4, &v, 4);
                    }
                }
            }
        } else {
            read = ReadAt(s.offset, pixels.rgba.data(), pixels.rgba.size());
        }
        if (read && (s.checked || Checksum(pixels.rgba.data(), pixels.rgba.size()) == s.checksum)) {
            s.checked = true;
            ++hits_;
            return pixels;
        }
        LogWarning("sprite cache: the picture '" + recipe + "' in " + readFrom_ +
                   " is damaged; drawing it again");
        stored_.erase(it);
        unsaved_ = true;
    }
    PixelBuffer pixels = draw();
    if (Enabled() && freshRecipes_.insert(recipe).second) {
        drawn = true;
        ++drawn_;
        unsaved_ = true;
    }
    return pixels;
}

PixelBuffer SpriteCache::Get(const std::string& recipe, const std::function<PixelBuffer()>& draw) {
    bool drawn = false;
    PixelBuffer pixels = Fetch(recipe, draw, drawn);
    if (drawn) Encode(fresh_, recipe, pixels, ShadesOf(pixels));
    return pixels;
}

std::shared_ptr<Texture> SpriteCache::Lazy(const std::shared_ptr<SpriteCache>& cache,
                                           std::string recipe, int width, int height,
                                           std::function<PixelBuffer()> draw, std::string name) {
    if (!cache || !cache->Enabled())
        return std::make_shared<Texture>(width, height, std::move(draw), std::move(name));
    // The maker holds the cache until it has run; the texture it fills is known to it by a
    // weak pointer, set once the texture exists.
    auto self = std::make_shared<std::weak_ptr<const Texture>>();
    auto texture = std::make_shared<Texture>(
        width, height,
        [cache, self, recipe = std::move(recipe), draw = std::move(draw)] {
            bool drawn = false;
            PixelBuffer pixels = cache->Fetch(recipe, draw, drawn);
            if (drawn) cache->drawnLazy_.emplace_back(recipe, *self);
            return pixels;
        },
        std::move(name));
    *self = texture;
    return texture;
}

void SpriteCache::Save(FileWriter& files) {
    if (!Enabled() || !unsaved_) return;
    // Drawn lazily and still there, with the pixels they were drawn with (a picture refused
    // for its size never got them).
    std::vector<std::pair<const std::string*, std::shared_ptr<const Texture>>> lazy;
    for (const auto& [recipe, weak] : drawnLazy_)
        if (auto texture = weak.lock(); texture && texture->IsMade() && texture->Version() == 0)
            lazy.emplace_back(&recipe, std::move(texture));
    std::size_t size = kMagic.size() + sizeof(std::uint32_t) + codeHash_.size() + fresh_.size();
    for (const auto& [recipe, s] : stored_) size += s.recordSize;
    std::vector<Shades> shades;
    for (const auto& [recipe, texture] : lazy) {
        // The renderer has asked whether it is of one colour already.
        shades.push_back(ShadesOf(texture->Pixels(), texture->IsOneColour()));
        size += EncodedSize(*recipe, texture->Pixels(), shades.back());
    }
    std::string out;
    out.reserve(size);  // one block: the file is megabytes, and growing it would hold two
    out += kMagic;
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(codeHash_.size()));
    out += codeHash_;
    // Pictures read and not drawn again stay: a later start may need them before this one did.
    for (const auto& [recipe, s] : stored_) {
        const std::size_t at = out.size();
        out.resize(at + s.recordSize);
        // The file shrank under us: what it lost is drawn again by a later start.
        if (!ReadAt(s.record, out.data() + at, s.recordSize)) out.resize(at);
    }
    out += fresh_;
    for (std::size_t i = 0; i < lazy.size(); ++i)
        Encode(out, *lazy[i].first, lazy[i].second->Pixels(), shades[i]);
    files.Write(path_, std::move(out));
    unsaved_ = false;
}

std::shared_ptr<Sprite> LazySprite(const std::shared_ptr<SpriteCache>& cache,
                                   const std::string& name, const std::string& numbers, int width,
                                   int height, std::function<PixelBuffer()> draw) {
    return Sprite::FromTexture(
        SpriteCache::Lazy(cache, name + " " + numbers, width, height, std::move(draw), name), name);
}

}  // namespace engine
