// PNG writing and reading over zlib: chunks, row filters and the conversion to RGBA.
#include "Png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace engine::sdl {

namespace {

// Writes a picture as PNG bytes and reads PNG bytes back into a picture, with zlib doing the
// compression and the checksums. EncodePng filters each row in five ways, gives the cheapest
// result to a Deflater and wraps the finished stream in chunks. DecodePng walks the chunks in file
// order, collecting header, palette and transparency, and feeds the IDAT data to an Inflater.
// After IEND it restores the rows from top to bottom, since a row may be predicted from the one
// above, and a Converter turns each into RGBA. Input that fails a check is reported by throwing
// PngError.
constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
// The largest length a PNG chunk may state, 2^31 - 1. ReadHeader holds width and height to the
// same bound.
constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;
// zlib takes lengths as unsigned int; longer inputs go through in pieces of this size.
constexpr std::size_t kZlibPiece = 1u << 30;

// The numbers are the ones stored in IHDR, which ReadHeader compares with the raw byte, so they
// cannot be renumbered.
enum ColorType : int { kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6 };

std::uint32_t Crc(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kZlibPiece);
        // Passing the running value back in makes the pieces give the same checksum as one pass
        // over all the bytes.
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
        bytes.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(crc);
}

void PutU32(std::string& out, std::uint32_t v) {
    // Highest byte first, as PNG stores its numbers, whatever the machine's own byte order: 258
    // becomes 0, 0, 1, 2.
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(bytes, 4);
}

