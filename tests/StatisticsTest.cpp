// The statistics per field: what a sequence of games leaves behind, and a statistics file that
// does not read whole, kept aside while the game goes on with the backup or with nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "progress/GameConfig.h"
#include "progress/Statistics.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A game sequence in a few words: "end 40" (a game over at 40), "new" (the next game starts),
// "over 60" (the same game, continued by a second chance, ends again at 60).
FieldStatistics Play(const std::string& script) {
    FieldStatistics field;
    std::istringstream words(script);
    std::string word;
    // Each word is followed by a score, except "new", which stands alone. The same stream reads
    // both, so the word and its number must stay in step.
    while (words >> word) {
        if (word == "new") {
            Statistics::NewGame(field);
            // Going on here leaves the next word unread; reading a score after "new" would swallow
            // it.
            continue;
        }
        int score = 0;
        words >> score;
        // "end" opens a game before ending it, while "over" goes straight to EndGame and so meets
        // the game that has just ended. "end 30 over 75" is one NewGame and two EndGame calls: one
        // game played, with 75 in place of 30.
        if (word == "end") Statistics::NewGame(field);
        Statistics::EndGame(field, score);
    }
    return field;
}

// `count` games scoring first, first + 1, ...
std::string Games(int first, int count) {
    std::string script;
    // The space at the end lets the result be joined to further words. Games(1, 2) gives "end 1
    // end 2 ".
    for (int k = 0; k < count; ++k) script += "end " + std::to_string(first + k) + " ";
    return script;
}

// Both ends belong to the range, so Range(6, 55) holds 50 values.
std::vector<int> Range(int first, int last) {
    std::vector<int> values;
    for (int v = first; v <= last; ++v) values.push_back(v);
    return values;
}

// One script and what it must leave in the field's statistics.
struct Sequence {
    const char* name;
    std::string script;
    int played;
    int best;
    int median;
    // In the order of play, the oldest first.
    std::vector<int> scores;
};

class StatisticsGamesTest : public ::testing::TestWithParam<Sequence> {};

TEST_P(StatisticsGamesTest, CountsThePlayedGames) {
    const Sequence& c = GetParam();
    const FieldStatistics field = Play(c.script);
    EXPECT_EQ(field.gamesPlayed, c.played);
    EXPECT_EQ(field.bestScore, c.best);
    // The median is taken from the kept scores, not from the whole history. In BestBeforeWindow
    // the 9000 has left the window, so the middle two of 1 to 50 are 25 and 26, and 51 / 2 gives
    // 25.
    EXPECT_EQ(Statistics::Median(field.lastScores), c.median);
    EXPECT_EQ(field.lastScores, c.scores);
}

// The window holds 50 scores. WindowRollsOver plays 55 games, so 1 to 5 drop out and 6 to 55 stay,
// with a median of (30 + 31) / 2 = 30, while the count of games still says 55. In EvenCount the
// sorted scores are 10, 20, 41, 900, and (20 + 41) / 2 gives 30, which also shows that the median
// sorts while the kept scores stay in order of play.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StatisticsGamesTest,
    ::testing::Values(
        Sequence{"NoGame", "", 0, 0, 0, {}}, Sequence{"OneGame", "end 40", 1, 40, 40, {40}},
        Sequence{"OddCount", "end 10 end 300 end 20", 3, 300, 20, {10, 300, 20}},
        // The mean of the middle two, rounded down.
        Sequence{"EvenCount", "end 10 end 41 end 20 end 900", 4, 900, 30, {10, 41, 20, 900}},
        Sequence{"ZeroScores", "end 0 end 0", 2, 0, 0, {0, 0}},
        // A second chance continues the game: its second end changes its score, one game.
        Sequence{"SecondChance", "end 30 over 75 end 5", 2, 75, 40, {75, 5}},
        // A game over seen again (its full board restored) is the same game.
        Sequence{"SameEndTwice", "end 30 over 30", 1, 30, 30, {30}},
        // The best survives the window.
        Sequence{"BestBeforeWindow", "end 9000 " + Games(1, 50), 51, 9000, 25, Range(1, 50)},
        Sequence{"WindowRollsOver", Games(1, 55), 55, 55, 30, Range(6, 55)},
        Sequence{"WindowFull", Games(1, 50), 50, 50, 25, Range(1, 50)}),
    [](const auto& info) { return std::string(info.param.name); });

