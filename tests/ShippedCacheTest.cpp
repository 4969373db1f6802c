// The caches made at build time beside the executable: a fresh data folder reads them instead
// of drawing, the data folder's own file wins once there is one, nothing is ever written to
// them, and one that does not match the build is ignored with one line in the log.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SpriteCache.h"
#include "engine/TextCache.h"
#include "TempFolder.h"

using namespace engine;

namespace {

// Every byte depends on the seed, so a picture tells its maker apart.
PixelBuffer Pattern(int w, int h, int seed) {
    PixelBuffer p(w, h);
    for (std::size_t i = 0; i < p.rgba.size(); ++i)
        p.rgba[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed) * 31) % 251);
    return p;
}

const std::vector<std::string> kRecipes = {"disc 192", "rays 512 18", "icon gear 128"};

class ShippedCacheTest : public ::testing::Test {
protected:
    ShippedCacheTest() {
        previousSink =
            SetLogSink([this](LogLevel, const std::string& line) { log.push_back(line); });
    }
    ~ShippedCacheTest() override { SetLogSink(std::move(previousSink)); }

    struct Start {
        int drawn = 0, hits = 0;
    };
    // One start of the sprite cache on `dataFile` with `shippedFile`: asks for every recipe.
    Start Sprites(const std::string& build = "build-a") {
        SpriteCache cache(dataSprites, build, shippedSprites);
        Start s;
        for (std::size_t i = 0; i < kRecipes.size(); ++i)
            (void)cache.Get(kRecipes[i], [&, i] {
                ++s.drawn;
                return Pattern(9 + static_cast<int>(i), 7, static_cast<int>(i));
            });
        FileWriter files(FileWriter::Mode::Now);
        cache.Save(files);
        s.hits = cache.Hits();
        return s;
    }
    // The same with the text cache: a picture and a width for each recipe.
    Start Texts(const std::string& fonts = "fonts-a") {
        TextCache cache(dataTexts, fonts, shippedTexts);
        Start s;
        for (std::size_t i = 0; i < kRecipes.size(); ++i) {
            const int n = static_cast<int>(i);
            if (!cache.Picture("picture " + kRecipes[i])) {
                ++s.drawn;
                cache.KeepPicture("picture " + kRecipes[i], Pattern(5, 4 + n, 3));
            }
            if (!cache.Width("width " + kRecipes[i])) {
                ++s.drawn;
                cache.KeepWidth("width " + kRecipes[i], 40 + n);
            }
        }
        FileWriter files(FileWriter::Mode::Now);
        cache.Save(files);
        s.hits = cache.Hits();
        return s;
    }
    // Makes the shipped files as the build does: a first start on a folder of its own.
    void Ship() {
        Sprites();
        Texts();
        std::filesystem::create_directories(dir / "first-start");
        std::filesystem::rename(dataSprites, shippedSprites);
        std::filesystem::rename(dataTexts, shippedTexts);
        log.clear();
    }

    TempFolder folder{"vexalon-shipped-cache"};
    const std::filesystem::path& dir = folder.Path();
    std::string dataSprites = (dir / "sprites.cache").string();
    std::string dataTexts = (dir / "texts.cache").string();
    std::string shippedSprites = (dir / "first-start" / "sprites.cache").string();
    std::string shippedTexts = (dir / "first-start" / "texts.cache").string();
    std::vector<std::string> log;
    LogSink previousSink;
};

}  // namespace

