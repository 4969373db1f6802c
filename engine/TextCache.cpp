// The text cache file: a magic line, the key, the entries, and a checksum over all bytes
// before it. An entry is its kind, its recipe, its size and its data: nothing for a width,
// one colour and an alpha plane for a picture of one colour (every text SDL_ttf draws), RGBA
// rows for any other. Numbers are little-endian, whatever the machine.
#include "TextCache.h"

#include "Files.h"
#include "Log.h"

#include <bit>
#include <cstring>
#include <utility>

namespace engine {

namespace {

constexpr std::string_view kMagic = "vexalon texts 1\n";
// KeepPicture and KeepWidth refuse what exceeds these two limits and Load rejects it, so they must
// change together, or a saved file would be dropped at the next start.
constexpr std::uint32_t kMaxRecipe = 4096;
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::size_t kChecksumBytes = 8;

void PutNumber(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The caller must have checked that four bytes follow `pos`. Each byte goes through unsigned char,
// since a plain char above 127 could sign-extend over the higher bytes.
std::uint32_t NumberAt(std::string_view data, std::size_t pos) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[pos + i])) << (8 * i);
    return v;
}

// `by` must lie between 1 and 63: zero would shift right by 64, which is undefined.
std::uint64_t Rotate(std::uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }

// Every text start-up draws passes through here: words of four bytes, no branch per pixel.
constexpr bool kLittle = std::endian::native == std::endian::little;

// Copies instead of casting the pointer, since `p` may be unaligned. The value is in the machine's
// byte order, so bit positions in it mean something only under kLittle.
std::uint32_t WordAt(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Running sums and sums of sums over 8-byte words in four lanes, two at a time in vectors
// where the compiler has them, folded with multiplies at the end: a changed, lost or moved
// word changes it. It runs over the font files and the cache at every start.
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed) {
    using Pair = std::uint64_t __attribute__((vector_size(16)));
    constexpr std::uint64_t kPrime = 0x9e3779b97f4a7c15ull;
    // The length goes into the starting state, so inputs that differ only in trailing zero bytes
    // start from different sums.
    Pair sum0 = {seed ^ bytes.size(), kPrime}, sum1 = {~seed, 1}, run0 = {0, 0}, run1 = {0, 0};
    const char* p = bytes.data();
    std::size_t n = bytes.size(), i = 0;
    for (; i + 32 <= n; i += 32) {
        Pair w0, w1;
        std::memcpy(&w0, p + i, 16);
        std::memcpy(&w1, p + i + 16, 16);
        sum0 += w0;
        sum1 += w1;
        // Adding the sum on each turn makes order count: from a start s, words a then b leave
        // s+a+b in the sum either way round, but 2s+2a+b here against 2s+2b+a when swapped.
        run0 += sum0;
        run1 += sum1;
    }
    std::uint64_t h = seed;
    // The tail of up to 31 bytes goes in singly: of 40 bytes, the loop above takes 32 and this one
    // 8.
    for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
    for (std::uint64_t v : {sum0[0], sum0[1], sum1[0], sum1[1], run0[0], run0[1], run1[0], run1[1]})
        h = Rotate(h ^ v, 27) * kPrime;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 29);
}

TextCache::TextCache(std::string path, std::string key, std::string shipped)
    : path_(std::move(path)), key_(std::move(key)) {
    if (!Enabled()) return;
    readFrom_ = path_;
    // Only the place to read from changes; Save still uses path_. A shipped file that loads well
    // leaves unsaved_ false, so a start that finds everything in it writes nothing.
    if (!FileExists(readFrom_) && !shipped.empty() && FileExists(shipped)) readFrom_ = shipped;
    Load();
}