// Each score and the mean fit an int, but their sum, 4,100,000,000, is beyond 2,147,483,647, so
// the middle two cannot be added as ints.
TEST(StatisticsMedianTest, LargeScoresDoNotOverflow) {
    EXPECT_EQ(Statistics::Median({2'000'000'000, 2'100'000'000}), 2'050'000'000);
}

TEST(StatisticsActionTest, CountsMergesExplosionsAndTheHighestValue) {
    using Kind = rules::Event::Kind;
    // One move: a travel, a merge of 8s rising to 16 that chains into a merge of 16s at the
    // top of the ladder, which explodes, then a spawn and the next queue.
    const std::vector<rules::Event> move = {
        {.kind = Kind::Travel},
        {.kind = Kind::Merge, .value = 8},
        {.kind = Kind::Rise, .value = 16},
        {.kind = Kind::Combo, .value = 1},
        {.kind = Kind::Merge, .value = 16},
        {.kind = Kind::Explode, .points = 64},
        {.kind = Kind::Spawn, .value = 2},
        {.kind = Kind::Queue, .values = {64, 128}},
        {.kind = Kind::GameOver},
    };
    FieldStatistics field;
    Statistics::CountAction(field, move);
    // A second action with a lower value: the highest value is kept across calls, so 4 must not
    // replace 16.
    Statistics::CountAction(field, {{.kind = Kind::Spawn, .value = 4}});
    Statistics::CountSecondChance(field);
    // The two Merge events count; the Combo between them adds nothing.
    EXPECT_EQ(field.merges, 2);
    EXPECT_EQ(field.explosions, 1);
    EXPECT_EQ(field.secondChances, 1);
    // Queued values never stood on the board.
    EXPECT_EQ(field.highestValue, 16);
    // The move holds a GameOver event, yet no game is counted: that is left to the calls that
    // start and end a game, so CountAction cannot count it twice.
    EXPECT_EQ(field.gamesPlayed, 0);
}

// Adding one to INT_MAX is undefined for a signed int, so both counters must hold still at the
// limit instead of wrapping to a negative count, which the file's reader would refuse.
TEST(StatisticsActionTest, CountersStopAtTheLargestInt) {
    FieldStatistics field;
    field.merges = INT_MAX;
    field.gamesPlayed = INT_MAX;
    field.lastScores = {1};
    Statistics::CountAction(field, {{.kind = rules::Event::Kind::Merge, .value = 2}});
    Statistics::EndGame(field, 2);
    EXPECT_EQ(field.merges, INT_MAX);
    EXPECT_EQ(field.gamesPlayed, INT_MAX);
}

// --- The file ---

constexpr const char* kWhole =
    R"({"Hexagon": {"played": 3, "best": 90, "highest": 64, "merges": 40, "explosions": 1,
        "secondChances": 2, "scores": [10, 90, 30], "open": false}})";
// Another field than the one in kWhole and in the damaged texts, so a table holding "Square" can
// have come from the backup alone. Its open game is valid because it has a score.
constexpr const char* kBackup =
    R"({"Square": {"played": 1, "best": 7, "highest": 8, "merges": 2, "explosions": 0,
        "secondChances": 0, "scores": [7], "open": true}})";

// Wraps the members as they are, commas included, so a caller can leave one out or spell it
// wrongly.
std::string Field(const std::string& members) { return R"({"Hexagon": {)" + members + "}}"; }

// Valid counts without "scores" and "open", which each row adds itself. They also set the limits
// the rows break: a score of 91 is above the best of 90, and four scores are more than 3 games.
constexpr const char* kCounts =
    R"("played": 3, "best": 90, "highest": 64, "merges": 40, "explosions": 1, "secondChances": 2)";

std::string WithCounts(const std::string& rest) {
    return Field(std::string(kCounts) + ", " + rest);
}

// No comma stands before the first score, so the list stays valid JSON: ManyScores(3) gives
// "1,1,1". The reader then objects to the number of scores and not to the syntax.
std::string ManyScores(std::size_t count) {
    std::string list;
    for (std::size_t k = 0; k < count; ++k) list += (k ? "," : "") + std::string("1");
    return list;
}

