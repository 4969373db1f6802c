// The statistics as the game keeps them: counted from the model's actions on the board, a game
// counted once when it ends (however often its game-over screen comes back), a game thrown
// away with moves counted with its score, and the record on disk across runs of the program.
#include "RigTest.h"

#include "engine/Files.h"
#include "progress/GameConfig.h"
#include "progress/Statistics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace rig;

// Plays games through the rig and checks the statistics kept for each shape, both in memory and
// after a new run of the program. The first test moves cells on hand-built boards; the others go
// through GameRun, where a further Start() stands for the next run and reads what the one before
// left on disk. Games end by a full board, by Reset or by leaving for home, and the tests pin down
// which of these adds to gamesPlayed and lastScores. Work started by a move or a button is settled
// before the counts are read.
const FieldStatistics& Counted(const std::string& key) { return GameData::statistics[key]; }

TEST_F(GameTest, MergesChainsAndExplosionsAreCountedFromTheModelsMoves) {
    UseKey("Hexagon");
    Build(R"(1 1 1 . .
             . 2 2 2 .
             . . . . 1)",
          {5, 6, 7});
    // The 1 from row 2, column 4 lands beside the three 1s at row 0, column 3. They become a 2,
    // which joins the three 2s and becomes a 3: two merges from one move, with 3 the highest
    // value.
    Move(2, 4, 0, 3);
    Settle();
    EXPECT_EQ(Counted("Hexagon").merges, 2);
    EXPECT_EQ(Counted("Hexagon").highestValue, 3);

    Build(R"(9 9 9 . .
             . . . . 9)",
          {5, 6, 7});
    // The fourth 9 completes a merge that ends in an explosion. The counts carry on over the newly
    // built board, so merges goes from 2 to 3, and the highest value stays 9 because nothing
    // higher is made.
    Move(1, 4, 0, 3);
    Settle();
    const FieldStatistics& field = Counted("Hexagon");
    EXPECT_EQ(field.merges, 3);
    EXPECT_EQ(field.explosions, 1);
    EXPECT_EQ(field.highestValue, 9);
    // Nothing ended: no game is counted yet.
    EXPECT_EQ(field.gamesPlayed, 0);
}

TEST_F(GameRunTest, ALostGameCountsOnceThoughItsGameOverComesBackInTheNextRun) {
    GameRun& first = Start();
    // Put in place before the shape is chosen, so that the run takes up a board that is already
    // full and loses at once, with a score of 120.
    GameData::gameProperties["Hexagon"] = first.FullRecord(Shape::Hexagon);
    first.Choose(Shape::Hexagon);
    ASSERT_TRUE(first.RunUntil([&] { return first.Now() == State::GAME_OVER; }, 2));
    EXPECT_EQ(Counted("Hexagon").gamesPlayed, 1);
    EXPECT_EQ(Counted("Hexagon").lastScores, (std::vector<int>{120}));

    // Closed on the game-over screen: the full board comes back and loses again.
    GameRun& second = Start();
    // Checked before the shape is chosen, so the 1 can only come from the file and not from the
    // second loss.
    EXPECT_EQ(Counted("Hexagon").gamesPlayed, 1) << "read from the file";
    second.Choose(Shape::Hexagon);
    ASSERT_TRUE(second.RunUntil([&] { return second.Now() == State::GAME_OVER; }, 2));
    // The same game reaches its game-over screen in another run, and the count stays at 1.
    EXPECT_EQ(Counted("Hexagon").gamesPlayed, 1);

    // A second chance goes on with the same game; thrown away, it is still that one game.
    second.manager->SecondChance();
    second.Settle();
    EXPECT_EQ(Counted("Hexagon").secondChances, 1);
    second.manager->Pause();
    // A reset normally counts a game thrown away, but this one was counted when it was lost, so
    // the second chance must not make it two.
    second.manager->Reset();
    second.Settle();
    EXPECT_EQ(Counted("Hexagon").gamesPlayed, 1);

    // The next loss is another game.
    second.manager->Pause();
    second.manager->GoHome();
    // Replaces the shape's saved game with a full board again, so that choosing it leads straight
    // to a new loss. That loss has the same score, which is why 120 stands in the list twice:
    // scores are kept per game, not per value.
    GameData::gameProperties["Hexagon"] = second.FullRecord(Shape::Hexagon);
    second.Choose(Shape::Hexagon);
    ASSERT_TRUE(second.RunUntil([&] { return second.Now() == State::GAME_OVER; }, 2));
    EXPECT_EQ(Counted("Hexagon").gamesPlayed, 2);
    EXPECT_EQ(Counted("Hexagon").lastScores, (std::vector<int>{120, 120}));

    GameRun& third = Start();
    EXPECT_EQ(Counted("Hexagon").gamesPlayed, 2);
    EXPECT_EQ(Counted("Hexagon").secondChances, 1);
    (void)third;
}

// One way of leaving a game through the pause menu, and whether it should count.
struct LeaveCase {
    const char* name;
    bool moved;
    bool restart;  // the pause menu's Restart; otherwise its Home
    // Expected gamesPlayed, 0 or 1. It also decides whether the score must be in lastScores.
    int played;
};

