// The text cache: pictures and widths come back byte for byte at the next start, other fonts'
// entries are never used, a file cut short, damaged or foreign costs one line in the log and
// a new file, and what is kept is what one start used.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/TextCache.h"
#include "TempFolder.h"

using namespace engine;

namespace {

constexpr const char* kFonts = "fonts-a";

// A white text's picture: one colour, every alpha depending on the seed.
PixelBuffer Lettering(int w, int h, int seed) {
    PixelBuffer p(w, h);
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = p.rgba[i + 1] = p.rgba[i + 2] = 255;
        p.rgba[i + 3] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed) * 31) % 256);
    }
    return p;
}

// Colours that vary too: kept whole.
PixelBuffer Coloured(int w, int h, int seed) {
    PixelBuffer p(w, h);
    for (std::size_t i = 0; i < p.rgba.size(); ++i)
        p.rgba[i] = static_cast<std::uint8_t>((i * 13 + static_cast<std::size_t>(seed)) % 251);
    return p;
}

bool Same(const PixelBuffer& a, const PixelBuffer& b) {
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

class TextCacheTest : public ::testing::Test {
protected:
    TextCacheTest() {
        previousSink =
            SetLogSink([this](LogLevel, const std::string& line) { log.push_back(line); });
    }
    ~TextCacheTest() override { SetLogSink(std::move(previousSink)); }

    // One start that asks for the pictures "p<seed>" and the widths "w<seed>" it is given, makes
    // what is missing, and saves.
    struct Start {
        std::vector<PixelBuffer> pictures;
        std::vector<int> widths;
        int hits = 0, made = 0;
    };
    Start Run(const std::vector<int>& pictures, const std::vector<int>& widths,
              const std::string& fonts = kFonts) {
        Start s;
        TextCache cache(path, fonts);
        for (int seed : pictures) {
            const std::string recipe = "p" + std::to_string(seed);
            std::optional<PixelBuffer> kept = cache.Picture(recipe);
            if (!kept) {
                kept = seed % 2 ? Lettering(10 + seed, 7, seed) : Coloured(5, 3 + seed, seed);
                cache.KeepPicture(recipe, *kept);
            }
            s.pictures.push_back(*kept);
        }
        for (int seed : widths) {
            const std::string recipe = "w" + std::to_string(seed);
            std::optional<int> kept = cache.Width(recipe);
            if (!kept) {
                kept = 100 + seed;
                cache.KeepWidth(recipe, *kept);
            }
            s.widths.push_back(*kept);
        }
        FileWriter files(FileWriter::Mode::Now);
        cache.Save(files);
        s.hits = cache.Hits();
        s.made = cache.Made();
        return s;
    }

    TempFolder folder{"vexalon-text-cache"};
    const std::filesystem::path& dir = folder.Path();
    std::string path = (dir / "texts.cache").string();
    std::vector<std::string> log;
    LogSink previousSink;
};

TEST_F(TextCacheTest, TheNextStartReadsEveryPictureAndWidthAsMadeAndMakesNone) {
    const Start first = Run({1, 2, 3}, {4, 5});
    EXPECT_EQ(first.made, 5);
    EXPECT_EQ(first.hits, 0);
    const std::string written = FileBytes(path);
    const Start second = Run({1, 2, 3}, {4, 5});
    EXPECT_EQ(second.made, 0);
    EXPECT_EQ(second.hits, 5);
    ASSERT_EQ(second.pictures.size(), first.pictures.size());
    for (std::size_t i = 0; i < first.pictures.size(); ++i)
        EXPECT_TRUE(Same(first.pictures[i], second.pictures[i])) << "picture " << i;
    EXPECT_EQ(second.widths, first.widths);
    // Nothing new: the file is not written again.
    EXPECT_EQ(FileBytes(path), written);
    EXPECT_TRUE(log.empty());
}

TEST_F(TextCacheTest, AStartKeepsWhatItUsedAndDropsWhatNoStartNeedsAnyMore) {
    Run({1, 2}, {3});
    // A start that needs another text writes the file anew with only its own entries.
    Run({2, 5}, {});
    const Start third = Run({1, 2, 5}, {3});
    EXPECT_EQ(third.hits, 2);  // 2 and 5
    EXPECT_EQ(third.made, 2);  // 1 and the width 3 were dropped
}

TEST_F(TextCacheTest, APictureOnlyMeasuredIsKeptForTheStartThatDrawsIt) {
    const Start first = Run({1, 2}, {3});
    {
        TextCache cache(path, kFonts);
        const std::optional<std::pair<int, int>> size = cache.PictureSize("p1");
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, std::pair(first.pictures[0].width, first.pictures[0].height));
        EXPECT_EQ(cache.PictureSize("w3"), std::nullopt);  // a width has no picture
        EXPECT_EQ(cache.PictureSize("p9"), std::nullopt);
        // Something new, so the file is written again with what this start used.
        cache.KeepWidth("w4", 104);
        FileWriter files(FileWriter::Mode::Now);
        cache.Save(files);
    }
    TextCache next(path, kFonts);
    const std::optional<PixelBuffer> kept = next.Picture("p1");
    ASSERT_TRUE(kept);
    EXPECT_TRUE(Same(*kept, first.pictures[0]));
    EXPECT_EQ(next.Picture("p2"), std::nullopt);  // neither measured nor read: dropped
}

