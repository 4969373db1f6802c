// The board's side of the saved game: a captured board built again from its record, records
// that no game of ours writes (a cell on a hole, two cells on one slot, empty values, indices
// outside the field) mended cell by cell, and the two ends of a continue: a record without a
// game starts one, a full board loses at once.
#include "GameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace game_test;

std::string SaveFixture(const std::string& name) {
    return std::string(VEXALON_SOURCE_DIR) + "/tests/data/saves/" + name;
}

TEST_F(GameFixture, ACapturedBoardComesBackWithItsQueueScoresAndLevels) {
    Build(R"(3 . 1 #
             . 2 . 5
             # 1 . 4)",
          {2, 1, 3});
    UseKey("Hexagon");
    GameData::SetScore(40);
    GameData::topScore = 75;
    GameData::SetUndoBonusLevel(2);
    GameData::SetHummerBonusLevel(1);
    const std::string picture = Board();
    board->SaveGameProgress("Hexagon");
    const SaveProgress record = GameData::gameProperties.at("Hexagon");
    EXPECT_EQ(record.cells.size(), 6u);
    EXPECT_EQ(record.nextCells, (std::vector<int>{2, 1, 3}));

    board->Exit();
    GameData::ResetOnStart();
    GameData::topScore = 0;
    board->InGameContinue("Hexagon");
    EXPECT_EQ(Board(), picture);
    EXPECT_EQ(NextValuesOf(*board), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(board->cellsOnField, 6);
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

class SavedGameMend : public GameFixture, public ::testing::WithParamInterface<MendCase> {};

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
    const std::size_t pooled = Pool::cells.size();

    board->InGameContinue("Hexagon");

    EXPECT_EQ(Board(), c.restored);
    EXPECT_EQ(NextValuesOf(*board), c.next);
    EXPECT_EQ(board->cellsOnField, Standing());
    EXPECT_EQ(Pool::cells.size(), pooled - static_cast<std::size_t>(Standing()) - c.next.size());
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
                      MendCase{"ValueZeroAndBelow",
                               "value_zero.json",
                               "2 . .\n. # .\n. . .\n",
                               {1, 2},
                               {"skipped the cell at (2, 2) with value 0",
                                "skipped the cell at (0, 2) with value -3",
                                "skipped the next value 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file reader drops negative indices, but a record may come from elsewhere.
TEST_F(GameFixture, ARecordWithIndicesOutsideTheFieldPlacesOnlyTheCellsInside) {
    UseLayout(R"(. . .
                 . . .)");
    UseKey("Hexagon");
    SaveProgress& record = GameData::gameProperties["Hexagon"];
    record.cells = {{-1, 0, 2}, {0, -2, 2}, {2, 0, 3}, {0, 3, 3}, {1, 2, 4}};
    record.nextCells = {1};
    board->InGameContinue("Hexagon");
    EXPECT_EQ(Board(), ". . .\n. . 4\n");
    EXPECT_EQ(board->cellsOnField, 1);
    for (const char* part :
         {"(-1, 0), outside", "(0, -2), outside", "(2, 0), outside", "(0, 3), outside"})
        EXPECT_TRUE(log.Has(part, engine::LogLevel::Warning)) << part;
}

TEST_F(GameFixture, ARecordWithCellsButNoNextValuesStartsANewGameKeepingTheBestScore) {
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
    EXPECT_EQ(board->cellsOnField, 3) << SeedNote();
    for (int i = 0; i < board->width; ++i)
        for (int j = 0; j < board->height; ++j)
            if (At(i, j)) {
                EXPECT_LE(Value(i, j), 2) << SeedNote();
            }
    EXPECT_EQ(GameData::TopScore(), 250);
    EXPECT_EQ(GameData::Score(), 0);
    EXPECT_EQ(GameData::UndoBonusLevel(), 0);
}

TEST_F(GameFixture, ARestoredFullBoardRunsTheLoseSequenceAtOnce) {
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

TEST_F(GameFixture, ContinuingAFieldWithoutARecordIsRefusedBeforeTheBoardIsBuilt) {
    UseLayout(". . .");
    const std::size_t tiles = Pool::field.size();
    EXPECT_THROW(board->InGameContinue("Square"), std::out_of_range);
    EXPECT_THROW(board->SaveGameProgress("Square"), std::out_of_range);
    EXPECT_EQ(Pool::field.size(), tiles);
}

}  // namespace
