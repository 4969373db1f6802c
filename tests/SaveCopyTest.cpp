// The copy of the saves on the data folder: made in one folder and brought back in another it
// gives the same saved games, preferences and statistics; a damaged copy leaves every file as
// it was.
#include "TempFolder.h"
#include "app/SaveCopy.h"
#include "engine/Prefs.h"
#include "progress/GameConfig.h"
#include "progress/Statistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A Hexagon game on the field's first three slots, and the best score of a Square played.
std::string SavedGames() {
    // The slots come from the shipped layout, not from fixed indices, so the game fits the field
    // that BringBackSaves checks it against.
    const std::optional<RestoreRoom> room = ShippedRooms()("Hexagon");
    std::string cells;
    int placed = 0;
    // Both loops test the count, because ending the inner one alone would let the next i go on
    // adding cells.
    for (int i = 0; i < room->width && placed < 3; ++i)
        for (int j = 0; j < room->height && placed < 3; ++j)
            if (room->HasSlot(i, j)) {
                // The separator is left out before the first cell. The values follow the count, so
                // the three cells hold 1, 2 and 3.
                cells += std::string(placed ? ", " : "") + "{\"i\": " + std::to_string(i) +
                         ", \"j\": " + std::to_string(j) +
                         ", \"v\": " + std::to_string(placed + 1) + "}";
                ++placed;
            }
    return R"({"Hexagon": {"score": 30, "topScore": 90, "undo": 1, "hummer": 2, "cells": [)" +
           cells + R"(], "next": [2, 1, 1]}, "Square": {"score": 0, "topScore": 12, "undo": 0,
           "hummer": 0, "cells": [], "next": []}})";
}

struct Folder {
    TempFolder temp{"vexalon-copy"};
    fs::path Games() const { return temp.Path() / "jsonData.txt"; }
    fs::path Prefs() const { return temp.Path() / "prefs.json"; }
    // The data folder is one setting for the whole process, so the last call wins. Copying and
    // bringing back both work on the folder in use, and each test must switch between them.
    void Use() const { GameConfig::SetDataFolder(temp.Path().string()); }
};

TEST(SaveCopy, BroughtBackInAnotherFolderGivesTheSameGamesAndPreferences) {
    Folder from, to;
    WriteBytes(from.Games(), SavedGames());
    from.Use();
    engine::PreferenceStore fromPrefs(from.Prefs().string());
    fromPrefs.SetInt("coins", 420);
    fromPrefs.SetInt("tutorialProgress", 1);
    // The games come from the folder in use, but the preferences come from the store passed in,
    // which has not been saved here.
    const std::string copy = CopyOfSaves(fromPrefs);

    to.Use();
    engine::PreferenceStore toPrefs(to.Prefs().string());
    // Two traces the copy must remove: a balance it overwrites with 420, and a "MusicOn" it does
    // not hold.
    toPrefs.SetInt("coins", 5);
    toPrefs.SetInt("MusicOn", 0);
    // Nullopt means the copy was brought back.
    ASSERT_EQ(BringBackSaves(copy, toPrefs), std::nullopt);

    SaveProgressManager reader;
    std::string error;
    const auto expected = SaveBundle::Check(copy, ShippedRooms(), error);
    ASSERT_TRUE(expected) << error;
    EXPECT_EQ(reader.ReadSavedGames(), expected->games);
    EXPECT_EQ(expected->games.at("Hexagon").cells.size(), 3u);
    // The backup must match the new file; an older one could later restore games from before the
    // copy.
    EXPECT_EQ(FileBytes(to.Games()), FileBytes(fs::path(to.Games().string() + ".bak")));
    // A second store opened on the same path shows what reached the disk, not what toPrefs holds
    // in memory.
    const engine::PreferenceStore reread(to.Prefs().string());
    EXPECT_EQ(reread.All(), fromPrefs.All()) << "the preferences are the copy's, not a mix";
}