void TextCache::Load() {
    // Missing is the first start (or a deleted cache): nothing to say.
    if (!FileExists(readFrom_)) return;
    std::optional<std::string> file = ReadFile(readFrom_, kMaxBytes);
    // Also discards entries already parsed before the damage was met. Setting unsaved_ makes the
    // next Save write a new file even if nothing is made in between.
    const auto dropped = [this](const std::string& why) {
        LogWarning("text cache: " + readFrom_ + " " + why + "; making the texts afresh");
        entries_.clear();
        data_.clear();
        unsaved_ = true;
    };
    if (!file) return dropped("is unreadable or too large");
    data_ = std::move(*file);
    // The view and the entries' offsets both refer to data_, so it must stay unchanged during the
    // parse and be kept afterwards.
    const std::string_view d = data_;
    // At least 16 + 4 + 8 = 28 bytes, which lets the key length be read and keeps the subtractions
    // from `body` below from wrapping.
    if (d.size() < kMagic.size() + 4 + kChecksumBytes || d.compare(0, kMagic.size(), kMagic) != 0)
        return dropped("is not a text cache");
    const std::size_t body = d.size() - kChecksumBytes;
    std::uint64_t stored = 0;
    for (std::size_t i = 0; i < kChecksumBytes; ++i)
        stored |= static_cast<std::uint64_t>(static_cast<unsigned char>(d[body + i])) << (8 * i);
    if (HashBytes(d.substr(0, body)) != stored) return dropped("is cut short or damaged");
    std::size_t pos = kMagic.size();
    const std::uint32_t keyLength = NumberAt(d, pos);
    pos += 4;
    // Compares with what is left rather than adding to `pos`, so a huge length cannot wrap round
    // and pass.
    if (keyLength > body - pos || d.substr(pos, keyLength) != key_) {
        // Other fonts or another SDL_ttf: their pictures may differ in any pixel.
        Log("text cache: " + readFrom_ + " was made with other fonts; making the texts afresh");
        entries_.clear();
        data_.clear();
        unsaved_ = true;
        return;
    }
    pos += keyLength;
    // `pos` never passes `body`: each advance follows a check of the bytes left. A matching
    // checksum does not prove the sizes inside are sound, so they are still tested one by one.
    while (pos < body) {
        // kind, recipe length, recipe, width, height, data
        if (body - pos < 1 + 4) return dropped("is damaged");
        Entry e;
        const auto kind = static_cast<std::uint8_t>(d[pos]);
        if (kind > static_cast<std::uint8_t>(Kind::Rgba)) return dropped("is damaged");
        e.kind = static_cast<Kind>(kind);
        const std::uint32_t length = NumberAt(d, pos + 1);
        pos += 5;
        if (length > kMaxRecipe || body - pos < std::size_t{length} + 8)
            return dropped("is damaged");
        std::string recipe(d.substr(pos, length));
        pos += length;
        const std::uint32_t width = NumberAt(d, pos), height = NumberAt(d, pos + 4);
        pos += 8;
        // Checked before multiplying: at most 8192 x 8192 x 4 = 2^28 bytes, which fits even a
        // 32-bit size_t.
        if (width > kMaxSide || height > kMaxSide) return dropped("is damaged");
        const std::size_t pixels = std::size_t{width} * height;
        // A 10 by 4 picture takes 3 + 40 = 43 bytes in one colour and 160 as RGBA. Save works out
        // the same sizes, and the two must agree.
        const std::size_t size = e.kind == Kind::Width       ? 0
                                 : e.kind == Kind::OneColour ? 3 + pixels
                                                             : 4 * pixels;
        if (body - pos < size || (e.kind != Kind::Width && pixels == 0))
            return dropped("is damaged");
        e.width = static_cast<int>(width);
        e.height = static_cast<int>(height);
        e.offset = pos;
        pos += size;
        // `used` is still false here, so an entry that nobody asks for in this start is left out
        // of the next file written.
        entries_.insert_or_assign(std::move(recipe), e);
    }
}

// The view runs to the end of the whole buffer, not of the entry, so callers cut it to size.
// Growing fresh_ may move its bytes, so a view must not be held across KeepPicture.
std::string_view TextCache::Bytes(const Entry& e) const {
    return std::string_view(e.fresh ? fresh_ : data_).substr(e.offset);
}

// A recipe stored as the other sort, a width when a picture is wanted or the reverse, counts as a
// miss and is not marked used.
const TextCache::Entry* TextCache::Find(const std::string& recipe, bool picture) {
    auto it = entries_.find(recipe);
    if (it == entries_.end() || (it->second.kind != Kind::Width) != picture) return nullptr;
    it->second.used = true;
    ++hits_;
    return &it->second;
}

