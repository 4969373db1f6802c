// The copy of the saves that moves a player's games between devices: a copy made from the
// saved games and preferences comes back the same, and a copy that is damaged anywhere is
// refused with a reason, whatever part of it is wrong.
#include "progress/SaveBundle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A field of 3 x 4 slots with a hole at (1, 1), the ladder 1..12.
std::optional<RestoreRoom> Room(const std::string& key) {
    // The two keys stand for the known fields. Nullopt tells SaveBundle::Check that a field is
    // unknown, which is what the "Spiral" case below relies on.
    if (key != "Hexagon" && key != "Square") return std::nullopt;
    RestoreRoom room;
    room.width = 3;
    room.height = 4;
    // The index i is the outer one, so slot (i, j) becomes entry i * 4 + j: the hole at (1, 1) is
    // entry 5 of 12. Swapping the loops would move it.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) room.slots.push_back(!(i == 1 && j == 1));
    room.poolCells = 108;
    for (int v = 1; v <= 12; ++v) room.ladder.push_back(v);
    return room;
}

// Both games fit Room: the cells (0, 0) and (2, 3) are opposite corners of the field, and their
// values 3 and 1 are on the ladder. Square has no cells and no next values, yet must be accepted,
// because a best score can outlast the game itself.
const char* const kGames = R"({
  "Hexagon": {"score": 40, "topScore": 75, "undo": 1, "hummer": 0,
              "cells": [{"i": 0, "j": 0, "v": 3}, {"i": 2, "j": 3, "v": 1}], "next": [1, 2, 1]},
  "Square": {"score": 0, "topScore": 12, "undo": 0, "hummer": 0, "cells": [], "next": []}
})";
const char* const kPrefs = R"({"coins": 120, "tutorialProgress": 1, "SfxOn": 0})";

// The text is joined without being parsed, so a case can put something malformed in one part while
// the other two stay good. The head holds bare members, without the outer braces or a trailing
// comma.
std::string Copy(const std::string& games = kGames, const std::string& prefs = kPrefs,
                 const std::string& head = R"("format": "Vexalon saves", "version": 1)") {
    return "{" + head + R"(, "jsonData.txt": )" + games + R"(, "prefs.json": )" + prefs + "}";
}

// The copy with a statistics member.
std::string WithStatistics(const std::string& statistics) {
    std::string copy = Copy();
    // The closing brace comes off so that one more member can follow; the return line puts it
    // back.
    copy.pop_back();
    return copy + R"(, "statistics.json": )" + statistics + "}";
}

// The caller supplies "scores" and "open". The fixed part ends in a comma, so the members must not
// be empty and must not end in a comma themselves.
std::string Statistics(const std::string& members) {
    return R"({"Square": {"played": 2, "best": 12, "highest": 5, "merges": 9, "explosions": 0,
              "secondChances": 1, )" +
           members + "}}";
}