TEST_F(TextCacheTest, AfterSavingNothingNewIsTakenSoALongGameDoesNotGrowTheFile) {
    TextCache cache(path, kFonts);
    cache.KeepWidth("w1", 11);
    FileWriter files(FileWriter::Mode::Now);
    cache.Save(files);
    EXPECT_FALSE(cache.Taking());
    cache.KeepWidth("w2", 12);
    cache.KeepPicture("p3", Lettering(4, 4, 3));
    cache.Save(files);
    TextCache next(path, kFonts);
    EXPECT_EQ(next.Width("w1"), 11);
    EXPECT_EQ(next.Width("w2"), std::nullopt);
    EXPECT_EQ(next.Picture("p3"), std::nullopt);
}

TEST_F(TextCacheTest, OtherFontsEntriesAreNeverUsed) {
    Run({1}, {2});
    const Start other = Run({1}, {2}, "fonts-b");
    EXPECT_EQ(other.hits, 0);
    EXPECT_EQ(other.made, 2);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("other fonts"), std::string::npos) << log[0];
}

TEST_F(TextCacheTest, APictureAndAWidthOfOneRecipeAreTwoEntries) {
    TextCache cache(path, kFonts);
    cache.KeepWidth("same", 7);
    EXPECT_EQ(cache.Picture("same"), std::nullopt);
    cache.KeepPicture("same", Lettering(3, 2, 1));
    EXPECT_EQ(cache.Width("same"), std::nullopt);
}

// Each way a file can go wrong, applied to a good file of three pictures and two widths.
struct Damage {
    const char* name;
    void (*apply)(std::string& bytes);
};

class TextCacheDamage : public TextCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(TextCacheDamage, CostsOneLineAndANewFileNeverAWrongPicture) {
    const Start good = Run({1, 2, 3}, {4, 5});
    std::string bytes = FileBytes(path);
    GetParam().apply(bytes);
    WriteBytes(path, bytes);
    const Start after = Run({1, 2, 3}, {4, 5});
    EXPECT_EQ(after.hits, 0);
    EXPECT_EQ(after.made, 5);
    ASSERT_EQ(after.pictures.size(), good.pictures.size());
    for (std::size_t i = 0; i < good.pictures.size(); ++i)
        EXPECT_TRUE(Same(after.pictures[i], good.pictures[i])) << "picture " << i;
    EXPECT_EQ(after.widths, good.widths);
    EXPECT_EQ(log.size(), 1u);
    // The file made afresh serves the start after.
    log.clear();
    EXPECT_EQ(Run({1, 2, 3}, {4, 5}).hits, 5);
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TextCacheDamage,
    ::testing::Values(
        Damage{"CutInHalf", [](std::string& b) { b.resize(b.size() / 2); }},
        Damage{"LastByteGone", [](std::string& b) { b.pop_back(); }},
        Damage{"OneAlphaFlipped", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
        Damage{"ChecksumFlipped", [](std::string& b) { b.back() ^= 1; }},
        Damage{"NotACache", [](std::string& b) { b = "hello, world\n" + b; }},
        Damage{"Empty", [](std::string& b) { b.clear(); }},
        Damage{"Garbage", [](std::string& b) { b.assign(b.size(), '\xff'); }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST_F(TextCacheTest, AFileOverTheLimitIsNotRead) {
    Run({1}, {});
    std::filesystem::resize_file(path, TextCache::kMaxBytes + 1);
    EXPECT_EQ(Run({1}, {}).hits, 0);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_LT(std::filesystem::file_size(path), TextCache::kMaxBytes);
}

TEST_F(TextCacheTest, WithoutAPathNothingIsKept) {
    TextCache cache("", kFonts);
    EXPECT_FALSE(cache.Enabled());
    cache.KeepWidth("w1", 3);
    EXPECT_EQ(cache.Width("w1"), std::nullopt);
    FileWriter files(FileWriter::Mode::Now);
    cache.Save(files);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(HashBytes, EveryByteAndItsPlaceCount) {
    std::string bytes(1000, 'a');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 256);
    const std::uint64_t h = HashBytes(bytes);
    for (std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{500}, std::size_t{999}}) {
        std::string changed = bytes;
        changed[at] ^= 1;
        EXPECT_NE(HashBytes(changed), h) << "byte " << at;
    }
    std::string swapped = bytes;
    std::swap(swapped[0], swapped[8]);
    EXPECT_NE(HashBytes(swapped), h);
    EXPECT_NE(HashBytes(bytes.substr(0, 999)), h);
    EXPECT_NE(HashBytes(bytes, 1), h);
}

}  // namespace
