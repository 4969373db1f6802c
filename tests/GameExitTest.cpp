// The second chance and leaving a board: the patch of seven with its explosion copies, the
// neighbour sets of odd and even centres, the search's ends on layouts without a suitable
// centre, the fresh queue; and Exit giving every tile and cell back exactly once, even run
// twice or while a cleared cell still shrinks.
#include "RigTest.h"
#include "rules/HexGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace rig;

std::set<std::pair<int, int>> Occupied(const GameController& board) {
    std::set<std::pair<int, int>> out;
    for (int i = 0; i < board.width; ++i)
        for (int j = 0; j < board.height; ++j)
            if (board.cells.At(i, j)) out.insert({i, j});
    return out;
}

TEST_F(GameTest, ASecondChanceOnAFullBoardFreesAPatchOfSevenAndDrawsAFreshQueue) {
    std::string picture;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 6; ++j) picture += std::to_string(1 + (i + 3 * j) % 7) + " ";
        picture += "\n";
    }
    Build(picture, {5, 5, 5});
    ASSERT_EQ(board->cellsOnField(), 30);
    ASSERT_EQ(board->fieldCells(), 30);
    board->commands.push(std::make_unique<UndoTurnCommand>(board->cells, board->nextCells));
    HexagonController& waiting = board->PasteFromPool();
    waiting.gameObject().SetActive(false);
    board->cellsToSpawn.push_back(&waiting);
    const std::vector<HexagonController*> oldQueue(board->nextCells.begin(),
                                                   board->nextCells.end());
    // A continued game may reach here with nothing unlocked in this run.
    board->availableValues.clear();
    board->availableProbabilities.clear();
    const auto before = Occupied(*board);

    manager->SecondChance();

    EXPECT_EQ(board->cellsOnField(), 23);
    EXPECT_EQ(Standing(), 23);
    EXPECT_EQ(GameData::continueCounter(), 1);
    EXPECT_EQ(Explosions(world, "Explosion"), 1);
    EXPECT_EQ(Explosions(world, "ExplosionSimple"), 6);
    EXPECT_TRUE(board->commands.empty());
    EXPECT_TRUE(board->cellsToSpawn.empty());
    EXPECT_FALSE(waiting.gameObject().ActiveSelf());

    // The freed slots are one centre and its six neighbours.
    std::set<std::pair<int, int>> freed;
    for (auto slot : before)
        if (!At(slot.first, slot.second)) freed.insert(slot);
    ASSERT_EQ(freed.size(), 7u);
    int centres = 0;
    for (auto [i, j] : freed) {
        bool all = true;
        for (auto n : HexNeighbours(i, j, board->width, board->height)) all = all && freed.count(n);
        if (all && HexNeighbours(i, j, board->width, board->height).size() == 6) ++centres;
    }
    EXPECT_EQ(centres, 1) << SeedNote();

    ASSERT_EQ(board->nextCells.size(), 3u);
    for (HexagonController* preview : board->nextCells) {
        EXPECT_TRUE(preview->gameObject().ActiveSelf());
        // Drawn from what may spawn now (the queue's fives raised MaxCellValue to 4), not the
        // old queue put back.
        EXPECT_LE(preview->CellValue(), 4);
    }
    for (HexagonController* old : oldQueue) EXPECT_FALSE(old->gameObject().ActiveSelf());
    EXPECT_FALSE(board->isSpawning) << "nothing spawns until the next move";

    Settle();
    EXPECT_EQ(Explosions(world, "Explosion") + Explosions(world, "ExplosionSimple"), 0)
        << "the copies remove themselves";
    EXPECT_TRUE(EachOnce(board->pool->cells));
    EXPECT_EQ(board->pool->cells.size() + 23 + 3, static_cast<std::size_t>(Pool::poolCount()));
}

struct PatchCase {
    const char* name;
    const char* picture;
    const char* after;
    int copies;
    // A log line the search leaves; empty when the patch was drawn.
    const char* logged;
};

class SecondChancePatch : public GameTest, public ::testing::WithParamInterface<PatchCase> {};

TEST_P(SecondChancePatch, ClearsTheCentreAndItsNeighboursInTheFixedOrder) {
    const PatchCase& c = GetParam();
    Build(c.picture);
    board->SecondChance();
    EXPECT_EQ(Picture(), c.after) << SeedNote();
    EXPECT_EQ(Explosions(world, "Explosion"), 1);
    EXPECT_EQ(Explosions(world, "ExplosionSimple"), c.copies - 1);
    if (c.logged[0]) {
        EXPECT_TRUE(log.Has(c.logged)) << c.logged;
    }
    EXPECT_EQ(board->cellsOnField(), Standing());
}