// Gives each test a data folder of its own and catches the log lines, so that a test can also
// expect silence.
class StatisticsFileTest : public ::testing::Test {
protected:
    TempFolder folder{"vexalon-statistics"};
    std::vector<std::string> lines;
    // The sink that was set before the test, handed back in TearDown. The test's own sink captures
    // this object and must not stay set after it is gone.
    engine::LogSink previous;

    void SetUp() override {
        // File() and Backup() take their paths from this setting, so it comes before a test
        // touches either.
        GameConfig::SetDataFolder(folder.Path().string());
        previous = engine::SetLogSink(
            [this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override { engine::SetLogSink(std::move(previous)); }

    std::string File() const { return GameConfig::statistics(); }
    std::string Backup() const { return File() + ".bak"; }
    static void Put(const std::string& path, const std::string& text) {
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the test reads it. Binary mode keeps the bytes exact for the comparison with the copy
        // kept aside.
        std::ofstream(path, std::ios::binary) << text;
    }
    bool Logged(const std::string& part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(StatisticsFileTest, AWrittenTableReadsBackWhole) {
    Statistics::Table table;
    // Leaves the scores 10 and 40, the last game having been continued once.
    table["Hexagon"] = Play("end 10 end 30 over 40");
    // Play does not touch the counters of the actions, so two are set by hand to values a lost
    // member would not show.
    table["Hexagon"].merges = 12;
    table["Hexagon"].highestValue = 256;
    // Sixty games, so the window has rolled: scores 110 to 159 are kept, beside 60 games played.
    table["CustomField_6"] = Play(Games(100, 60));
    ASSERT_TRUE(Statistics::WriteFile(nullptr, table));
    // One write leaves the file and its backup alike.
    EXPECT_EQ(engine::ReadFile(File()), engine::ReadFile(Backup()));
    EXPECT_EQ(Statistics::ReadFile(), table);
    EXPECT_TRUE(lines.empty());
}

// A missing file is a first start, not damage, so nothing is logged.
TEST_F(StatisticsFileTest, NoFileIsNoStatistics) {
    EXPECT_TRUE(Statistics::ReadFile().empty());
    EXPECT_TRUE(lines.empty());
}

struct Damage {
    const char* name;
    std::string text;
    const char* reason;  // a part of the log line
};

// Joins the fixture's folder and log with a parameter, so the tests below run once for each
// damaged text.
class StatisticsDamageTest : public StatisticsFileTest,
                             public ::testing::WithParamInterface<Damage> {};

TEST_P(StatisticsDamageTest, IsKeptAsideAndTheBackupRead) {
    Put(File(), GetParam().text);
    Put(Backup(), kBackup);
    const Statistics::Table read = Statistics::ReadFile();
    std::string why;
    // The expected table comes from Decode itself: the test is about which file was used, not
    // about how JSON is read.
    EXPECT_EQ(read, Statistics::Decode(kBackup, why));
    EXPECT_TRUE(fs::exists(File() + ".corrupt"));
    EXPECT_EQ(engine::ReadFile(File() + ".corrupt"), GetParam().text);
    EXPECT_TRUE(Logged(GetParam().reason)) << GetParam().reason;
    EXPECT_TRUE(Logged("read from the backup"));
}

TEST_P(StatisticsDamageTest, WithoutABackupTheGameGoesOnWithNone) {
    Put(File(), GetParam().text);
    EXPECT_TRUE(Statistics::ReadFile().empty());
    EXPECT_TRUE(fs::exists(File() + ".corrupt"));
    EXPECT_TRUE(Logged("kept as"));
}

// Each file is kept under its own name with ".corrupt" added, so the second does not overwrite the
// first.
TEST_P(StatisticsDamageTest, ADamagedBackupIsKeptAsideToo) {
    Put(File(), GetParam().text);
    Put(Backup(), GetParam().text);
    EXPECT_TRUE(Statistics::ReadFile().empty());
    EXPECT_TRUE(fs::exists(File() + ".corrupt"));
    EXPECT_TRUE(fs::exists(Backup() + ".corrupt"));
}

// CutShort ends inside the name "merges", before its closing quote. CountBeyondInt is 2^32, which
// would become 0 if cut to 32 bits, so the range must be checked before narrowing.
// ScoresBeyondTheWindow claims 90 games, or its 51 scores would already fail as more than the
// games played. HugeArray is refused for its size, before its scores are counted.
INSTANTIATE_TEST_SUITE_P(
    Files, StatisticsDamageTest,
    ::testing::Values(
        Damage{"CutShort", std::string(kWhole).substr(0, 60), "not a JSON object"},
        Damage{"Empty", "", "not a JSON object"},
        Damage{"NotAnObject", "[1, 2]", "not a JSON object"},
        Damage{"UnknownField", R"({"Moon": {}})", "'Moon' is no field's name"},
        Damage{"FieldNotAnObject", R"({"Hexagon": 3})", "is not an object"},
        Damage{"CountMissing", Field(R"("played": 1)"), "lacks \"best\""},
        Damage{"CountAString",
               Field(R"("played": "3", "best": 5, "highest": 4, "merges": 3, "explosions": 0,
                        "secondChances": 0, "scores": [5], "open": false)"),
               "\"played\" is not a count"},
        Damage{"NegativeCount",
               Field(R"("played": 1, "best": 5, "highest": 4, "merges": -3, "explosions": 0,
                        "secondChances": 0, "scores": [5], "open": false)"),
               "\"merges\" is not a count: -3"},
        Damage{"FractionalCount",
               Field(R"("played": 1.5, "best": 5, "highest": 4, "merges": 3, "explosions": 0,
                        "secondChances": 0, "scores": [5], "open": false)"),
               "\"played\" is not a count"},
        Damage{"CountBeyondInt",
               Field(R"("played": 1, "best": 5, "highest": 4, "merges": 3, "explosions": 0,
                        "secondChances": 4294967296, "scores": [5], "open": false)"),
               "\"secondChances\" is not a count"},
        Damage{"ScoresNotAnArray", WithCounts(R"("scores": 10, "open": false)"),
               "\"scores\" is not an array"},
        Damage{"ScoreAString", WithCounts(R"("scores": ["10"], "open": false)"),
               "a score is not a count"},
        Damage{"ScoreAboveBest", WithCounts(R"("scores": [10, 91], "open": false)"),
               "above the best"},
        Damage{"MoreScoresThanGames", WithCounts(R"("scores": [1, 2, 3, 4], "open": false)"),
               "more scores than games played"},
        Damage{"ScoresBeyondTheWindow",
               Field(R"("played": 90, "best": 5, "highest": 4, "merges": 3, "explosions": 0,
                        "secondChances": 0, "scores": [)" +
                     ManyScores(51) + R"(], "open": false)"),
               "holds 51 scores"},
        Damage{"HugeArray",
               WithCounts(R"("scores": [)" + ManyScores(200'000) + R"(], "open": false)"),
               "larger than"},
        Damage{"OpenNotABoolean", WithCounts(R"("scores": [10], "open": 1)"),
               "\"open\" is not true or false"},
        Damage{"OpenWithoutAScore", WithCounts(R"("scores": [], "open": true)"),
               "an open game without a score"},
        Damage{"UnknownMember", WithCounts(R"("scores": [10], "open": false, "wins": 2)"),
               "a member no game writes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatisticsFileTest, AWholeFileLeavesTheBackupAlone) {
    Put(File(), kWhole);
    // This text would be moved aside if it were read, so the missing ".corrupt" file shows that it
    // was not opened.
    Put(Backup(), "{broken");
    // The brackets around the vector keep the macro from splitting its arguments at the commas.
    EXPECT_EQ(Statistics::ReadFile().at("Hexagon").lastScores, (std::vector<int>{10, 90, 30}));
    EXPECT_FALSE(fs::exists(Backup() + ".corrupt"));
}

// Something other than a file stands under the name: it is logged and left in place, and the
// backup is still used.
TEST_F(StatisticsFileTest, AFolderUnderTheNameIsNeitherReadNorKept) {
    fs::create_directories(File());
    Put(Backup(), kBackup);
    EXPECT_EQ(Statistics::ReadFile().count("Square"), 1u);
    EXPECT_FALSE(fs::exists(File() + ".corrupt"));
    EXPECT_TRUE(Logged("is not a regular file"));
}

}  // namespace