// Reads what PutU32 writes. Nothing is checked here, so the caller must know that four bytes exist
// from `at` on.
std::uint32_t U32(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void PutChunk(std::string& out, std::string_view type, std::string_view data) {
    if (data.size() > kMaxChunkLength) throw PngError("PNG chunk too long to write");
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written: the checksum covers type and data but not the length.
    const std::size_t start = out.size();
    out.append(type);
    out.append(data);
    // The checksum is complete before PutU32 appends to `out`, so the view is no longer in use if
    // the string has to move its bytes.
    PutU32(out, Crc(std::string_view(out).substr(start)));
}

// Picks whichever neighbour lies nearest to a + b - c. For a = 100, b = 50, c = 60 that is 90, the
// distances are 10, 40 and 30, and a wins. Ties go to a, then b, then c; reader and writer must
// agree on this order or rows come back wrong.
std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// What a PNG row filter predicts a byte from: the byte a pixel to the left (a), above (b)
// and above-left (c).
int Predict(int type, int a, int b, int c) {
    switch (type) {
        case 1: return a;
        case 2: return b;
        // The sum is made in int, so it does not wrap at 255: 255 and 254 give 509 / 2 = 254.
        case 3: return (a + b) / 2;
        case 4: return Paeth(a, b, c);
        default: return 0;
    }
}

// Filters `row` against `above` (zeros for the first row) with filter `type` into `out`;
// `bpp` is the bytes of one pixel (at least 1). Undone by Unfilter.
void Filter(int type, const std::uint8_t* row, const std::uint8_t* above, std::size_t size,
            std::size_t bpp, std::uint8_t* out) {
    for (std::size_t i = 0; i < size; ++i) {
        // The first pixel of a row has nothing to its left, so its left and above-left neighbours
        // count as 0.
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int c = i >= bpp ? above[i - bpp] : 0;
        // The difference wraps at 256 and loses nothing: 5 predicted as 250 is stored as 11, and
        // Unfilter gets 11 + 250 = 261, which is 5 again. Predictions come from the unfiltered
        // `row`, so `out` must be a different buffer.
        out[i] = static_cast<std::uint8_t>(row[i] - Predict(type, a, above[i], c));
    }
}

// Undoes the row's filter in place; false for a filter type PNG does not have.
bool Unfilter(int type, std::uint8_t* row, const std::uint8_t* above, std::size_t size,
              std::size_t bpp) {
    // Has to come first, because Predict treats an unknown type like type 0 and would let the row
    // through.
    if (type < 0 || type > 4) return false;
    for (std::size_t i = 0; i < size; ++i) {
        // Working from left to right in place means this byte is already restored, which is what
        // the filter predicted from. `above` must likewise be a restored row.
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int c = i >= bpp ? above[i - bpp] : 0;
        row[i] = static_cast<std::uint8_t>(row[i] + Predict(type, a, above[i], c));
    }
    return true;
}

// The smallest sum of the filtered bytes read as signed values: the usual guess at which
// filter compresses a row best.
std::size_t Cost(const std::uint8_t* bytes, std::size_t size) {
    std::size_t sum = 0;
    // 255 stands for -1 and adds 1, 200 stands for -56 and adds 56; 128 adds the most.
    for (std::size_t i = 0; i < size; ++i) sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

// One zlib stream that takes its input row by row and gathers the output in out_. The last call to
// Add must pass `last` as true, and only after it does Out() hold a complete stream. Copying is
// ruled out because the destructor frees zlib's state, which two copies would share.
class Deflater {
public:
    Deflater() {
        // A window size of 15 without a sign or an addition gives the zlib wrapping that PNG asks
        // for and that Inflater expects. Z_FILTERED tunes the compression for filtered data, which
        // is mostly small values.
        if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK)
            throw PngError("zlib could not start compressing");
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void Add(const std::uint8_t* bytes, std::size_t size, bool last) {
        z_.next_in = const_cast<Bytef*>(bytes);
        // The size fits without splitting: EncodePng allows at most 2^26 pixels, so a row has at
        // most 2^28 + 1 bytes.
        z_.avail_in = static_cast<uInt>(size);
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            std::array<Bytef, 1 << 16> buffer;
            z_.next_out = buffer.data();
            z_.avail_out = static_cast<uInt>(buffer.size());
            const int result = deflate(&z_, flush);
            // Z_BUF_ERROR is not a failure here. It comes when the previous pass filled the buffer
            // exactly and nothing was left to do; the buffer then stays empty and the loop ends
            // below.
            if (result == Z_STREAM_ERROR) throw PngError("zlib failed while compressing");
            out_.append(reinterpret_cast<const char*>(buffer.data()),
                        buffer.size() - z_.avail_out);
            // Before the last row, room left in the buffer shows that all input has been taken. On
            // the last one only Z_STREAM_END will do, as zlib may still hold data and its closing
            // checksum.
            if (last ? result == Z_STREAM_END : z_.avail_out != 0) break;
        }
    }
    const std::string& Out() const { return out_; }

private:
    z_stream z_{};
    std::string out_;
};

struct Header {
    std::uint32_t width = 0, height = 0;
    int depth = 0, colorType = 0, channels = 0;
    std::size_t rowBytes = 0;  // without the filter byte
    std::size_t pixelBytes = 1;  // for the filters: at least 1
};

Header ReadHeader(std::string_view data) {
    // Two four-byte sizes and five single bytes.
    if (data.size() != 13) throw PngError("PNG header (IHDR) has the wrong length");
    Header h;
    h.width = U32(data, 0);
    h.height = U32(data, 4);
    h.depth = static_cast<unsigned char>(data[8]);
    h.colorType = static_cast<unsigned char>(data[9]);
    const int compression = static_cast<unsigned char>(data[10]);
    const int filter = static_cast<unsigned char>(data[11]);
    const int interlace = static_cast<unsigned char>(data[12]);
    if (h.width == 0 || h.height == 0 || h.width > kMaxChunkLength || h.height > kMaxChunkLength)
        throw PngError("PNG picture size " + std::to_string(h.width) + "x" +
                       std::to_string(h.height) + " is invalid");
    // Multiplied as long long, since both sides may be near 2^31. 8192x8192 is exactly 2^26 and
    // passes. The limit also makes both sides fit the int that DecodePng casts them to.
    if (static_cast<long long>(h.width) * h.height > kMaxPngPixels)
        throw PngError("PNG picture of " + std::to_string(h.width) + "x" +
                       std::to_string(h.height) + " pixels is too large");
    const int d = h.depth;
    // Stays false for a colour type the switch does not list, so that ends in the same error as a
    // bad depth.
    bool valid = false;
    switch (h.colorType) {
        case kGray: h.channels = 1; valid = d == 1 || d == 2 || d == 4 || d == 8 || d == 16; break;
        case kRgb: h.channels = 3; valid = d == 8 || d == 16; break;
        case kPalette: h.channels = 1; valid = d == 1 || d == 2 || d == 4 || d == 8; break;
        case kGrayAlpha: h.channels = 2; valid = d == 8 || d == 16; break;
        case kRgba: h.channels = 4; valid = d == 8 || d == 16; break;
        default: break;
    }
    if (!valid)
        throw PngError("PNG colour type " + std::to_string(h.colorType) + " with " +
                       std::to_string(d) + "-bit samples is invalid");
    if (compression != 0 || filter != 0)
        throw PngError("PNG compression or filter method is unknown");
    if (interlace == 1) throw PngError("interlaced PNG pictures are not supported");
    if (interlace != 0) throw PngError("PNG interlace method is unknown");
    const std::size_t bits = static_cast<std::size_t>(h.width) * h.channels * d;
    // Rows are padded to whole bytes: five grey pixels of 2 bits are 10 bits, so (10 + 7) / 8 = 2
    // bytes.
    h.rowBytes = (bits + 7) / 8;
    // 16-bit RGB gives 3 * 16 / 8 = 6. One-bit grey would give 0, and the filters would then use a
    // byte as its own left neighbour; they work on whole bytes, so 1 is the least.
    h.pixelBytes = std::max<std::size_t>(1, static_cast<std::size_t>(h.channels) * d / 8);
    return h;
}

// Inflates the IDAT chunks' stream as it comes, never past the size the header implies.
class Inflater {
public:
    // `expected` counts the filter byte of each row as well as its pixels.
    explicit Inflater(std::size_t expected) : expected_(expected) {
        if (inflateInit(&z_) != Z_OK) throw PngError("zlib could not start inflating");
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // The stream may be cut between IDAT chunks at any byte; z_ keeps its place from one call to
    // the next. Data after the end of the stream is ignored.
    void Add(std::string_view data) {
        while (!data.empty() && !ended_) {
            const std::size_t n = std::min(data.size(), kZlibPiece);
            z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            z_.avail_in = static_cast<uInt>(n);
            // On while input is left or a full buffer may leave output pending.
            do {
                std::array<Bytef, 1 << 16> buffer;
                z_.next_out = buffer.data();
                z_.avail_out = static_cast<uInt>(buffer.size());
                const int result = inflate(&z_, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                    throw PngError(std::string("PNG image data is damaged (zlib: ") +
                                   (z_.msg ? z_.msg : "error") + ")");
                const std::size_t made = buffer.size() - z_.avail_out;
                // Checked before anything is stored, so out_ never grows past expected_ and the
                // subtraction cannot wrap below zero.
                if (made > expected_ - out_.size())
                    throw PngError("PNG image data holds more than the picture's rows");
                out_.insert(out_.end(), buffer.begin(), buffer.begin() + made);
                ended_ = result == Z_STREAM_END;
                // Nothing was made and nothing can be until more input comes, so this leaves the
                // loop, which a full buffer on the pass before may have prolonged. The next piece
                // or chunk carries on from here.
                if (result == Z_BUF_ERROR && made == 0) break;
            } while (!ended_ && (z_.avail_in != 0 || z_.avail_out == 0));
            data.remove_prefix(n);
        }
    }
    // The rows, once the stream has ended with all of them.
    std::vector<std::uint8_t>& Rows() {
        if (!ended_ || out_.size() != expected_) throw PngError("PNG image data ends early");
        // Handed out for writing because DecodePng unfilters the rows in place. The reference
        // lasts only as long as this Inflater.
        return out_;
    }

private:
    z_stream z_{};
    std::size_t expected_;
    std::vector<std::uint8_t> out_;
    bool ended_ = false;
};

// The samples of one unfiltered row as 8-bit RGBA.
struct Converter {
    // The header and palette are held by reference, so both must outlive the converter.
    const Header& h;
    const std::vector<std::uint8_t>& palette;  // RGBA per entry
    int transparent[3];                         // tRNS for grey and RGB, -1 when none

    // The sample at `index` (pixel * channels + channel) at its full depth.
    unsigned Sample(const std::uint8_t* row, std::size_t index) const {
        if (h.depth == 16) return unsigned{row[index * 2]} << 8 | row[index * 2 + 1];
        if (h.depth == 8) return row[index];
        const std::size_t bit = index * h.depth;
        const unsigned mask = (1u << h.depth) - 1;
        // The leftmost pixel sits in the highest bits. At depth 2, index 1 starts at bit 2 and is
        // shifted down by 8 - 2 - 2 = 4. Depths 1, 2 and 4 divide 8, so a sample never straddles
        // two bytes.
        return (row[bit / 8] >> (8 - h.depth - bit % 8)) & mask;
    }
    std::uint8_t To8(unsigned v) const {
        if (h.depth == 16) return static_cast<std::uint8_t>(v >> 8);
        if (h.depth == 8) return static_cast<std::uint8_t>(v);
        // Stretches the range so that the largest sample becomes 255: at depth 2 the values 0 to 3
        // become 0, 85, 170 and 255.
        return static_cast<std::uint8_t>(v * 255 / ((1u << h.depth) - 1));
    }

    void Row(const std::uint8_t* row, std::uint8_t* out, std::uint32_t y) const {
        // These rows already have the output's layout, four bytes to a pixel, so they are copied
        // whole.
        if (h.colorType == kRgba && h.depth == 8) {
            std::memcpy(out, row, h.rowBytes);
            return;
        }
        for (std::uint32_t x = 0; x < h.width; ++x, out += 4) {
            const std::size_t at = static_cast<std::size_t>(x) * h.channels;
            switch (h.colorType) {
                case kGray: {
                    const unsigned g = Sample(row, at);
                    out[0] = out[1] = out[2] = To8(g);
                    // Compared at full depth, before To8 drops bits; otherwise 0x1234 and 0x12ff
                    // would both match a transparent 0x1234. The -1 for "none" equals no sample.
                    out[3] = static_cast<int>(g) == transparent[0] ? 0 : 255;
                    break;
                }
                case kRgb: {
                    bool clear = true;
                    for (int c = 0; c < 3; ++c) {
                        const unsigned v = Sample(row, at + c);
                        out[c] = To8(v);
                        // All three samples must match, so a pixel sharing only one or two with
                        // the transparent colour stays opaque.
                        clear = clear && static_cast<int>(v) == transparent[c];
                    }
                    out[3] = clear ? 0 : 255;
                    break;
                }
                case kPalette: {
                    const unsigned i = Sample(row, at);
                    // The palette may be shorter than the depth allows: with 3 entries it holds 12
                    // bytes, and index 3 gives 12 >= 12 and is refused.
                    if (i * 4 >= palette.size())
                        throw PngError("PNG pixel (" + std::to_string(x) + ", " +
                                       std::to_string(y) + ") names palette entry " +
                                       std::to_string(i) + " of " +
                                       std::to_string(palette.size() / 4));
                    std::memcpy(out, &palette[i * 4], 4);
                    break;
                }
                case kGrayAlpha:
                    out[0] = out[1] = out[2] = To8(Sample(row, at));
                    out[3] = To8(Sample(row, at + 1));
                    break;
                default:  // RGBA at 16 bits
                    for (int c = 0; c < 4; ++c) out[c] = To8(Sample(row, at + c));
                    break;
            }
        }
    }
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string EncodePng(const PixelBuffer& pixels) {
    // The later loops rely on this: pixels.At is read for every row at the full width.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
        throw PngError("the picture is empty or inconsistent");
    // DecodePng applies the same limit, so a picture accepted here is not too large to be read
    // back.
    if (static_cast<long long>(pixels.width) * pixels.height > kMaxPngPixels)
        throw PngError("the picture is too large for a PNG file");
    std::string out(kSignature);
    std::string header;
    PutU32(header, static_cast<std::uint32_t>(pixels.width));
    PutU32(header, static_cast<std::uint32_t>(pixels.height));
    // Built from single characters because a plain string literal would end at the first zero
    // byte.
    header += std::string{'\x08', '\x06', '\0', '\0', '\0'};  // 8-bit RGBA, not interlaced
    PutChunk(out, "IHDR", header);

    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    const std::vector<std::uint8_t> zeros(rowBytes, 0);
    // One filtered row per filter type, each after its type byte.
    std::vector<std::uint8_t> candidates[5];
    for (auto& c : candidates) c.resize(rowBytes + 1);
    Deflater deflater;
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* row = pixels.At(0, y);
        // The row above is taken unfiltered from the picture, matching the restored row that
        // Unfilter will see.
        const std::uint8_t* above = y > 0 ? pixels.At(0, y - 1) : zeros.data();
        int best = 0;
        std::size_t bestCost = SIZE_MAX;
        for (int type = 0; type < 5; ++type) {
            candidates[type][0] = static_cast<std::uint8_t>(type);
            Filter(type, row, above, rowBytes, 4, candidates[type].data() + 1);
            const std::size_t cost = Cost(candidates[type].data() + 1, rowBytes);
            // Strictly less, so on a tie the lower filter type stays; a row of zeros keeps type 0.
            if (cost < bestCost) {
                best = type;
                bestCost = cost;
            }
        }
        // Passing true for the bottom row closes the stream, which must happen before Out() is
        // read below.
        deflater.Add(candidates[best].data(), rowBytes + 1, y + 1 == pixels.height);
    }
    PutChunk(out, "IDAT", deflater.Out());
    PutChunk(out, "IEND", {});
    return out;
}

PixelBuffer DecodePng(std::string_view file) {
    // A file shorter than the signature gives a shorter piece and fails here too, so `at` starts
    // inside the file or at its end.
    if (file.substr(0, kSignature.size()) != kSignature)
        throw PngError("not a PNG file (its signature is missing)");
    std::size_t at = kSignature.size();
    Header h;
    bool haveHeader = false, haveEnd = false, imageDataDone = false;
    std::vector<std::uint8_t> palette;
    bool haveTransparency = false;
    int transparent[3] = {-1, -1, -1};
    std::unique_ptr<Inflater> inflater;  // from the first IDAT on

    while (!haveEnd) {
        // Twelve bytes are the least a chunk takes: length, type and checksum, four each. `at`
        // never passes the file's end, so the subtraction cannot wrap.
        if (file.size() - at < 12)
            throw PngError(at == file.size() ? "PNG file ends before its IEND chunk"
                                             : "PNG file ends inside a chunk");
        const std::uint32_t length = U32(file, at);
        const std::string_view type = file.substr(at + 4, 4);
        // Comes before the type is used as a name, so the error messages below quote only letters.
        if (!std::all_of(type.begin(), type.end(), IsLetter))
            throw PngError("PNG file holds a damaged chunk at byte " + std::to_string(at));
        const std::string name(type);
        // Compared with the bytes left rather than added to `at`, so a huge length cannot overflow
        // the sum.
        if (length > kMaxChunkLength || length > file.size() - at - 12)
            throw PngError("PNG chunk " + name + " runs past the end of the file");
        const std::string_view data = file.substr(at + 8, length);
        if (Crc(file.substr(at + 4, length + 4)) != U32(file, at + 8 + length))
            throw PngError("PNG chunk " + name + " fails its checksum");
        at += 12 + std::size_t{length};

        if (!haveHeader && name != "IHDR")
            throw PngError("PNG file starts with chunk " + name + ", not IHDR");
        // Remembers that another chunk followed the image data; an IDAT after that is refused,
        // since they must stand in a row.
        if (inflater && name != "IDAT") imageDataDone = true;
        if (name == "IHDR") {
            if (haveHeader) throw PngError("PNG file has a second IHDR chunk");
            h = ReadHeader(data);
            haveHeader = true;
        } else if (name == "PLTE") {
            if (inflater) throw PngError("PNG palette comes after the image data");
            if (!palette.empty()) throw PngError("PNG file has a second palette");
            if (h.colorType == kGray || h.colorType == kGrayAlpha)
                throw PngError("grey PNG picture has a palette");
            // At most one entry for each value a sample can take: depth 2 allows 4 entries, or 12
            // bytes. For 16-bit RGB the cap is 256.
            if (length == 0 || length % 3 != 0 || length / 3 > (1u << std::min(h.depth, 8)))
                throw PngError("PNG palette has the wrong length");
            // With RGB pictures the palette is only a suggestion for displays with few colours, so
            // it is checked and then dropped.
            if (h.colorType == kPalette)
                for (std::size_t i = 0; i < length; i += 3) {
                    palette.insert(palette.end(), data.begin() + i, data.begin() + i + 3);
                    palette.push_back(255);
                }
        } else if (name == "tRNS") {
            if (inflater) throw PngError("PNG transparency comes after the image data");
            if (haveTransparency) throw PngError("PNG file has a second tRNS chunk");
            haveTransparency = true;
            if (h.colorType == kPalette) {
                if (palette.empty()) throw PngError("PNG transparency comes before the palette");
                // Fewer entries than the palette are fine; the rest keep the 255 they got from
                // PLTE.
                if (length > palette.size() / 4)
                    throw PngError("PNG transparency has more entries than the palette");
                for (std::size_t i = 0; i < length; ++i)
                    palette[i * 4 + 3] = static_cast<std::uint8_t>(data[i]);
            } else if (h.colorType == kGray || h.colorType == kRgb) {
                const int samples = h.colorType == kGray ? 1 : 3;
                if (length != static_cast<std::uint32_t>(samples) * 2)
                    throw PngError("PNG transparency has the wrong length");
                for (int c = 0; c < samples; ++c)
                    transparent[c] = static_cast<unsigned char>(data[c * 2]) << 8 |
                                     static_cast<unsigned char>(data[c * 2 + 1]);
            } else {
                throw PngError("PNG picture with alpha has a tRNS chunk");
            }
        } else if (name == "IDAT") {
            if (imageDataDone) throw PngError("PNG image data is split by other chunks");
            if (h.colorType == kPalette && palette.empty())
                throw PngError("PNG palette picture has no palette");
            // One extra byte per row for the filter type: a 3x2 picture in 8-bit RGBA expects (12
            // + 1) * 2 = 26 bytes.
            if (!inflater) inflater = std::make_unique<Inflater>((h.rowBytes + 1) * h.height);
            inflater->Add(data);
        } else if (name == "IEND") {
            // Ends the loop, so bytes after this chunk are not looked at.
            haveEnd = true;
        } else if (name[0] >= 'A' && name[0] <= 'Z') {
            // A capital first letter marks a chunk the picture cannot be shown correctly without,
            // so it cannot be skipped like the lowercase ones.
            throw PngError("PNG file has chunk " + name + ", which this reader does not know");
        }
        // Other chunks (text, gamma, time...) are only notes about the picture.
    }
    if (!inflater) throw PngError("PNG file has no image data");
    std::vector<std::uint8_t>& rows = inflater->Rows();

    PixelBuffer out(static_cast<int>(h.width), static_cast<int>(h.height));
    const Converter convert{h, palette, {transparent[0], transparent[1], transparent[2]}};
    const std::vector<std::uint8_t> zeros(h.rowBytes, 0);
    const std::uint8_t* above = zeros.data();
    for (std::uint32_t y = 0; y < h.height; ++y) {
        std::uint8_t* line = rows.data() + y * (h.rowBytes + 1);
        // Must run before the conversion, which expects plain samples, and in row order, because
        // `above` has to be restored already.
        if (!Unfilter(line[0], line + 1, above, h.rowBytes, h.pixelBytes))
            throw PngError("PNG row " + std::to_string(y) + " has unknown filter type " +
                           std::to_string(line[0]));
        convert.Row(line + 1, out.At(0, static_cast<int>(y)), y);
        // Points past the filter byte at the row just restored, which stays in `rows` for the next
        // one to use.
        above = line + 1;
    }
    return out;
}

}  // namespace engine::sdl
