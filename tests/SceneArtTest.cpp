// The scene's shared pictures kept between starts: a warm start reads every one of them from
// the cache and shows exactly what drawing them shows; two pictures sharing a recipe would
// swap places here.
#include "app/BoardTemplates.h"
#include "app/SceneKit.h"
#include "engine/Files.h"
#include "engine/SpriteCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Sprites = std::vector<std::pair<std::string, std::shared_ptr<engine::Sprite>>>;

// Pairs each shared picture with a label, in a fixed order. Both tests match pictures by position,
// so a picture added, dropped or moved here needs the same change in tests/data/pictures.txt. The
// shared pointers keep the sprites alive after the two Art objects are gone.
Sprites All(const scene::Art& a, const BoardTemplates::Art& b) {
    Sprites all = {{"panel", a.panel},
                   {"card", a.card},
                   {"button", a.button},
                   {"disc", a.disc},
                   {"circle", a.circle},
                   {"ring", a.ring},
                   {"glow", a.glow},
                   {"dot", a.dot},
                   {"rays", a.rays},
                   {"fill", a.fill},
                   {"ground", a.ground},
                   {"arrow", a.arrow},
                   {"hexagon", a.hexagon},
                   {"games", a.games},
                   {"cell", b.cellHexagon},
                   {"slot", b.slotHexagon},
                   {"board glow", b.glow},
                   {"merge arrow", b.arrow},
                   {"cell highlight", b.pattern}};
    // Icons follow the fixed entries in their own order and are labelled with the sprite's own
    // name.
    for (const auto& icon : a.icons) all.emplace_back(icon->name, icon);
    return all;
}

}  // namespace

TEST(SceneArt, AWarmStartReadsEveryPictureAndShowsWhatDrawingShows) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "vexalon-scene-art-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in place, so the cache path can only be
    // built after this call.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/sprites.cache";
    // Runs on a failed ASSERT too, since that returns from the test. The error_code overload keeps
    // a failed removal from throwing out of the destructor.
    struct Cleanup {
        std::string folder;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } cleanup{folder};

    // Made without a cache: this is what both the sizes and the pixels of the warm start are
    // compared with.
    const scene::Art drawnArt = scene::MakeArt();
    const BoardTemplates::Art drawnBoard = BoardTemplates::MakeArt();
    const Sprites drawn = All(drawnArt, drawnBoard);
    {
        // The block ends this cache's use before the warm one opens the same path, so the pictures
        // can pass between them only through the file. Both are given the same second argument.
        auto cold = std::make_shared<engine::SpriteCache>(path, "one build");
        const scene::Art coldArt = scene::MakeArt(cold);
        const BoardTemplates::Art coldBoard = BoardTemplates::MakeArt(cold);
        // Each picture is made when it is first needed, and only then.
        EXPECT_EQ(cold->Drawn(), 0);
        // Asking for the pixels is what makes a picture; the result itself is not needed.
        for (const auto& [name, sprite] : All(coldArt, coldBoard)) sprite->texture->Pixels();
        EXPECT_EQ(cold->Hits(), 0);
        EXPECT_EQ(cold->Drawn(), static_cast<int>(drawn.size()) - 1);  // all but the plain fill
        engine::FileWriter files(engine::FileWriter::Mode::Now);
        cold->Save(files);
    }
    auto warm = std::make_shared<engine::SpriteCache>(path, "one build");
    const scene::Art art = scene::MakeArt(warm);
    const BoardTemplates::Art board = BoardTemplates::MakeArt(warm);
    const Sprites read = All(art, board);
    // Fatal, because the loops below index both lists with the same i.
    ASSERT_EQ(read.size(), drawn.size());
    // The sizes come from the recipes: laying out reads no picture.
    for (std::size_t i = 0; i < read.size(); ++i) {
        // Only the drawn side is asked for pixels. Calling Pixels() on the warm side would count
        // as a hit and break the zero check after the loop.
        EXPECT_EQ(read[i].second->texture->Width(), drawn[i].second->texture->Pixels().width);
        EXPECT_EQ(read[i].second->texture->Height(), drawn[i].second->texture->Pixels().height);
    }
    EXPECT_EQ(warm->Hits(), 0);
    for (const auto& [name, sprite] : read) sprite->texture->Pixels();
    EXPECT_EQ(warm->Drawn(), 0);
    // The plain fill counts neither as drawn nor as a hit, hence one less than the list.
    EXPECT_EQ(warm->Hits(), static_cast<int>(read.size()) - 1);

    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(read[i].first);
        const engine::Sprite& r = *read[i].second;
        const engine::Sprite& d = *drawn[i].second;
        EXPECT_EQ(r.name, d.name);
        EXPECT_EQ(r.texture->Pixels().width, d.texture->Pixels().width);
        EXPECT_EQ(r.texture->Pixels().height, d.texture->Pixels().height);
        EXPECT_TRUE(r.texture->Pixels().rgba == d.texture->Pixels().rgba);
        // Borders belong to the sprite and not to its pixels, so equal bytes would not reveal a
        // wrong one.
        EXPECT_EQ(r.borderLeft, d.borderLeft);
        EXPECT_EQ(r.borderBottom, d.borderBottom);
        EXPECT_EQ(r.borderRight, d.borderRight);
        EXPECT_EQ(r.borderTop, d.borderTop);
    }
}

namespace {

// FNV-1a over the size and every byte.
std::uint64_t Digest(const engine::PixelBuffer& p) {
    // The standard 64-bit starting value; the multiplication wraps modulo 2^64, as unsigned
    // arithmetic does.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](std::uint8_t b) { h = (h ^ b) * 0x100000001b3ull; };
    // Sizes go in low byte first whatever the machine's byte order: 300 adds 44, 1, 0, 0. With
    // them, a 2x8 and a 4x4 picture of the same bytes are told apart.
    for (int v : {p.width, p.height})
        for (int k = 0; k < 4; ++k) add(static_cast<std::uint8_t>(v >> (8 * k)));
    for (std::uint8_t b : p.rgba) add(b);
    return h;
}

}  // namespace

// Every shared picture, to the byte, as the drawing code made it before it was made faster:
// tests/data/pictures.txt holds their digests.
TEST(SceneArt, EveryPictureIsTheSameToTheByteAsItsReference) {
    std::ifstream in(std::string(VEXALON_SOURCE_DIR) + "/tests/data/pictures.txt");
    ASSERT_TRUE(in) << "no tests/data/pictures.txt";
    std::vector<std::pair<std::string, std::string>> expected;
    for (std::string line; std::getline(in, line);) {
        // Split at the last space, as labels may hold spaces: "board glow 1f" gives "board glow"
        // and "1f".
        const auto space = line.rfind(' ');
        if (line.empty() || space == std::string::npos) continue;
        expected.emplace_back(line.substr(0, space), line.substr(space + 1));
    }
    const Sprites all = All(scene::MakeArt(), BoardTemplates::MakeArt());
    // Built in the format of the reference file, so a mismatch in count prints the whole current
    // list.
    std::ostringstream actual;
    for (const auto& [name, sprite] : all)
        actual << name << " " << std::hex << Digest(sprite->texture->Pixels()) << "\n";
    ASSERT_EQ(expected.size(), all.size()) << actual.str();
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::ostringstream digest;
        // Digests are compared as text: lower-case hex without leading zeros, so the reference
        // file must be written the same way.
        digest << std::hex << Digest(all[i].second->texture->Pixels());
        EXPECT_EQ(all[i].first, expected[i].first);
        EXPECT_EQ(digest.str(), expected[i].second) << all[i].first;
    }
}