std::optional<PixelBuffer> TextCache::Picture(const std::string& recipe) {
    const Entry* e = Find(recipe, true);
    if (!e) return std::nullopt;
    const auto* in = reinterpret_cast<const std::uint8_t*>(Bytes(*e).data());
    PixelBuffer out;
    out.width = e->width;
    out.height = e->height;
    const std::size_t pixels = static_cast<std::size_t>(e->width) * e->height;
    if (e->kind == Kind::Rgba) {
        out.rgba.assign(in, in + 4 * pixels);
        return out;
    }
    // PixelBytes leaves the new bytes unset, so the loops below must write every pixel.
    out.rgba.resize(4 * pixels);
    std::uint8_t* o = out.rgba.data();
    const std::uint8_t* alpha = in + 3;
    if constexpr (kLittle) {
        // Red is the lowest byte, as in memory on a little-endian machine: 10, 20, 30 gives
        // 0x1e140a, with the top byte free for alpha.
        const std::uint32_t rgb = in[0] | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16;
        const std::uint64_t rgb2 = rgb | std::uint64_t{rgb} << 32;
        std::size_t i = 0;
        // Four pixels from one word of alpha.
        for (; i + 4 <= pixels; i += 4) {
            const std::uint64_t a = WordAt(alpha + i);
            // Alpha byte 0 moves from bit 0 to 24 and byte 1 from bit 8 to 56, the top bytes of
            // the two pixels in `lo`; bytes 2 and 3 do the same in `hi`.
            const std::uint64_t lo = rgb2 | (a & 0xff) << 24 | (a & 0xff00) << 48;
            const std::uint64_t hi = rgb2 | (a & 0xff0000) << 8 | (a & 0xff000000) << 32;
            std::memcpy(o + 4 * i, &lo, 8);
            std::memcpy(o + 4 * i + 8, &hi, 8);
        }
        for (; i < pixels; ++i) {
            const std::uint32_t v = rgb | std::uint32_t{alpha[i]} << 24;
            std::memcpy(o + 4 * i, &v, 4);
        }
    } else {
        for (std::size_t i = 0; i < pixels; ++i, o += 4) {
            o[0] = in[0];
            o[1] = in[1];
            o[2] = in[2];
            o[3] = alpha[i];
        }
    }
    return out;
}

// Goes round Find, so asking for a size does not count as a hit.
std::optional<std::pair<int, int>> TextCache::PictureSize(const std::string& recipe) {
    auto it = entries_.find(recipe);
    if (it == entries_.end() || it->second.kind == Kind::Width) return std::nullopt;
    it->second.used = true;
    return std::pair{it->second.width, it->second.height};
}

std::optional<int> TextCache::Width(const std::string& recipe) {
    const Entry* e = Find(recipe, false);
    if (!e) return std::nullopt;
    return e->width;
}