TEST(SaveBundle, ACopyComesBackWithEveryGameAndPreference) {
    std::string error;
    const auto made = SaveBundle::Check(Copy(), Room, error);
    // The fatal form ends the test here, before the result is dereferenced.
    ASSERT_TRUE(made) << error;
    ASSERT_EQ(made->games.size(), 2u);
    const SaveProgress& hexagon = made->games.at("Hexagon");
    EXPECT_EQ(hexagon.score, 40);
    EXPECT_EQ(hexagon.topScore, 75);
    EXPECT_EQ(hexagon.cells.size(), 2u);
    EXPECT_EQ(hexagon.nextCells, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(made->games.at("Square").topScore, 12);
    // The map orders its keys, so the order of the members in kPrefs does not matter. "SfxOn" must
    // be present with 0, not dropped as if it were unset.
    EXPECT_EQ(made->prefs,
              (std::map<std::string, int>{{"SfxOn", 0}, {"coins", 120}, {"tutorialProgress", 1}}));
    EXPECT_FALSE(made->statistics) << "a copy made before the statistics holds none";

    // Exported again, the copy reads back the same.
    const std::string again = SaveBundle::Export(nlohmann::json::parse(kGames), made->prefs);
    const auto back = SaveBundle::Check(again, Room, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->games, made->games);
    EXPECT_EQ(back->prefs, made->prefs);
}

TEST(SaveBundle, TheStatisticsComeBackWithTheSaves) {
    std::string error;
    const auto made = SaveBundle::Check(
        WithStatistics(Statistics(R"("scores": [3, 12], "open": true)")), Room, error);
    ASSERT_TRUE(made) << error;
    ASSERT_TRUE(made->statistics);
    // The text's "played" and "scores" arrive as gamesPlayed and lastScores, with the scores in
    // the order written.
    const FieldStatistics& square = made->statistics->at("Square");
    EXPECT_EQ(square.gamesPlayed, 2);
    EXPECT_EQ(square.lastScores, (std::vector<int>{3, 12}));
    EXPECT_TRUE(square.open);

    const std::string again =
        SaveBundle::Export(nlohmann::json::parse(kGames), made->prefs, *made->statistics);
    const auto back = SaveBundle::Check(again, Room, error);
    ASSERT_TRUE(back) << error;
    // Both sides are optionals, so this also fails if the second reading lost the statistics
    // altogether.
    EXPECT_EQ(back->statistics, made->statistics);
}

struct BadCopy {
    const char* name;
    // Owned, because many cases build their text from temporaries; the name and the reason are
    // literals and can stay pointers.
    std::string text;
    const char* reason;  // a part of the refusal's text
};

// The fixture has no state of its own; it only carries the case, so each copy is checked by
// itself.
class RefusedCopy : public ::testing::TestWithParam<BadCopy> {};

TEST_P(RefusedCopy, IsRefusedWithItsReason) {
    const BadCopy& c = GetParam();
    std::string error;
    EXPECT_FALSE(SaveBundle::Check(c.text, Room, error));
    // Being refused is not enough: a copy turned down for some other fault would pass the check
    // above but fail here.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// The four counts are good, so whatever is wrong must come from the members passed in, normally
// "cells" and "next".
std::string Game(const std::string& members) {
    return R"({"Hexagon": {"score": 4, "topScore": 4, "undo": 0, "hummer": 0, )" + members + "}}";
}

// Each case spoils one thing, so its reason is unambiguous. "Saved games are damaged" answers
// members of the wrong kind, a negative index or an unknown field; "game on Hexagon is damaged"
// answers a readable game that does not fit Room, such as index i = 5 on a width of 3, or the
// value 40 on a ladder ending at 12. TooLarge appends only spaces, which JSON allows after the
// object, leaving size as the sole reason. The last argument names the tests, so case names must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Save, RefusedCopy,
    ::testing::Values(
        BadCopy{"NotJson", "{\"format\": \"Vexalon saves\", ", "not JSON"},
        BadCopy{"CutShort", Copy().substr(0, Copy().size() / 2), "not JSON"},
        BadCopy{"AnArray", "[1, 2]", "not JSON"},
        BadCopy{"ASavedGameFileAlone", kGames, "not a copy of the saves"},
        BadCopy{"NoVersion", Copy(kGames, kPrefs, R"("format": "Vexalon saves")"), "no version"},
        BadCopy{"ANewerVersion", Copy(kGames, kPrefs, R"("format": "Vexalon saves", "version": 2)"),
                "newer version"},
        BadCopy{"NoGames", R"({"format": "Vexalon saves", "version": 1, "prefs.json": {}})",
                "no saved games"},
        BadCopy{"PreferencesNotAnObject", Copy(kGames, "[1]"), "no preferences"},
        BadCopy{"AFieldNotAnObject", Copy(R"({"Hexagon": 7})"), "saved games are damaged"},
        BadCopy{"CellsNotAnArray", Copy(Game(R"("cells": {}, "next": [1])")),
                "saved games are damaged"},
        BadCopy{"AScoreThatIsAWord",
                Copy(R"({"Hexagon": {"score": "lots", "cells": [], "next": []}})"),
                "saved games are damaged"},
        BadCopy{"ANegativeIndex",
                Copy(Game(R"("cells": [{"i": -1, "j": 0, "v": 2}], "next": [1])")),
                "saved games are damaged"},
        BadCopy{"ANextValueThatIsAWord",
                Copy(Game(R"("cells": [{"i": 0, "j": 0, "v": 2}], "next": [1, "x"])")),
                "saved games are damaged"},
        BadCopy{"ACellOnTheHole", Copy(Game(R"("cells": [{"i": 1, "j": 1, "v": 2}], "next": [1])")),
                "game on Hexagon is damaged"},
        BadCopy{"ACellOffTheField",
                Copy(Game(R"("cells": [{"i": 5, "j": 0, "v": 2}], "next": [1])")),
                "game on Hexagon is damaged"},
        BadCopy{
            "TwoCellsOnOneSlot",
            Copy(Game(
                R"("cells": [{"i": 0, "j": 0, "v": 2}, {"i": 0, "j": 0, "v": 3}], "next": [1])")),
            "game on Hexagon is damaged"},
        BadCopy{"AValueOffTheLadder",
                Copy(Game(R"("cells": [{"i": 0, "j": 0, "v": 40}], "next": [1])")),
                "game on Hexagon is damaged"},
        BadCopy{
            "AnUnknownField",
            Copy(
                R"({"Spiral": {"score": 0, "topScore": 0, "undo": 0, "hummer": 0, "cells": [], "next": []}})"),
            "saved games are damaged"},
        BadCopy{"APreferenceThatIsNoInteger", Copy(kGames, R"({"coins": 1.5})"),
                "preferences are damaged"},
        BadCopy{"ANegativeBalance", Copy(kGames, R"({"coins": -30})"), "'coins' holds -30"},
        BadCopy{"ABonusLevelBeyondReach", Copy(kGames, R"({"undoBonusLevel": 2000000})"),
                "'undoBonusLevel' holds 2000000"},
        BadCopy{"TooLarge", Copy(kGames, kPrefs) + std::string(SaveBundle::kMaxBytes, ' '),
                "too large"},
        BadCopy{"StatisticsNotAnObject", WithStatistics("[]"), "statistics are damaged"},
        BadCopy{"ANegativeCountInTheStatistics",
                WithStatistics(Statistics(R"("scores": [-3], "open": false)")),
                "statistics are damaged: field 'Square' a score is not a count: -3"},
        BadCopy{"StatisticsOfAnUnknownField", WithStatistics(R"({"Moon": {}})"),
                "statistics are damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
