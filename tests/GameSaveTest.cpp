// The board's side of the saved game: a captured board built again from its record, records
// that no game of ours writes (a cell on a hole, two cells on one slot, empty values, indices
// outside the field) mended cell by cell, and the two ends of a continue: a record without a
// game starts one, a full board loses at once.
#include "RigTest.h"
#include "rules/SavedRecordCheck.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace rig;

std::string SaveFixture(const std::string& name) {
    return std::string(VEXALON_SOURCE_DIR) + "/tests/data/saves/" + name;
}

TEST_F(GameTest, ACapturedBoardComesBackWithItsQueueScoresAndLevels) {
    Build(R"(3 . 1 #
             . 2 . 5
             # 1 . 4)",
          {2, 1, 3});
    UseKey("Hexagon");
    SetScore(40);
    GameData::topScore = 75;
    ASSERT_TRUE(board->game);
    board->game->SetBonusLevels(2, 1);
    const std::string picture = Picture();
    board->SaveGameProgress("Hexagon");
    const SaveProgress record = GameData::gameProperties.at("Hexagon");
    EXPECT_EQ(record.cells.size(), 6u);
    EXPECT_EQ(record.nextCells, (std::vector<int>{2, 1, 3}));

    board->Exit();
    GameData::ResetOnStart();
    GameData::topScore = 0;
    board->InGameContinue("Hexagon");
    EXPECT_EQ(Picture(), picture);
    EXPECT_EQ(NextValuesOf(*board), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(board->cellsOnField(), 6);
    EXPECT_EQ(GameData::Score(), 40);
    EXPECT_EQ(GameData::TopScore(), 75);
    EXPECT_EQ(GameData::UndoBonusLevel(), 2);
    EXPECT_EQ(GameData::HummerBonusLevel(), 1);
    EXPECT_TRUE(log.Has("GameData.gameProperties[key].cells.Count:6"));
    for (int i = 0; i < board->width; ++i)
        for (int j = 0; j < board->height; ++j)
            if (board->backField.At(i, j))
                if (At(i, j)) {
                    EXPECT_EQ(TileAlpha(i, j), 0.0f) << i << ", " << j;
                }
}

struct MendCase {
    const char* name;
    const char* file;
    const char* restored;
    std::vector<int> next;
    std::vector<const char*> logged;
};

class SavedGameMend : public GameTest, public ::testing::WithParamInterface<MendCase> {};

// The record is placed cell by cell; a cell that cannot stand is left out on its own, named in
// the log, and the board's counts stay those of the cells that stand.
TEST_P(SavedGameMend, LeavesOutOnlyTheCellThatCannotStand) {
    const MendCase& c = GetParam();
    UseLayout(R"(. . .
                 . # .
                 . . .)",
              2);
    manager->key = "Hexagon";
    manager->saveManager.Decode(SaveFixture(c.file));
    ASSERT_EQ(GameData::gameProperties.count("Hexagon"), 1u);
    const std::size_t pooled = board->pool->cells.size();

    board->InGameContinue("Hexagon");

    EXPECT_EQ(Picture(), c.restored);
    EXPECT_EQ(NextValuesOf(*board), c.next);
    EXPECT_EQ(board->cellsOnField(), Standing());
    EXPECT_EQ(board->pool->cells.size(),
              pooled - static_cast<std::size_t>(Standing()) - c.next.size());
    for (const char* part : c.logged) EXPECT_TRUE(log.Has(part, engine::LogLevel::Warning)) << part;
    EXPECT_TRUE(log.Has("GameData.gameProperties[key].cells.Count:3"));
    EXPECT_EQ(GameData::Score(), 4);
    EXPECT_EQ(GameData::TopScore(), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Board, SavedGameMend,
    ::testing::Values(MendCase{"ACellOnAHole",
                               "cell_on_a_hole.json",
                               "2 . .\n. # .\n. . 1\n",
                               {1, 2},
                               {"skipped the cell at (1, 1), where the field has no slot"}},
                      MendCase{"TwoCellsOnOneSlot",
                               "two_cells_on_one_slot.json",
                               "2 . .\n. # .\n. . 1\n",
                               {1, 2},
                               {"skipped the cell at (0, 0), a second cell on that slot"}},
                      MendCase{
                          "ValueZeroAndBelow",
                          "value_zero.json",
                          "2 . .\n. # .\n. . .\n",
                          {1, 2},
                          {"skipped the cell at (2, 2) with value 0",
                           "skipped the cell at (0, 2) with value -3", "skipped the next value 0"}},
                      // The ladder ends at 9: a 40 or a queued 13 is no cell of this game.
                      MendCase{"ValuesOffTheLadder",
                               "off_the_ladder.json",
                               "2 . 9\n. # .\n. . .\n",
                               {1, 2},
                               {"skipped the cell at (2, 2) with value 40, not on the value ladder",
                                "skipped the next value 13, not on the value ladder"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file reader drops negative indices, but a record may come from elsewhere.
TEST_F(GameTest, ARecordWithIndicesOutsideTheFieldPlacesOnlyTheCellsInside) {
    UseLayout(R"(. . .
                 . . .)");
    UseKey("Hexagon");
    SaveProgress& record = GameData::gameProperties["Hexagon"];
    record.cells = {{-1, 0, 2}, {0, -2, 2}, {2, 0, 3}, {0, 3, 3}, {1, 2, 4}};
    record.nextCells = {1};
    board->InGameContinue("Hexagon");
    EXPECT_EQ(Picture(), ". . .\n. . 4\n");
    EXPECT_EQ(board->cellsOnField(), 1);
    for (const char* part :
         {"(-1, 0), outside", "(0, -2), outside", "(2, 0), outside", "(0, 3), outside"})
        EXPECT_TRUE(log.Has(part, engine::LogLevel::Warning)) << part;
}

// The pool holds 108 cells: a queue longer than that used to throw half-way through the
// restore, after the cells but before the scores and levels, which the next save then zeroed.
TEST_F(GameTest, AQueueLongerThanThePoolLeavesTheRestOfTheRecordWhole) {
    UseLayout(R"(. . .
                 . . .)");
    UseKey("Hexagon");
    SaveProgress& record = GameData::gameProperties["Hexagon"];
    record.cells = {{0, 0, 1}, {1, 2, 3}};
    record.nextCells.assign(150, 2);
    record.score = 70;
    record.topScore = 90;
    record.undoLevel = 2;
    record.hummerLevel = 1;
    ASSERT_NO_THROW(board->InGameContinue("Hexagon"));
    EXPECT_EQ(Picture(), "1 . .\n. . 3\n");
    // No more values than the board has slots.
    EXPECT_EQ(NextValuesOf(*board), std::vector<int>(6, 2));
    EXPECT_EQ(GameData::Score(), 70);
    EXPECT_EQ(GameData::TopScore(), 90);
    EXPECT_EQ(GameData::UndoBonusLevel(), 2);
    EXPECT_EQ(GameData::HummerBonusLevel(), 1);
    EXPECT_TRUE(log.Has("kept the first 6 of 150 next values", engine::LogLevel::Warning));
}

// Crafted numbers: an undo at level -100 used to pay 4950 coins, a huge hammer level made the
// price overflow, and a score next to the int limit overflowed at the next merge.
TEST_F(GameTest, NumbersNoGameReachesAreBroughtIntoRangeBeforeTheyAreUsed) {
    UseLayout(R"(. . .
                 . . .)");
    UseKey("Hexagon");
    SaveProgress& record = GameData::gameProperties["Hexagon"];
    record.cells = {{0, 0, 1}};
    record.nextCells = {1};
    record.score = INT_MAX;
    record.topScore = -5;
    record.undoLevel = -100;
    record.hummerLevel = INT_MAX;
    board->InGameContinue("Hexagon");
    EXPECT_EQ(GameData::UndoBonusLevel(), 0);
    EXPECT_EQ(GameData::UndoPrice(), 50);
    EXPECT_EQ(GameData::HummerBonusLevel(), SavedLimits::kMostBonusLevel);
    EXPECT_EQ(GameData::HummerPrice(), 100 + 100 * SavedLimits::kMostBonusLevel);
    EXPECT_EQ(GameData::Score(), SavedLimits::kMostScore);
    EXPECT_LE(GameData::Score(), INT_MAX - 1000) << "room for the merges of a game";
    for (const char* part : {"the score 2147483647 is out of range", "the best score -5",
                             "the undo level -100", "the hammer level 2147483647"})
        EXPECT_TRUE(log.Has(part, engine::LogLevel::Warning)) << part;
}

TEST_F(GameTest, ARecordWithCellsButNoNextValuesStartsANewGameKeepingTheBestScore) {
    UseLayout(R"(. . . .
                 . . . .)");
    UseKey("Hexagon");
    SaveProgress& record = GameData::gameProperties["Hexagon"];
    record.cells = {{0, 0, 5}, {1, 1, 6}};
    record.topScore = 250;
    GameData::SetUndoBonusLevel(3);
    board->InGameContinue("Hexagon");
    // A new game: the record's cells are not placed, the first queue spawns.
    EXPECT_TRUE(board->isSpawning);
    Settle();
    EXPECT_EQ(board->cellsOnField(), 3) << SeedNote();
    for (int i = 0; i < board->width; ++i)
        for (int j = 0; j < board->height; ++j)
            if (At(i, j)) {
                EXPECT_LE(Value(i, j), 2) << SeedNote();
            }
    EXPECT_EQ(GameData::TopScore(), 250);
    EXPECT_EQ(GameData::Score(), 0);
    EXPECT_EQ(GameData::UndoBonusLevel(), 0);
}

TEST_F(GameTest, ARestoredFullBoardRunsTheLoseSequenceAtOnce) {
    UseLayout(R"(. . .
                 . . .)");
    UseKey("Hexagon");
    SaveProgress& record = GameData::gameProperties["Hexagon"];
    record.cells = {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {1, 0, 4}, {1, 1, 5}, {1, 2, 6}};
    record.nextCells = {1, 2};
    board->InGameContinue("Hexagon");
    EXPECT_TRUE(manager->IsInvoking("Lose"));
    RunFor(1.7f);
    EXPECT_EQ(manager->stateMachine.CurrentState(), State::GAME_OVER);
}

TEST_F(GameTest, ContinuingAFieldWithoutARecordIsRefusedBeforeTheBoardIsBuilt) {
    UseLayout(". . .");
    const std::size_t tiles = board->pool->field.size();
    EXPECT_THROW(board->InGameContinue("Square"), std::out_of_range);
    EXPECT_THROW(board->SaveGameProgress("Square"), std::out_of_range);
    EXPECT_EQ(board->pool->field.size(), tiles);
}

}  // namespace
