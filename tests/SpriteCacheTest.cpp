// The sprite cache: pictures come back byte for byte at the next start, another build's are
// never shown, and a file that is cut short, damaged or foreign costs a redraw and one line
// in the log, never a wrong picture or a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SpriteArt.h"
#include "engine/SpriteCache.h"
#include "TempFolder.h"

using namespace engine;

namespace {

constexpr const char* kBuild = "build-a";

// A picture that tells its maker apart: every byte depends on the seed.
PixelBuffer Pattern(int w, int h, int seed) {
    PixelBuffer p(w, h);
    for (std::size_t i = 0; i < p.rgba.size(); ++i)
        p.rgba[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed) * 31) % 251);
    return p;
}

bool Same(const PixelBuffer& a, const PixelBuffer& b) {
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

class SpriteCacheTest : public ::testing::Test {
protected:
    SpriteCacheTest() {
        path = (dir / "sprites.cache").string();
        previousSink =
            SetLogSink([this](LogLevel, const std::string& line) { log.push_back(line); });
    }
    ~SpriteCacheTest() override {
        SetLogSink(std::move(previousSink));
    }

    // One start: asks for every picture in `wanted` (recipe, seed), then saves.
    struct Start {
        std::vector<PixelBuffer> pictures;
        int hits = 0, drawn = 0, draws = 0;
    };
    Start Run(const std::vector<std::pair<std::string, int>>& wanted,
              const std::string& build = kBuild) {
        Start s;
        SpriteCache cache(path, build);
        for (const auto& [recipe, seed] : wanted)
            s.pictures.push_back(cache.Get(recipe, [&, seed = seed] {
                ++s.draws;
                return Pattern(13 + seed, 9, seed);
            }));
        FileWriter files(FileWriter::Mode::Now);
        cache.Save(files);
        s.hits = cache.Hits();
        s.drawn = cache.Drawn();
        return s;
    }

    std::string FileBytes() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteBytes(const std::string& bytes) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    TempFolder folder{"vexalon-sprite-cache"};
    const std::filesystem::path& dir = folder.Path();
    std::string path;
    std::vector<std::string> log;
    LogSink previousSink;
};

const std::vector<std::pair<std::string, int>> kThree = {
    {"disc 192", 1}, {"rays 512 18 0.45", 2}, {"icon gear 128", 3}};

}  // namespace