TEST_F(ShippedCacheTest, AFreshDataFolderReadsTheShippedFilesAndWritesNothing) {
    Ship();
    const std::string sprites = FileBytes(shippedSprites), texts = FileBytes(shippedTexts);
    const Start s = Sprites(), t = Texts();
    EXPECT_EQ(s.drawn, 0);
    EXPECT_EQ(s.hits, 3);
    EXPECT_EQ(t.drawn, 0);
    EXPECT_EQ(t.hits, 6);
    // Nothing new: the data folder gets no file, and the shipped ones stay as they were.
    EXPECT_FALSE(std::filesystem::exists(dataSprites));
    EXPECT_FALSE(std::filesystem::exists(dataTexts));
    EXPECT_EQ(FileBytes(shippedSprites), sprites);
    EXPECT_EQ(FileBytes(shippedTexts), texts);
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(ShippedCacheTest, WhatIsDrawnAnewGoesToTheDataFolderWithTheShippedPictures) {
    Ship();
    const std::string sprites = FileBytes(shippedSprites);
    {
        SpriteCache cache(dataSprites, "build-a", shippedSprites);
        (void)cache.Get(kRecipes[0], [] { return Pattern(1, 1, 0); });
        (void)cache.Get("panel 300", [] { return Pattern(6, 6, 9); });
        FileWriter files(FileWriter::Mode::Now);
        cache.Save(files);
        EXPECT_EQ(cache.Drawn(), 1);
    }
    EXPECT_EQ(FileBytes(shippedSprites), sprites);
    // The data folder's file now holds the shipped pictures too, and wins from here on.
    std::filesystem::remove(shippedSprites);
    EXPECT_EQ(Sprites().drawn, 0);
    SpriteCache next(dataSprites, "build-a", shippedSprites);
    int drawn = 0;
    (void)next.Get("panel 300", [&] {
        ++drawn;
        return Pattern(6, 6, 9);
    });
    EXPECT_EQ(drawn, 0);
}

TEST_F(ShippedCacheTest, TheDataFoldersOwnFileComesFirst) {
    Ship();
    // The data folder's files are of another build and other fonts: they are read (and
    // dropped), not the shipped ones, which a later start of that build would read again.
    Sprites("build-b");
    Texts("fonts-b");
    log.clear();
    EXPECT_EQ(Sprites().drawn, 3);
    EXPECT_EQ(Texts().drawn, 6);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find(dataSprites), std::string::npos) << log[0];
    EXPECT_NE(log[1].find(dataTexts), std::string::npos) << log[1];
}

// Shipped files that do not belong to this build: each is ignored with one line in the log
// naming it, the pictures are drawn, and the data folder gets a good file of its own.
struct Mismatch {
    const char* name;
    bool sprites;  // which cache's file is spoiled
    void (*spoil)(std::string& bytes);
    const char* build;  // the build (or the fonts) of the start that reads it
    const char* says;   // what its log line says
};

class ShippedMismatch : public ShippedCacheTest, public ::testing::WithParamInterface<Mismatch> {};

TEST_P(ShippedMismatch, IsIgnoredWithOneLineAndTheDataFolderGetsItsOwnFile) {
    const Mismatch& m = GetParam();
    Ship();
    const std::string& shipped = m.sprites ? shippedSprites : shippedTexts;
    std::string bytes = FileBytes(shipped);
    m.spoil(bytes);
    WriteBytes(shipped, bytes);
    const Start s = m.sprites ? Sprites(m.build) : Texts(m.build);
    EXPECT_EQ(s.hits, 0);
    EXPECT_EQ(s.drawn, m.sprites ? 3 : 6);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(shipped), std::string::npos) << log[0];
    EXPECT_NE(log[0].find(m.says), std::string::npos) << log[0];
    EXPECT_EQ(FileBytes(shipped), bytes);
    log.clear();
    const Start again = m.sprites ? Sprites(m.build) : Texts(m.build);
    EXPECT_EQ(again.drawn, 0);
    EXPECT_TRUE(log.empty()) << log.front();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ShippedMismatch,
    ::testing::Values(
        Mismatch{"SpritesOfAnotherBuild", true, [](std::string&) {}, "build-b",
                 "another build's pictures"},
        Mismatch{"SpritesOfAnotherVersion", true, [](std::string& b) { b[16] = '1'; }, "build-a",
                 "another build's pictures"},
        Mismatch{"SpritesCutShort", true, [](std::string& b) { b.resize(20); }, "build-a",
                 "not a sprite cache"},
        Mismatch{"TextsOfOtherFonts", false, [](std::string&) {}, "fonts-b", "other fonts"},
        Mismatch{"TextsOfAnotherVersion", false, [](std::string& b) { b[14] = '0'; }, "fonts-a",
                 "not a text cache"},
        Mismatch{"TextsCutShort", false, [](std::string& b) { b.resize(b.size() - 40); }, "fonts-a",
                 "cut short or damaged"}),
    [](const ::testing::TestParamInfo<Mismatch>& info) { return info.param.name; });
