// The PNG writer and reader: pictures come back exactly, the colour types and depths other
// programs write are read as they look, and damaged or foreign files are refused with the
// reason instead of being half-read.
#include "engine/sdl/Png.h"
#include "engine/sdl/SdlRenderBackend.h"
#include "RenderTestScene.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using engine::PixelBuffer;
using engine::sdl::DecodePng;
using engine::sdl::EncodePng;
using engine::sdl::PngError;

namespace {

// --- Hand-made files: chunks with their checksums, image data through zlib ---

std::string U32(std::uint32_t v) {
    // PNG stores its numbers with the highest byte first: 258 becomes 0, 0, 1, 2. The braces build
    // the string from a list of characters, so zero bytes are kept.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers type and data. Both are worked out
// here, so a chunk with senseless content is still well formed and gets past the reader's checksum
// test.
std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                           static_cast<uInt>(body.size()));
    return U32(static_cast<std::uint32_t>(data.size())) + body +
           U32(static_cast<std::uint32_t>(crc));
}

std::string Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colorType,
                 int interlace = 0) {
    // The zeros are the compression and filter methods, the only values PNG defines for them. They
    // are added as single characters, since a string literal would end at the zero. Depth, colour
    // type and size go in unchecked, so that invalid headers can be made.
    return Chunk("IHDR", U32(width) + U32(height) + static_cast<char>(depth) +
                             static_cast<char>(colorType) + '\0' + '\0' +
                             static_cast<char>(interlace));
}

std::string Deflated(const std::string& raw) {
    // compress needs room for the worst case, which compressBound gives. It then writes the true
    // length back into size, and the string is cut to it so that no padding ends up in the chunk.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

// Rows given as bytes, each starting with its filter type.
std::string Idat(const std::string& rows) { return Chunk("IDAT", Deflated(rows)); }

const std::string kSignature{"\x89PNG\r\n\x1a\n", 8};
// Twelve bytes with no data: length, type and checksum of four bytes each. The cuts in the
// damaged-file test count on this size.
const std::string kEnd = Chunk("IEND", "");

// Joins the chunks in the order given and checks nothing, so tests can leave chunks out, repeat or
// misplace them.
std::string Png(const std::vector<std::string>& chunks) {
    std::string out = kSignature;
    for (const std::string& c : chunks) out += c;
    return out;
}

// Takes ints so that values above 127 can be written without a cast; each keeps its low eight
// bits.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

using Rgba = engine::PixelBytes;

// --- Written and read back ---

PixelBuffer Noise(int width, int height, std::uint32_t seed) {
    PixelBuffer p(width, height);
    // The same seed and size give the same picture again, which lets a test rebuild the expected
    // pixels instead of keeping them.
    std::mt19937 random(seed);
    for (auto& byte : p.rgba) byte = static_cast<std::uint8_t>(random());
    return p;
}

// Smooth ramps with a clear hole: the rows that the Sub, Up, Average and Paeth filters suit.
PixelBuffer Ramps(int width, int height) {
    PixelBuffer p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p.At(x, y);
            px[0] = static_cast<std::uint8_t>(x * 3);
            px[1] = static_cast<std::uint8_t>(y * 5);
            px[2] = static_cast<std::uint8_t>((x + y) * 2);
            // For a width of 64 the clear columns are 22 to 31. Their colour bytes stay filled in,
            // so an exact comparison also notices a writer that drops the colour under fully
            // transparent pixels.
            px[3] = (x > width / 3 && x < width / 2) ? 0 : static_cast<std::uint8_t>(255 - y);
        }
    return p;
}

// The filter type of each row of a written file (one IDAT, as the writer makes it).
std::vector<int> RowFilters(const std::string& file, const PixelBuffer& p) {
    // The four bytes before the type hold the data length and the data starts four bytes after it.
    // The casts to unsigned bytes keep a value above 127 from spreading its sign over the higher
    // bytes.
    const std::size_t idat = file.find("IDAT");
    const std::uint32_t length = static_cast<std::uint8_t>(file[idat - 4]) << 24 |
                                 static_cast<std::uint8_t>(file[idat - 3]) << 16 |
                                 static_cast<std::uint8_t>(file[idat - 2]) << 8 |
                                 static_cast<std::uint8_t>(file[idat - 1]);
    // A row is one filter byte and four bytes a pixel: 257 bytes for the 64 pixels of the ramps.
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * 4 + 1;
    std::string raw(rowBytes * p.height, '\0');
    uLongf size = static_cast<uLongf>(raw.size());
    // The buffer has exactly the size of the unpacked rows, so a picture that unpacks to more
    // makes uncompress fail here.
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                         reinterpret_cast<const Bytef*>(file.data() + idat + 4), length),
              Z_OK);
    std::vector<int> filters;
    for (int y = 0; y < p.height; ++y) filters.push_back(raw[y * rowBytes]);
    return filters;
}