TEST_F(SpriteCacheTest, TheNextStartReadsEveryPictureByteForByteAndDrawsNone) {
    Start first = Run(kThree);
    EXPECT_EQ(first.draws, 3);
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto written = std::filesystem::last_write_time(path);

    Start second = Run(kThree);
    EXPECT_EQ(second.draws, 0);
    EXPECT_EQ(second.hits, 3);
    for (std::size_t i = 0; i < kThree.size(); ++i)
        EXPECT_TRUE(Same(second.pictures[i], first.pictures[i])) << kThree[i].first;
    // Nothing new was drawn, so nothing was written.
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(SpriteCacheTest, ARecipeWithOtherNumbersIsAnotherPicture) {
    Run({{"ring 128 10", 1}});
    Start s = Run({{"ring 128 10", 1}, {"ring 128 10.5", 2}});
    EXPECT_EQ(s.hits, 1);
    EXPECT_EQ(s.draws, 1);
    EXPECT_TRUE(Same(s.pictures[1], Pattern(15, 9, 2)));
    // The picture drawn later joins those kept: a third start draws nothing.
    EXPECT_EQ(Run({{"ring 128 10", 1}, {"ring 128 10.5", 2}}).draws, 0);
}

TEST_F(SpriteCacheTest, AnotherBuildsPicturesAreNeverShown) {
    Run(kThree, "build-a");
    Start other = Run(kThree, "build-b");
    EXPECT_EQ(other.hits, 0);
    EXPECT_EQ(other.draws, 3);
    // The file now belongs to the new build.
    EXPECT_EQ(Run(kThree, "build-b").draws, 0);
}

TEST_F(SpriteCacheTest, WithoutAPathNothingIsKept) {
    path.clear();
    EXPECT_EQ(Run(kThree).draws, 3);
    EXPECT_EQ(Run(kThree).draws, 3);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// Each way the file can go wrong, and how many of the three pictures must still be read from
// it: the rest are drawn again, with one line in the log, and written back whole.
struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> change;
    int stillRead;
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class SpriteCacheDamage : public SpriteCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SpriteCacheDamage, CostsARedrawAndOneLineNeverAWrongPicture) {
    const Damage& damage = GetParam();
    Start first = Run(kThree);
    WriteBytes(damage.change(FileBytes()));

    Start s = Run(kThree);
    EXPECT_EQ(s.hits, damage.stillRead);
    EXPECT_EQ(s.draws, 3 - damage.stillRead);
    for (std::size_t i = 0; i < kThree.size(); ++i)
        EXPECT_TRUE(Same(s.pictures[i], first.pictures[i])) << kThree[i].first;
    EXPECT_EQ(log.size(), 1u);
    for (const auto& line : log) EXPECT_NE(line.find("sprite cache"), std::string::npos) << line;

    // Mended: the start after reads everything.
    log.clear();
    EXPECT_EQ(Run(kThree).hits, 3);
    EXPECT_TRUE(log.empty());
}

// Where a picture's pixels start in the file: after its recipe, two sizes, the checksum and
// the size of what follows (4 + recipe + 4 + 4 + 8 + 4 bytes).
std::size_t PixelsOf(const std::string& file, const std::string& recipe) {
    std::size_t at = file.find(recipe);
    if (at == std::string::npos) throw std::runtime_error("no " + recipe + " in the file");
    return at + recipe.size() + 20;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SpriteCacheDamage,
    ::testing::Values(
        Damage{"cut_in_the_last_picture",
               [](const std::string& f) { return f.substr(0, f.size() - 100); }, 2},
        Damage{"cut_inside_a_header",
               [](const std::string& f) { return f.substr(0, PixelsOf(f, "icon gear 128") - 6); },
               2},
        Damage{"a_changed_pixel",
               [](const std::string& f) {
                   std::string g = f;
                   g[PixelsOf(g, "rays 512 18 0.45") + 40] ^= 0x10;
                   return g;
               },
               2},
        Damage{"two_words_swapped",
               [](const std::string& f) {
                   std::string g = f;
                   const std::size_t at = PixelsOf(g, "disc 192");
                   for (int k = 0; k < 8; ++k) std::swap(g[at + k], g[at + 8 + k]);
                   return g;
               },
               2},
        Damage{"an_impossible_size",
               [](const std::string& f) {
                   std::string g = f;
                   g[PixelsOf(g, "disc 192") - 17] = '\x7f';  // the width's top byte
                   return g;
               },
               0},
        Damage{"not_a_cache", [](const std::string&) { return std::string("{\"coins\": 3}"); }, 0},
        Damage{"empty", [](const std::string&) { return std::string(); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The size limit holds before anything is read: a huge file is not taken in.
TEST_F(SpriteCacheTest, AFileOverTheLimitIsNotRead) {
    Run(kThree);
    std::filesystem::resize_file(path, SpriteCache::kMaxBytes + 1);
    EXPECT_EQ(Run(kThree).draws, 3);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_LT(std::filesystem::file_size(path), SpriteCache::kMaxBytes);
}

// A lazy picture costs nothing until its pixels are needed: laying out reads its size, the
// first use draws (or reads) it once, and Save writes it from the texture itself.
TEST_F(SpriteCacheTest, ALazyPictureIsMadeOnFirstUseOnlyAndTheNextStartReadsIt) {
    int draws = 0;
    auto drawWith = [&](int seed) {
        return [&draws, seed] {
            ++draws;
            return Pattern(13 + seed, 9, seed);
        };
    };
    {
        auto cache = std::make_shared<SpriteCache>(path, kBuild);
        auto shown = SpriteCache::Lazy(cache, "disc 192", 14, 9, drawWith(1), "disc");
        auto hidden = SpriteCache::Lazy(cache, "rays 512 18 0.45", 15, 9, drawWith(2), "rays");
        EXPECT_EQ(shown->Width(), 14);
        EXPECT_EQ(shown->Height(), 9);
        EXPECT_FALSE(shown->IsMade());
        EXPECT_EQ(draws, 0);
        EXPECT_TRUE(Same(shown->Pixels(), Pattern(14, 9, 1)));
        shown->Pixels();
        EXPECT_EQ(draws, 1);
        EXPECT_FALSE(hidden->IsMade());
        FileWriter files(FileWriter::Mode::Now);
        cache->Save(files);
    }
    // The drawn one is read; the one never shown is drawn by whoever first needs it.
    Start next = Run({{"disc 192", 1}, {"rays 512 18 0.45", 2}});
    EXPECT_EQ(next.hits, 1);
    EXPECT_EQ(next.draws, 1);
    EXPECT_TRUE(Same(next.pictures[0], Pattern(14, 9, 1)));
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(SpriteCacheTest, ALazyPictureMadeAtAnotherSizeThanItsRecipeSaysIsRefused) {
    auto cache = std::make_shared<SpriteCache>(path, kBuild);
    auto texture =
        SpriteCache::Lazy(cache, "disc 192", 20, 9, [] { return Pattern(14, 9, 1); }, "disc");
    EXPECT_THROW(texture->Pixels(), std::logic_error);
    // Nothing half made is shown or kept.
    EXPECT_FALSE(texture->IsMade());
    FileWriter files(FileWriter::Mode::Now);
    cache->Save(files);
    EXPECT_EQ(Run({{"disc 192", 1}}).draws, 1);
}

// Most pictures are one colour shaded by alpha alone, their clear pixels white or nothing,
// and are kept as those two colours and their alpha: they come back to the byte, and a
// damaged alpha byte is caught like any other.
TEST_F(SpriteCacheTest, APictureOfTwoShadesComesBackToTheByteAndItsDamageIsCaught) {
    // Shown pixels of one colour; clear ones of the same colour or of none.
    auto tinted = [](int seed, bool clearIsBlack) {
        PixelBuffer p = Pattern(21, 11, seed);
        for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
            if (i % 12 == 0) p.rgba[i + 3] = 0;
            const bool clear = p.rgba[i + 3] == 0 && clearIsBlack;
            p.rgba[i] = clear ? 0 : 250, p.rgba[i + 1] = clear ? 0 : 128;
            p.rgba[i + 2] = clear ? 0 : 7;
        }
        return p;
    };
    const std::vector<std::pair<std::string, int>> wanted = {{"glow 128", 1}, {"dot 48", 2}};
    auto run = [&] {
        Start s;
        SpriteCache cache(path, kBuild);
        for (const auto& [recipe, seed] : wanted)
            s.pictures.push_back(cache.Get(recipe, [&, seed = seed] {
                ++s.draws;
                return tinted(seed, seed == 2);
            }));
        FileWriter files(FileWriter::Mode::Now);
        cache.Save(files);
        s.hits = cache.Hits();
        return s;
    };
    run();
    // A quarter of the four channels, and the colours once.
    EXPECT_LT(FileBytes().size(), 2 * (21 * 11 + 100));
    Start read = run();
    EXPECT_EQ(read.draws, 0);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        EXPECT_TRUE(Same(read.pictures[i], tinted(wanted[i].second, wanted[i].second == 2)))
            << wanted[i].first;

    std::string bytes = FileBytes();
    bytes[PixelsOf(bytes, "dot 48") + 8 + 100] ^= 0x01;  // past the colours, in the alpha
    WriteBytes(bytes);
    Start damaged = run();
    EXPECT_EQ(damaged.hits, 1);
    EXPECT_EQ(damaged.draws, 1);
    EXPECT_TRUE(Same(damaged.pictures[1], tinted(2, true)));
    EXPECT_EQ(log.size(), 1u);
}
