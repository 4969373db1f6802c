// The sprite cache file: a magic line, the build's hash, then one entry per picture (recipe,
// size, checksum, RGBA rows). Numbers are little-endian, whatever the machine.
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

constexpr std::string_view kMagic = "vexalon sprites 1\n";
// A recipe is a line of text; anything longer is damage, not a recipe.
constexpr std::uint32_t kMaxRecipe = 4096;
constexpr std::uint32_t kMaxSide = 4096;

template <class Unsigned>
void Put(std::string& out, Unsigned v) {
    for (std::size_t i = 0; i < sizeof v; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Reads within the file; every read checks that the bytes are there.
struct Reader {
    std::string_view data;
    std::size_t pos;
    bool Has(std::size_t n) const { return pos <= data.size() && data.size() - pos >= n; }
    template <class Unsigned>
    bool Number(Unsigned& v) {
        if (!Has(sizeof v)) return false;
        v = 0;
        for (std::size_t i = 0; i < sizeof v; ++i)
            v |= static_cast<Unsigned>(static_cast<unsigned char>(data[pos + i])) << (8 * i);
        pos += sizeof v;
        return true;
    }
    bool Text(std::uint32_t length, std::string& out) {
        if (!Has(length)) return false;
        out.assign(data.substr(pos, length));
        pos += length;
        return true;
    }
};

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

void Encode(std::string& out, const std::string& recipe, const PixelBuffer& pixels) {
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(recipe.size()));
    out += recipe;
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(pixels.width));
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(pixels.height));
    Put<std::uint64_t>(out, Checksum(pixels.rgba.data(), pixels.rgba.size()));
    out.append(reinterpret_cast<const char*>(pixels.rgba.data()), pixels.rgba.size());
}

}  // namespace

SpriteCache::SpriteCache(std::string path, std::string codeHash)
    : path_(std::move(path)), codeHash_(std::move(codeHash)) {
    if (Enabled()) Load();
}

namespace {

// The whole file into a buffer of its size, read straight in (no copy, nothing cleared
// first): the cache is read at every start and is a few megabytes.
bool ReadWhole(const std::string& path, std::size_t maxBytes, std::unique_ptr<char[]>& data,
               std::size_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<std::size_t>(st.st_size) <= maxBytes;
    if (ok) {
        size = static_cast<std::size_t>(st.st_size);
        data.reset(new char[size]);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, data.get() + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            // A file that shrank while read is as short as what arrived.
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        size = done;
    }
    ::close(fd);
    if (!ok) data.reset();
    return ok;
}

}  // namespace

void SpriteCache::Load() {
    // Missing is the first start (or a deleted cache): nothing to say.
    if (!FileExists(path_)) return;
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    if (!ReadWhole(path_, kMaxBytes, data, size)) {
        LogWarning("sprite cache: " + path_ + " is unreadable or too large; drawing afresh");
        return;
    }
    file_ = std::string_view(data.get(), size);
    fileData_ = std::move(data);
    Reader in{file_, kMagic.size()};
    std::uint32_t hashLength = 0;
    std::string hash;
    if (file_.compare(0, kMagic.size(), kMagic) != 0 || !in.Number(hashLength) ||
        hashLength > kMaxRecipe || !in.Text(hashLength, hash)) {
        LogWarning("sprite cache: " + path_ + " is not a sprite cache; drawing afresh");
        file_ = {};
        fileData_.reset();
        return;
    }
    // Another build's pictures may differ in any pixel: none of them is used.
    if (hash != codeHash_) {
        Log("sprite cache: " + path_ + " holds another build's pictures; drawing afresh");
        file_ = {};
        fileData_.reset();
        return;
    }
    while (in.pos < file_.size()) {
        const std::size_t record = in.pos;
        std::uint32_t length = 0, width = 0, height = 0;
        std::string recipe;
        Stored s;
        if (!in.Number(length) || length > kMaxRecipe || !in.Text(length, recipe) ||
            !in.Number(width) || !in.Number(height) || width == 0 || height == 0 ||
            width > kMaxSide || height > kMaxSide || !in.Number(s.checksum) ||
            !in.Has(std::size_t{width} * height * 4)) {
            LogWarning("sprite cache: " + path_ + " is cut short or damaged at byte " +
                       std::to_string(record) + "; the pictures after it are drawn again");
            unsaved_ = true;
            break;
        }
        s.record = record;
        s.offset = in.pos;
        s.width = static_cast<int>(width);
        s.height = static_cast<int>(height);
        in.pos += std::size_t{width} * height * 4;
        s.recordSize = in.pos - record;
        stored_.insert_or_assign(std::move(recipe), s);
    }
}

PixelBuffer SpriteCache::Get(const std::string& recipe, const std::function<PixelBuffer()>& draw) {
    if (auto it = stored_.find(recipe); it != stored_.end()) {
        Stored& s = it->second;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(file_.data()) + s.offset;
        const std::size_t size = static_cast<std::size_t>(s.width) * s.height * 4;
        if (s.checked || Checksum(bytes, size) == s.checksum) {
            s.checked = true;
            PixelBuffer pixels;
            pixels.width = s.width;
            pixels.height = s.height;
            pixels.rgba.assign(bytes, bytes + size);
            ++hits_;
            return pixels;
        }
        LogWarning("sprite cache: the picture '" + recipe + "' in " + path_ +
                   " is damaged; drawing it again");
        stored_.erase(it);
        unsaved_ = true;
    }
    PixelBuffer pixels = draw();
    if (Enabled() && freshRecipes_.insert(recipe).second) {
        Encode(fresh_, recipe, pixels);
        ++drawn_;
        unsaved_ = true;
    }
    return pixels;
}

void SpriteCache::Save(FileWriter& files) {
    if (!Enabled() || !unsaved_) return;
    std::size_t size = kMagic.size() + sizeof(std::uint32_t) + codeHash_.size() + fresh_.size();
    for (const auto& [recipe, s] : stored_) size += s.recordSize;
    std::string out;
    out.reserve(size);  // one block: the file is megabytes, and growing it would hold two
    out += kMagic;
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(codeHash_.size()));
    out += codeHash_;
    // Pictures read and not drawn again stay: a later start may need them before this one did.
    for (const auto& [recipe, s] : stored_) out.append(file_, s.record, s.recordSize);
    out += fresh_;
    files.Write(path_, std::move(out));
    unsaved_ = false;
}

PixelBuffer CachedPicture(SpriteCache* cache, const std::string& recipe,
                          const std::function<PixelBuffer()>& draw) {
    return cache ? cache->Get(recipe, draw) : draw();
}

}  // namespace engine