TEST(SaveCopy, TheStatisticsTravelWithTheSavesAndAnOlderCopyLeavesThemAlone) {
    Folder from, to;
    WriteBytes(from.Games(), SavedGames());
    from.Use();
    Statistics::Table played;
    Statistics::EndGame(played["Hexagon"], 30);
    // Set by hand after EndGame, so the table also carries a count besides those of the finished
    // game.
    played["Hexagon"].merges = 14;
    ASSERT_TRUE(Statistics::WriteFile(nullptr, played));
    engine::PreferenceStore fromPrefs(from.Prefs().string());
    const std::string copy = CopyOfSaves(fromPrefs);

    to.Use();
    engine::PreferenceStore toPrefs(to.Prefs().string());
    ASSERT_EQ(BringBackSaves(copy, toPrefs), std::nullopt);
    // This folder had no statistics before, so an equal table can only have come from the copy.
    EXPECT_EQ(Statistics::ReadFile(), played);
    EXPECT_EQ(FileBytes(to.temp.Path() / "statistics.json"),
              FileBytes(to.temp.Path() / "statistics.json.bak"));

    // A copy made before the statistics were kept still comes back, and keeps these.
    nlohmann::json older = nlohmann::json::parse(copy);
    older.erase("statistics.json");
    // The changed balance proves that this second copy was really applied, while the statistics
    // stayed as they were.
    older["prefs.json"]["coins"] = 77;
    ASSERT_EQ(BringBackSaves(older.dump(), toPrefs), std::nullopt);
    EXPECT_EQ(toPrefs.GetInt("coins"), 77);
    EXPECT_EQ(Statistics::ReadFile(), played);
}

TEST(SaveCopy, ADamagedCopyChangesNoFile) {
    Folder from, to;
    WriteBytes(from.Games(), SavedGames());
    from.Use();
    engine::PreferenceStore fromPrefs(from.Prefs().string());
    fromPrefs.SetInt("coins", 420);
    const std::string copy = CopyOfSaves(fromPrefs);

    to.Use();
    WriteBytes(to.Games(), R"({"Square": {"score": 3, "topScore": 3, "cells": [], "next": []}})");
    engine::PreferenceStore toPrefs(to.Prefs().string());
    toPrefs.SetInt("coins", 5);
    // Saved now so that there is a file whose bytes can be compared afterwards.
    toPrefs.Save();
    const std::string games = FileBytes(to.Games());
    const std::string prefs = FileBytes(to.Prefs());

    // One more cell, on a place of the Hexagon layout that has no slot.
    nlohmann::json onAHole = nlohmann::json::parse(copy);
    const std::optional<RestoreRoom> room = ShippedRooms()("Hexagon");
    // The break leaves only the inner loop; the comparison with the untouched copy stops the outer
    // one, so exactly one cell is added.
    for (int i = 0; i < room->width && onAHole == nlohmann::json::parse(copy); ++i)
        for (int j = 0; j < room->height; ++j)
            if (!room->HasSlot(i, j)) {
                onAHole["jsonData.txt"]["Hexagon"]["cells"].push_back(
                    {{"i", i}, {"j", j}, {"v", 1}});
                break;
            }
    ASSERT_NE(onAHole, nlohmann::json::parse(copy)) << "the layout has a place without a slot";

    nlohmann::json badStatistics = nlohmann::json::parse(copy);
    // The nested pairs become {"Hexagon": {"played": -1}}. Games and preferences stay good, so a
    // writer that stored them before checking the statistics would be caught below.
    badStatistics["statistics.json"] = {{"Hexagon", {{"played", -1}}}};

    for (const std::string& damaged :
         {copy.substr(0, copy.size() / 2), onAHole.dump(), badStatistics.dump()}) {
        EXPECT_NE(BringBackSaves(damaged, toPrefs), std::nullopt);
        EXPECT_EQ(FileBytes(to.Games()), games);
        EXPECT_EQ(FileBytes(to.Prefs()), prefs);
        // The store in memory must be untouched as well, or a later save would write the refused
        // values.
        EXPECT_EQ(toPrefs.GetInt("coins"), 5);
        EXPECT_FALSE(fs::exists(to.temp.Path() / "statistics.json"));
    }
}

}  // namespace