INSTANTIATE_TEST_SUITE_P(
    Board, SecondChancePatch,
    ::testing::Values(
        // (1, 2) would lack (2, 3); only (1, 1) is a centre: with odd j its other-row
        // neighbours are (0, 0) and (0, 2).
        PatchCase{"OddCentre",
                  R"(1 2 3 4
                     5 6 7 8
                     9 1 2 #)",
                  ". . . 4\n. . . 8\n9 . 2 #\n", 7, ""},
        // (1, 1) would lack (0, 0); only (1, 2) is a centre: with even j its other-row
        // neighbours are (2, 3) and (2, 1).
        PatchCase{"EvenCentre",
                  R"(# 2 3 4
                     5 6 7 8
                     9 1 2 3)",
                  "# 2 . 4\n5 . . .\n9 . . .\n", 7, ""},
        // The one centre is empty and is never drawn: the scan finds it after the draws.
        PatchCase{"AnEmptyCentreFoundByTheScan",
                  R"(1 2 3 4
                     5 . 7 8
                     9 1 2 #)",
                  ". . . 4\n. . . 8\n9 . 2 #\n", 7, "no centre drawn in 1000 draws"},
        // Two lines: no slot has six neighbouring slots. The occupied slot nearest the middle
        // of the layout goes, with its neighbours.
        PatchCase{"NoCentreAtAll",
                  R"(1 2 3 4 5
                     6 7 8 9 1)",
                  "1 . . . 5\n6 . . . 1\n", 6, "no slot with six neighbouring slots"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, ExitRunTwiceGivesEveryTileAndCellBackOnce) {
    Build(R"(1 2 # 4
             5 . 7 8
             # 1 2 3)",
          {1, 2, 2});
    HexagonController& waiting = board->PasteFromPool();
    waiting.gameObject().SetActive(false);
    board->cellsToSpawn.push_back(&waiting);
    board->commands.push(std::make_unique<UndoTurnCommand>(board->cells, board->nextCells));
    UseKey("Hexagon");
    board->SaveGameProgress("Hexagon");
    const SaveProgress record = GameData::gameProperties.at("Hexagon");

    board->Exit();
    EXPECT_EQ(board->pool->field.size(), static_cast<std::size_t>(Pool::poolCount()));
    EXPECT_EQ(board->pool->cells.size(), static_cast<std::size_t>(Pool::poolCount()));
    board->Exit();
    EXPECT_EQ(board->pool->field.size(), static_cast<std::size_t>(Pool::poolCount()));
    EXPECT_EQ(board->pool->cells.size(), static_cast<std::size_t>(Pool::poolCount()));
    EXPECT_TRUE(EachOnce(board->pool->field));
    EXPECT_TRUE(EachOnce(board->pool->cells));
    EXPECT_FALSE(board->IsBuilt());
    EXPECT_EQ(board->cellsOnField(), 0);
    EXPECT_TRUE(board->nextCells.empty());
    EXPECT_TRUE(board->cellsToSpawn.empty());
    EXPECT_TRUE(board->commands.empty());
    for (engine::GameObject* tile : board->pool->field) EXPECT_FALSE(tile->ActiveSelf());
    EXPECT_EQ(GameData::gameProperties.at("Hexagon"), record) << "leaving keeps the record";

    // The next build takes each tile once.
    Build(". . .");
    EXPECT_EQ(board->pool->field.size(), static_cast<std::size_t>(Pool::poolCount()) - 3);
}

// The shrink ends after the board was left and built anew with a cell on that slot: the
// tile under the new cell must stay hidden, and the shrunk cell goes back to the pool once.
TEST_F(GameTest, ACellStillShrinkingWhenTheBoardIsLeftLeavesTheNextBoardAlone) {
    Build("1 2 . .");
    board->ClearCell(1);
    HexagonController* shrinking = nullptr;
    for (HexagonController* cell : world.FindObjectsOfType<HexagonController>(true))
        if (cell->isClear) shrinking = cell;
    ASSERT_NE(shrinking, nullptr);
    const int j = shrinking->j;

    board->Exit();
    Build(j == 0 ? "3 . . ." : ". 3 . .");
    HexagonController* standing = At(0, j);
    ASSERT_NE(standing, shrinking);
    Settle();
    EXPECT_FALSE(shrinking->gameObject().ActiveSelf());
    EXPECT_EQ(At(0, j), standing);
    EXPECT_EQ(TileAlpha(0, j), 0.0f) << "the tile shows through the new cell";
    EXPECT_TRUE(EachOnce(board->pool->cells));
    EXPECT_EQ(board->pool->cells.size() + 1, static_cast<std::size_t>(Pool::poolCount()));
}

}  // namespace