// Silently ignores a picture that Load would reject, or whose byte count does not match its size,
// since the loops below trust both.
void TextCache::KeepPicture(const std::string& recipe, const PixelBuffer& pixels) {
    if (!Enabled() || !taking_ || pixels.width <= 0 || pixels.height <= 0 ||
        pixels.width > static_cast<int>(kMaxSide) || pixels.height > static_cast<int>(kMaxSide) ||
        recipe.size() > kMaxRecipe ||
        pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
        return;
    Entry e;
    e.width = pixels.width;
    e.height = pixels.height;
    e.fresh = e.used = true;
    e.offset = fresh_.size();
    // The alpha plane, checking on the way that the colour never changes (it never does for
    // SDL_ttf's words); a picture whose colour does is kept whole instead.
    const std::uint8_t* in = pixels.rgba.data();
    const std::size_t count = pixels.rgba.size() / 4;
    fresh_.append(reinterpret_cast<const char*>(in), 3);
    // Grows the buffer before the pointer into it is taken, as growing may move it.
    fresh_.resize(e.offset + 3 + count);
    auto* alpha = reinterpret_cast<std::uint8_t*>(fresh_.data() + e.offset + 3);
    // Built from bytes, so it selects the three colour channels in either byte order.
    const std::uint8_t maskBytes[4] = {255, 255, 255, 0};
    const std::uint32_t mask = WordAt(maskBytes), first = WordAt(in);
    std::uint32_t differ = 0;
    std::size_t i = 0;
    if constexpr (kLittle) {
        // Four pixels a turn: two words compared, their alphas gathered into one.
        const std::uint64_t first2 = first | std::uint64_t{first} << 32;
        std::uint64_t differ2 = 0;
        for (; i + 4 <= count; i += 4) {
            std::uint64_t lo, hi;
            std::memcpy(&lo, in + 4 * i, 8);
            std::memcpy(&hi, in + 4 * i + 8, 8);
            differ2 |= (lo ^ first2) | (hi ^ first2);
            // The reverse of the spreading in Picture: alphas at bits 24 and 56 of each word are
            // packed into four adjacent bytes.
            const auto four =
                static_cast<std::uint32_t>((lo >> 24 & 0xff) | (lo >> 48 & 0xff00) |
                                           (hi >> 8 & 0xff0000) | (hi >> 32 & 0xff000000));
            std::memcpy(alpha + i, &four, 4);
        }
        // Folds the two pixels' differences into one word. Alpha differences are in it too, and
        // the mask removes them below.
        differ = static_cast<std::uint32_t>(differ2 | differ2 >> 32);
    }
    // Takes the last one to three pixels, or the whole picture on a big-endian machine.
    for (; i < count; ++i) {
        differ |= WordAt(in + 4 * i) ^ first;
        alpha[i] = in[4 * i + 3];
    }
    e.kind = Kind::OneColour;
    if ((differ & mask) != 0) {
        e.kind = Kind::Rgba;
        // Takes back the colour and alpha plane written on trial, so the RGBA rows start at the
        // same offset.
        fresh_.resize(e.offset);
        fresh_.append(reinterpret_cast<const char*>(in), pixels.rgba.size());
    }
    entries_.insert_or_assign(recipe, e);
    ++made_;
    unsaved_ = true;
}

// A width of zero is accepted, unlike an empty picture. The entry has no data, so its offset stays
// 0 and nothing is added to fresh_.
void TextCache::KeepWidth(const std::string& recipe, int width) {
    if (!Enabled() || !taking_ || width < 0 || width > static_cast<int>(kMaxSide) ||
        recipe.size() > kMaxRecipe)
        return;
    Entry e;
    e.width = width;
    e.fresh = e.used = true;
    // Widths and pictures share one map, so this replaces a picture kept under the same recipe.
    entries_.insert_or_assign(recipe, e);
    ++made_;
    unsaved_ = true;
}

void TextCache::Save(FileWriter& files) {
    const bool write = Enabled() && taking_ && unsaved_;
    // Cleared even when nothing is written, and read just above first; so only the first Save can
    // write.
    taking_ = false;
    if (!write) return;
    std::string out;
    out.reserve(kMagic.size() + 4 + key_.size() + fresh_.size() + data_.size() + kChecksumBytes);
    out += kMagic;
    PutNumber(out, static_cast<std::uint32_t>(key_.size()));
    out += key_;
    // The map's order is arbitrary, which is fine because Load does not depend on it.
    for (const auto& [recipe, e] : entries_) {
        if (!e.used) continue;
        const std::size_t pixels = static_cast<std::size_t>(e.width) * e.height;
        const std::size_t size = e.kind == Kind::Width       ? 0
                                 : e.kind == Kind::OneColour ? 3 + pixels
                                                             : 4 * pixels;
        out.push_back(static_cast<char>(e.kind));
        PutNumber(out, static_cast<std::uint32_t>(recipe.size()));
        out += recipe;
        PutNumber(out, static_cast<std::uint32_t>(e.width));
        PutNumber(out, static_cast<std::uint32_t>(e.kind == Kind::Width ? 0 : e.height));
        out.append(Bytes(e).substr(0, size));
    }
    // Taken before the checksum is appended and with the default seed, exactly as Load recomputes
    // it.
    const std::uint64_t sum = HashBytes(out);
    for (std::size_t i = 0; i < kChecksumBytes; ++i)
        out.push_back(static_cast<char>((sum >> (8 * i)) & 0xff));
    files.Write(path_, std::move(out));
    unsaved_ = false;
}

}  // namespace engine