class LeavingAGame : public GameRunTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingAGame, CountsOnlyAGameThrownAwayWithMoves) {
    const LeaveCase& c = GetParam();
    GameRun& run = Start();
    run.Choose(Shape::Hexagon);
    run.Settle();
    if (c.moved) {
        ASSERT_TRUE(run.MoveSomeCell());
        run.Settle();
    }
    // Read before leaving, because a restart replaces the game this score belongs to.
    const int score = run.board->game->Score();
    run.manager->Pause();
    if (c.restart)
        run.manager->Reset();
    else
        run.manager->GoHome();
    run.Settle();
    EXPECT_EQ(Counted("Hexagon").gamesPlayed, c.played);
    // A counted game leaves exactly its own score; an uncounted one leaves the list empty, not a
    // zero in it.
    const std::vector<int> scores = c.played ? std::vector<int>{score} : std::vector<int>{};
    EXPECT_EQ(Counted("Hexagon").lastScores, scores);
    EXPECT_FALSE(Counted("Hexagon").open) << "the next game is another";
    // On disk as it is in memory.
    GameRun& again = Start();
    EXPECT_EQ(Counted("Hexagon").gamesPlayed, c.played);
    (void)again;
}

// Moves alone do not make a game count: going home after some keeps it to be played on, so only
// the restart after moves gives 1.
INSTANTIATE_TEST_SUITE_P(Flow, LeavingAGame,
                         ::testing::Values(LeaveCase{"RestartAfterMoves", true, true, 1},
                                           LeaveCase{"RestartBeforeAnyMove", false, true, 0},
                                           LeaveCase{"HomeKeepsTheGame", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the backup is cut short along with the main file, and the count that then survives.
struct DamagedStatistics {
    const char* name;
    bool backupToo;
    int played;  // what the next run reads
};

class ADamagedStatisticsFile : public GameRunTest,
                               public ::testing::WithParamInterface<DamagedStatistics> {};

// The first game is moved in and reset, which counts it; the second is moved in and left open.
// Damage to the statistics must cost neither that open game nor, while the backup is whole, the
// count of 1.
TEST_P(ADamagedStatisticsFile, IsKeptAsideWhileTheSavedGamesPlayOn) {
    const DamagedStatistics& c = GetParam();
    GameRun& first = Start();
    first.Choose(Shape::Hexagon);
    first.Settle();
    ASSERT_TRUE(first.MoveSomeCell());
    first.Settle();
    first.manager->Pause();
    first.manager->Reset();
    first.Settle();
    ASSERT_TRUE(first.MoveSomeCell());
    first.Settle();
    first.world.NotifyQuit();
    // Read after the quit, so the later comparison is with the game as the program closed on it.
    const SaveProgress saved = ReadSavedFile(GameConfig::path()).at("Hexagon");
    const std::string file = GameConfig::statistics();
    // Breaks off inside the object, so it cannot be parsed. The -4 before the break must not be
    // picked up as a count either.
    const char* cutShort = R"({"Hexagon": {"played": -4, )";
    std::ofstream(file, std::ios::trunc) << cutShort;
    if (c.backupToo) std::ofstream(file + ".bak", std::ios::trunc) << cutShort;

    // Has to come before Start(), since the damaged file is read and the error logged there.
    AllowError("did not read whole");
    GameRun& second = Start();
    EXPECT_TRUE(Logged("statistics " + file + " did not read whole (not a JSON object); kept as " +
                       file + ".corrupt"));
    EXPECT_TRUE(engine::FileExists(file + ".corrupt"));
    // The backup is set aside only when it is damaged itself; a whole one is read and stays.
    EXPECT_EQ(engine::FileExists(file + ".bak.corrupt"), c.backupToo);
    // 1 comes from the backup; with both files cut short the record starts again at 0.
    EXPECT_EQ(Counted("Hexagon").gamesPlayed, c.played);
    // The game in play comes back as it was left.
    second.Choose(Shape::Hexagon);
    second.Settle();
    EXPECT_EQ(second.board->game->Score(), saved.score);
    EXPECT_EQ(second.board->cellsOnField(), static_cast<int>(saved.cells.size()));
}

INSTANTIATE_TEST_SUITE_P(Flow, ADamagedStatisticsFile,
                         ::testing::Values(DamagedStatistics{"TheBackupIsRead", false, 1},
                                           DamagedStatistics{"BothDamaged", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes a move and then resets, just what counts as one game in ordinary play, so an empty record
// shows that the daily game is left out and not merely that nothing happened.
TEST_F(GameRunTest, TheDailyGameKeepsToItsOwnRecord) {
    GameRun& run = Start();
    const FieldType& field = run.FieldOf(Shape::Square);
    run.manager->countToSpawn = run.manager->countToClear = field.cellsToSpawn;
    run.manager->PlayDaily(field, 11, 20'000);
    run.Settle();
    ASSERT_EQ(run.Now(), State::IN_GAME);
    ASSERT_TRUE(run.MoveSomeCell()) << run.Picture();
    run.Settle();
    run.manager->Pause();
    run.manager->Reset();
    // Looks at the whole record, not only Square's entry, so a daily game counted under another
    // key would show too.
    EXPECT_TRUE(GameData::statistics.empty());
}

}  // namespace