TEST(PngTest, WrittenPicturesReadBackExactly) {
    struct Case {
        const char* name;
        PixelBuffer picture;
    };
    // The narrow pictures test the edges of the filters: a single pixel has neither a left nor an
    // upper neighbour, and a column never has a left one.
    const Case cases[] = {
        {"one pixel", Noise(1, 1, 1)},
        {"one column", Noise(1, 9, 2)},
        {"odd width noise", Noise(17, 5, 3)},
        {"ramps", Ramps(64, 48)},
        {"clear", PixelBuffer(8, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = EncodePng(c.picture);
        EXPECT_EQ(file.substr(0, 8), kSignature);
        const PixelBuffer back = DecodePng(file);
        EXPECT_EQ(back.width, c.picture.width);
        EXPECT_EQ(back.height, c.picture.height);
        EXPECT_EQ(back.rgba, c.picture.rgba);
    }
    // The ramps are written with the filters that predict them, not all as plain bytes.
    const PixelBuffer ramps = Ramps(64, 48);
    std::vector<int> filters = RowFilters(EncodePng(ramps), ramps);
    // More than 40 of the 48 rows. The round trip above can't show this, as rows without a filter
    // would read back just as well.
    EXPECT_GT(std::count_if(filters.begin(), filters.end(), [](int f) { return f != 0; }), 40);
}

TEST(PngTest, AnEmptyOrInconsistentPictureIsNotWritten) {
    PixelBuffer shortBuffer(4, 4);
    // One byte short of the 4 * 4 * 4 = 64 that its size calls for, so writing it would read past
    // the end of the buffer.
    shortBuffer.rgba.pop_back();
    for (const PixelBuffer& p : {PixelBuffer{}, PixelBuffer(0, 5), shortBuffer})
        EXPECT_THROW(EncodePng(p), PngError);
}

// --- What other programs write ---

TEST(PngTest, OtherColourTypesAndDepthsReadAsTheyLook) {
    // Whatever the file's format, the result is four bytes a pixel, so each case lists its
    // expected pixels as red, green, blue and alpha.
    struct Case {
        const char* name;
        std::string file;
        int width, height;
        Rgba rgba;
    };
    // Small samples are packed from the high bit down and stretched to 0..255: the bits 101 give
    // 255, 0, 255, and 0xf5 gives 15 * 17 = 255 and 5 * 17 = 85. Samples of 16 bits keep the high
    // byte, 0x1234 becoming 0x12. The 2-bit palette row 00 01 10 picks entries 0, 1 and 2; only
    // two alphas are given, so the third entry is opaque.
    const Case cases[] = {
        {"grey, 8 bits, a note chunk between",
         Png({Ihdr(2, 1, 8, 0), Chunk("tEXt", std::string("Title\0x", 7)),
              Idat(Bytes({0, 0x00, 0x80})), kEnd}),
         2, 1, {0, 0, 0, 255, 128, 128, 128, 255}},
        {"grey, 1 bit", Png({Ihdr(3, 1, 1, 0), Idat(Bytes({0, 0b10100000})), kEnd}), 3, 1,
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey, 4 bits", Png({Ihdr(2, 1, 4, 0), Idat(Bytes({0, 0xf5})), kEnd}), 2, 1,
         {255, 255, 255, 255, 85, 85, 85, 255}},
        {"grey, 16 bits, one value transparent",
         Png({Ihdr(2, 1, 16, 0), Chunk("tRNS", Bytes({0x12, 0x34})),
              Idat(Bytes({0, 0x12, 0x34, 0xab, 0xcd})), kEnd}),
         2, 1, {0x12, 0x12, 0x12, 0, 0xab, 0xab, 0xab, 255}},
        {"RGB, 8 bits, one colour transparent",
         Png({Ihdr(2, 1, 8, 2), Chunk("tRNS", Bytes({0, 1, 0, 2, 0, 3})),
              Idat(Bytes({0, 1, 2, 3, 1, 2, 4})), kEnd}),
         2, 1, {1, 2, 3, 0, 1, 2, 4, 255}},
        {"palette, 2 bits, with transparency",
         Png({Ihdr(3, 1, 2, 3), Chunk("PLTE", Bytes({10, 20, 30, 40, 50, 60, 70, 80, 90})),
              Chunk("tRNS", Bytes({0, 128})), Idat(Bytes({0, 0b00011000})), kEnd}),
         3, 1, {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}},
        {"grey and alpha, 8 bits", Png({Ihdr(1, 1, 8, 4), Idat(Bytes({0, 200, 100})), kEnd}),
         1, 1, {200, 200, 200, 100}},
        {"RGBA, 16 bits keep the high bytes",
         Png({Ihdr(1, 1, 16, 6), Idat(Bytes({0, 1, 0xff, 2, 0xff, 3, 0xff, 4, 0xff})), kEnd}),
         1, 1, {1, 2, 3, 4}},
        // Sub, Up, Average and Paeth rows, the data split over two IDAT chunks.
        {"every filter type",
         [] {
             // The first number of each four is the filter. Sub adds the left value: 10, 15, 20.
             // Up adds the one above: 11, 16, 21. Average adds half of left plus above, rounded
             // down: 5 + 11/2 = 10, 5 + 26/2 = 18, 5 + 39/2 = 24. The Paeth row adds 0 and takes
             // the value above each time: 10, 18, 24.
             const std::string data = Deflated(
                 Bytes({1, 10, 5, 5, 2, 1, 1, 1, 3, 5, 5, 5, 4, 0, 0, 0}));
             // The cut after five bytes falls inside one zlib stream, so the reader has to join
             // the chunks before it unpacks them.
             return Png({Ihdr(3, 4, 8, 0), Chunk("IDAT", data.substr(0, 5)),
                         Chunk("IDAT", data.substr(5)), kEnd});
         }(),
         3, 4, [] {
             Rgba out;
             // The unfiltered values row by row, each turned into an opaque grey pixel below.
             for (int v : {10, 15, 20, 11, 16, 21, 10, 18, 24, 10, 18, 24})
                 out.insert(out.end(), {static_cast<std::uint8_t>(v),
                                        static_cast<std::uint8_t>(v),
                                        static_cast<std::uint8_t>(v), 255});
             return out;
         }()},
        // Second pixel of the Paeth row: left 60, above 30, above-left 50; above and
        // above-left are equally near the guess of 40, and above wins the tie.
        {"Paeth tie", Png({Ihdr(2, 2, 8, 0), Idat(Bytes({0, 50, 30, 4, 10, 0})), kEnd}), 2, 2,
         {50, 50, 50, 255, 30, 30, 30, 255, 60, 60, 60, 255, 30, 30, 30, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer p;
        // An error ends the test here, because comparing a picture that was never filled would
        // only add misleading failures.
        ASSERT_NO_THROW(p = DecodePng(c.file));
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.rgba, c.rgba);
    }
}

// --- Damaged and foreign files ---

TEST(PngTest, DamagedOrForeignFilesAreRefusedWithTheReason) {
    const std::string good = EncodePng(Noise(5, 4, 7));
    const std::string grey = Ihdr(2, 2, 8, 0);
    // Fits the 2 by 2 grey header: each row is filter 0 and two samples. Cases that use this pair
    // unchanged have only the one fault they add.
    const std::string twoRows = Idat(Bytes({0, 1, 2, 0, 3, 4}));
    std::string flipped = good;
    // Ten bytes from the start of the type lie six bytes into the image data. A single bit is
    // turned and the stored checksum stays as it was, so the two no longer agree.
    flipped[good.find("IDAT") + 10] ^= 0x40;
    struct Case {
        const char* name;
        std::string file;
        const char* reason;  // a part of the error's text
    };
    // The end chunk is 12 bytes long. Cutting 12 removes it whole and cutting 6 leaves half of it,
    // while cutting 20 also takes the checksum and four data bytes of the chunk before, whose
    // length then points past the end. In the palette case six bytes make entries 0 and 1, so
    // sample 1 is still good and sample 2 is the first one refused.
    const Case cases[] = {
        {"empty", "", "signature"},
        {"another format", "\xff\xd8\xff\xe0\0\x10JFIF", "signature"},
        {"cut inside the image data", good.substr(0, good.size() - 20), "past the end"},
        {"cut inside the end chunk", good.substr(0, good.size() - 6), "inside a chunk"},
        {"cut before the end chunk", good.substr(0, good.size() - 12), "before its IEND"},
        {"a byte changed", flipped, "checksum"},
        {"no header first", Png({twoRows, grey, kEnd}), "not IHDR"},
        {"two headers", Png({grey, grey, twoRows, kEnd}), "second IHDR"},
        {"short header", Png({Chunk("IHDR", "12345"), twoRows, kEnd}), "wrong length"},
        {"no width", Png({Ihdr(0, 2, 8, 0), twoRows, kEnd}), "invalid"},
        {"far too large", Png({Ihdr(100000, 100000, 8, 6), twoRows, kEnd}), "too large"},
        {"depth of 3 bits", Png({Ihdr(2, 2, 3, 0), twoRows, kEnd}), "invalid"},
        {"RGB of 4 bits", Png({Ihdr(2, 2, 4, 2), twoRows, kEnd}), "invalid"},
        {"colour type 5", Png({Ihdr(2, 2, 8, 5), twoRows, kEnd}), "invalid"},
        {"interlaced", Png({Ihdr(2, 2, 8, 0, 1), twoRows, kEnd}), "interlaced"},
        {"no image data", Png({grey, kEnd}), "no image data"},
        {"image data that is not zlib", Png({grey, Chunk("IDAT", "not zlib at all"), kEnd}),
         "damaged"},
        {"one row of two", Png({grey, Idat(Bytes({0, 1, 2})), kEnd}), "ends early"},
        {"three rows of two", Png({grey, Idat(Bytes({0, 1, 2, 0, 3, 4, 0, 5, 6})), kEnd}),
         "more than"},
        {"filter type 5", Png({grey, Idat(Bytes({0, 1, 2, 5, 3, 4})), kEnd}),
         "unknown filter type 5"},
        {"image data split by a note",
         Png({grey, Chunk("IDAT", Deflated(Bytes({0, 1, 2, 0, 3, 4})).substr(0, 4)),
              Chunk("tEXt", "a"), Chunk("IDAT", Deflated(Bytes({0, 1, 2, 0, 3, 4})).substr(4)),
              kEnd}),
         "split"},
        {"unknown critical chunk", Png({grey, Chunk("ZZZZ", ""), twoRows, kEnd}),
         "does not know"},
        {"damaged chunk type", Png({grey, Chunk("ID@T", ""), twoRows, kEnd}), "damaged chunk"},
        {"palette picture without a palette", Png({Ihdr(2, 2, 8, 3), twoRows, kEnd}),
         "no palette"},
        {"palette entry out of range",
         Png({Ihdr(2, 2, 8, 3), Chunk("PLTE", Bytes({1, 2, 3, 4, 5, 6})), twoRows, kEnd}),
         "palette entry 2 of 2"},
        {"palette of 1-bit picture with 3 entries",
         Png({Ihdr(2, 2, 1, 3), Chunk("PLTE", Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9})), twoRows,
              kEnd}),
         "palette has the wrong length"},
        {"palette in a grey picture",
         Png({grey, Chunk("PLTE", Bytes({1, 2, 3})), twoRows, kEnd}), "grey PNG picture"},
        {"transparency in an RGBA picture",
         Png({Ihdr(1, 1, 8, 6), Chunk("tRNS", Bytes({0, 0})),
              Idat(Bytes({0, 1, 2, 3, 4})), kEnd}),
         "with alpha"},
        {"transparency of the wrong length",
         Png({grey, Chunk("tRNS", Bytes({0})), twoRows, kEnd}), "wrong length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_THROW would check only the type of the error. The text matters too: a file
        // refused for some other reason than the one it was made for has to fail the test.
        try {
            DecodePng(c.file);
            // Reached only when the reader returned normally.
            ADD_FAILURE() << "read without an error";
        } catch (const PngError& e) {
            // Looks for a part of the text, so the words around it are free to change.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // The good file itself reads.
    EXPECT_NO_THROW(DecodePng(good));
}

TEST(PngTest, LoadingADamagedOrMissingFileGivesNothing) {
    render_test::TempDir dir;
    const std::string good = EncodePng(Noise(3, 3, 9));
    // The stream is a temporary, so the file is closed at the end of the statement, before
    // anything loads it. Binary mode matters because the signature holds line-end bytes that a
    // text stream may alter.
    std::ofstream(dir / "cut.png", std::ios::binary) << good.substr(0, good.size() / 2);
    std::ofstream(dir / "good.png", std::ios::binary) << good;
    // DecodePng throws on such data, but LoadPng answers with an empty result, the same as for a
    // file that isn't there.
    EXPECT_FALSE(engine::sdl::SdlRenderBackend::LoadPng(dir / "cut.png").has_value());
    EXPECT_FALSE(engine::sdl::SdlRenderBackend::LoadPng(dir / "missing.png").has_value());
    auto loaded = engine::sdl::SdlRenderBackend::LoadPng(dir / "good.png");
    ASSERT_TRUE(loaded.has_value());
    // Made again from the same size and seed, so it equals the picture that was written.
    EXPECT_EQ(loaded->rgba, Noise(3, 3, 9).rgba);
}

}  // namespace