namespace {

using namespace rig;

TEST_F(GameTest, LeavingTheBoardWhileAMergeRunsGivesEveryCellBackOnce) {
    Build(R"(1 1 1 . .
             . . . . 1)",
          {5, 6, 7});
    Move(1, 4, 0, 3);
    Frames(3);
    ASSERT_TRUE(board->isCombining);

    board->Exit();
    RunFor(2);

    EXPECT_FALSE(board->isCombining);
    EXPECT_FALSE(board->isSpawning);
    EXPECT_TRUE(EachOnce(board->pool->cells));
    EXPECT_EQ(board->pool->cells.size(), 108u);
    EXPECT_TRUE(EachOnce(board->pool->field));

    // The next board merges normally: no stale link or end handler from the abandoned merge.
    Build(R"(1 1 1 . .
             . . . . 1)",
          {5, 6, 7});
    Move(1, 4, 0, 3);
    Settle();
    EXPECT_EQ(Value(0, 3), 2);
    EXPECT_EQ(board->cellsOnField(), 1);  // a move that merges spawns nothing
    EXPECT_TRUE(EachOnce(board->pool->cells));
}

// --- Leaving while the board still works: what is saved is the board at rest ---

// The three ways a game is left with its board saved: home from the pause menu, the app
// quitting, the app sent to the background (where it may be ended without coming back).
struct LeaveWay {
    const char* name;
    void (*leave)(GameManager&, engine::World&);
};

const LeaveWay kLeaveWays[] = {
    {"home",
     [](GameManager& m, engine::World&) {
         m.Pause();
         m.GoHome();
     }},
    {"quit", [](GameManager&, engine::World& w) { w.NotifyQuit(); }},
    {"background", [](GameManager&, engine::World& w) { w.NotifyPause(true); }},
};

class LeavingABusyBoard : public GameTest {
protected:
    void SetUp() override { UseKey("Hexagon"); }
    // Back in a game on a fresh board, after a way of leaving that went home.
    void BackInGame() {
        if (manager->stateMachine.CurrentState() == State::MAIN_MENU) {
            manager->stateMachine.SetTrigger(Trigger::Shop);
            manager->stateMachine.SetTrigger(Trigger::InGame);
        }
        board->Exit();
    }
    const SaveProgress& Record() const { return GameData::gameProperties.at("Hexagon"); }
    // The saved cells drawn as PictureOf draws a board of these slots.
    std::string SavedPicture() const {
        Grid<int> values(board->width, board->height, 0);
        for (const CellProperties& c : Record().cells) values.At(c.i, c.j) = c.value;
        std::string out;
        for (int i = 0; i < board->width; ++i) {
            for (int j = 0; j < board->height; ++j) {
                if (j) out += ' ';
                out += values.At(i, j) ? std::to_string(values.At(i, j)) : std::string(".");
            }
            out += '\n';
        }
        return out;
    }
};

// Saved half-way, the continued game held the chained group unmerged and missed the points of
// the merge before it.
TEST_F(LeavingABusyBoard, WhileAChainMergesTheSavedBoardHasTheChainMergedAndItsPoints) {
    for (const LeaveWay& way : kLeaveWays) {
        SCOPED_TRACE(way.name);
        BackInGame();
        // The 1 arriving at (0, 3) merges the row of ones; the 2 it becomes merges the twos.
        Build(R"(1 1 1 . 2 2
                 . . . . . 2
                 . . . 1 . .)",
              {5, 6, 7});
        GameData::SetCoins(100);
        Move(2, 3, 0, 3);
        ASSERT_TRUE(RunUntil([&] { return Value(0, 3) == 2 && board->isCombining; }));

        way.leave(*manager, world);
        EXPECT_EQ(SavedPicture(),
                  ". . . 3 . .\n"
                  ". . . . . .\n"
                  ". . . . . .\n");
        EXPECT_EQ(Record().score, 1 + 2);
        EXPECT_EQ(Record().nextCells, (std::vector<int>{5, 6, 7}));
        EXPECT_EQ(GameData::coins(), 100 + 1 + 1);
        RunFor(1);
        EXPECT_EQ(GameData::coins(), 102) << "the coins of the chain are paid once";
        EXPECT_EQ(GameData::Score(), 3);
        if (board->IsBuilt()) {
            // Still played on: the board is at rest and takes the next move.
            EXPECT_EQ(Picture(), SavedPicture());
            EXPECT_FALSE(board->isCombining);
            EXPECT_EQ(board->cellsOnField(), 1);
        }
    }
}

// The score on screen counts up for a moment after a merge; a board left in that moment keeps
// the points of the merge, not the count as it stood.
TEST_F(LeavingABusyBoard, WhileTheScoreCountsUpTheSavedScoreIsTheCountedOne) {
    for (const LeaveWay& way : kLeaveWays) {
        SCOPED_TRACE(way.name);
        BackInGame();
        Build(R"(1 1 1 . . .
                 . . . . . .
                 . . . 1 . .)",
              {5, 6, 7});
        SetScore(10);
        Move(2, 3, 0, 3);
        ASSERT_TRUE(RunUntil([&] { return Value(0, 3) == 2 && !board->isCombining; }));
        ASSERT_EQ(GameData::Score() - board->HeldPoints(), 10)
            << "the count of the merge's point has not ended";

        way.leave(*manager, world);
        EXPECT_EQ(Record().score, 11);
        EXPECT_EQ(GameData::Score(), 11);
        RunFor(1);
        EXPECT_EQ(GameData::Score(), 11) << "the point is counted once";
    }
}

// A save of the player data used to end the counters first; now it writes the model's numbers,
// which the player data already holds, and the labels go on counting.
TEST_F(LeavingABusyBoard, ASaveWhileTheScoreCountsWritesTheModelsNumbersAndTheCountGoesOn) {
    BackInGame();
    Build(R"(1 1 1 . . .
             . . . . . .
             . . . 1 . .)",
          {5, 6, 7});
    SetScore(10);
    GameData::SetCoins(100);
    Move(2, 3, 0, 3);
    ASSERT_TRUE(RunUntil([&] { return Value(0, 3) == 2 && !board->isCombining; }));
    ASSERT_GT(board->HeldPoints(), 0);

    world.NotifyFocus(false);
    EXPECT_EQ(Record().score, 11);
    EXPECT_EQ(GameData::Score(), 11);
    EXPECT_EQ(GameData::coins(), 101);
    EXPECT_GT(board->HeldPoints(), 0) << "the save cut the count short";
    world.NotifyFocus(true);
    RunFor(1);
    EXPECT_EQ(board->HeldPoints(), 0);
    EXPECT_EQ(GameData::Score(), 11) << "the point is counted once";
    EXPECT_EQ(GameData::coins(), 101);
}

// Saved while the queued cells spawned, the record held no queue, and a game with no queue is
// continued as a new game: the whole game was lost.
TEST_F(LeavingABusyBoard, WhileCellsSpawnTheSavedBoardHasThemAllPlacedAndANewQueue) {
    for (const LeaveWay& way : kLeaveWays) {
        for (float after : {0.05f, 0.2f}) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(after) + " s after the move");
            BackInGame();
            Build(R"(1 . . 3 . .
                     . . . . . .
                     . . . 2 . .)",
                  {5, 6, 7});
            Move(0, 0, 1, 1);
            RunFor(after);
            ASSERT_TRUE(board->spawnDue || board->isSpawning);

            way.leave(*manager, world);
            EXPECT_EQ(Record().cells.size(), 3u + 3u) << SavedPicture();
            EXPECT_EQ(Record().nextCells.size(), 3u);
            EXPECT_EQ(std::count_if(Record().cells.begin(), Record().cells.end(),
                                    [](const CellProperties& c) { return c.value >= 5; }),
                      3)
                << "the queued 5, 6 and 7 stand on the board";
            if (board->IsBuilt()) {
                RunFor(1);
                EXPECT_EQ(Standing(), 6) << "the spawn ran once";
                EXPECT_FALSE(board->isSpawning);
            }
        }
    }
}

// Left before its spawn was shown to its end, the board still counts the bonus hint that spawn
// made due.
TEST_F(LeavingABusyBoard, WhileCellsSpawnTheHintTheSpawnMadeDueIsCounted) {
    BackInGame();
    Build(R"(1 . . 3 . .
             4 5 4 5 4 5
             5 4 5 4 5 4)",
          {5, 6, 7});
    ASSERT_EQ(GameData::bonusTipShowed(), 0);
    Move(0, 0, 0, 1);
    RunFor(0.05f);
    ASSERT_TRUE(board->spawnDue);
    kLeaveWays[0].leave(*manager, world);
    EXPECT_EQ(GameData::bonusTipShowed(), 1);
}

}  // namespace
