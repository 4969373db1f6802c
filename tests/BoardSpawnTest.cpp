// Spawning: a new game's first queue, a game over in mid-queue, a spawned cell merging before
// the next is placed, the bonus-tip counters, and the spawnable values of a continued game.
#include "RigTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lays out small pictured boards, starts a spawn through InNewGame or SpawnCells, and checks the
// cells placed, the queue left over and the game's counters. The board works with two lists:
// cellsToSpawn holds the cells still waiting for a slot, and nextCells the previews for the turn
// after. A spawn with free slots goes on over frames, so those cases read their results after
// Settle or RunUntil.
class NewGame : public BoardTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(NewGame, SpawnsItsFirstQueueAndShowsOnlyTheTwoLowestValues) {
    // Set before UseLayout, which seeds both random streams from it.
    seed = GetParam();
    UseLayout(R"(. . . .
                 . . . .
                 . . . .)");
    // A leftover score, so that the 0 expected below shows a real reset.
    GameData::SetScore(40);
    board->InNewGame();
    EXPECT_EQ(GameData::Score(), 0);
    EXPECT_EQ(board->fieldCells(), 12);
    EXPECT_TRUE(board->isSpawning);
    EXPECT_FALSE(inGameButtons->interactable()) << "the in-game buttons rest while cells spawn";
    // Comes to 0.5625 * 0.98 * 10 * 0.125, about 0.689, alike on all three axes.
    const float r = 720.0f / 1280.0f * 0.98f * 10.0f * 0.125f;
    EXPECT_EQ(holder->LocalScale(), engine::Vec3(r, r, r));

    Settle();
    EXPECT_FALSE(board->isSpawning);
    EXPECT_TRUE(inGameButtons->interactable());
    EXPECT_EQ(board->cellsOnField(), 3) << SeedNote();
    for (int i = 0; i < board->width; ++i)
        for (int j = 0; j < board->height; ++j)
            if (At(i, j)) {
                EXPECT_TRUE(Value(i, j) == 1 || Value(i, j) == 2) << SeedNote();
            }
    ASSERT_EQ(board->nextCells.size(), 3u);
    for (HexagonController* preview : board->nextCells) {
        EXPECT_TRUE(preview->CellValue() == 1 || preview->CellValue() == 2) << SeedNote();
        EXPECT_TRUE(preview->gameObject().ActiveSelf());
        EXPECT_EQ(preview->gameObject().Parent(), nextHolder);
        EXPECT_EQ(preview->gameObject().LocalScale(), board->nextCellScale);
    }
    EXPECT_TRUE(board->cellsToSpawn.empty());
}

INSTANTIATE_TEST_SUITE_P(Board, NewGame, ::testing::Values(1u, 2u, 3u, 4u));

TEST_F(BoardTest, TheSpawnEndsTheGameInMidQueueAndStillShowsAFreshQueue) {
    // One free slot for a queue of three: the first 7 fills it and matches no neighbour, so the
    // other two have nowhere to go.
    Build("5 6 5 .", {7, 7, 7});
    board->SpawnCells();
    // Stops at the first frame with the spawn over, so that the seconds run below count from close
    // to the moment the board filled.
    ASSERT_TRUE(RunUntil([&] { return !board->isSpawning; }));

    EXPECT_EQ(Picture(), "5 6 5 7\n");
    EXPECT_EQ(board->cellsOnField(), board->fieldCells());
    ASSERT_EQ(board->cellsToSpawn.size(), 2u);
    for (HexagonController* waiting : board->cellsToSpawn) {
        EXPECT_FALSE(waiting->gameObject().ActiveSelf());
        EXPECT_EQ(waiting->CellValue(), 7);
    }
    EXPECT_EQ(board->nextCells.size(), 3u);
    EXPECT_TRUE(inGameButtons->interactable());

    // The lose sequence: Lose fires 1.6 s after the board filled.
    EXPECT_TRUE(manager->IsInvoking("Lose"));
    // 1.5 s is still short of the delay; the 0.2 s after it makes 1.7 s and passes it.
    RunFor(1.5f);
    EXPECT_EQ(manager->stateMachine.CurrentState(), State::IN_GAME);
    RunFor(0.2f);
    EXPECT_EQ(manager->stateMachine.CurrentState(), State::GAME_OVER);
}

TEST_F(BoardTest, ASpawnOnAFullBoardEndsTheGameInsteadOfSearchingForever) {
    Build("5 6 5", {7});
    // No frame is run after this call: it must itself find that no slot is free, leave the 7 in
    // the queue and schedule the loss.
    board->SpawnCells();
    EXPECT_FALSE(board->isSpawning);
    EXPECT_TRUE(manager->IsInvoking("Lose"));
    EXPECT_EQ(board->cellsToSpawn.size(), 1u);
}

TEST_F(BoardTest, ASpawnedCellMergesBeforeTheNextIsPlacedOnTheFreedSlots) {
    // The 1 can only land on slot 3 and fills the board, but the four 1s merge into a 2 there
    // before fullness counts as a loss. That frees slots 0 to 2, one of which takes the 5, so two
    // cells remain.
    Build("1 1 1 .", {1, 5}, 2);
    board->SpawnCells();
    Settle();
    EXPECT_EQ(Value(0, 3), 2) << Picture();
    EXPECT_EQ(board->cellsOnField(), 2) << Picture();
    EXPECT_FALSE(manager->IsInvoking("Lose"));
    EXPECT_TRUE(board->cellsToSpawn.empty());
    EXPECT_EQ(GameData::Score(), 1);
}

struct TipCase {
    const char* name;
    int freeAfterSpawn;
    int showedBefore, afterUseBefore;
    int showedAfter, afterUseAfter;
};

class BonusTip : public BoardTest, public ::testing::WithParamInterface<TipCase> {};

TEST_P(BonusTip, AdvancesWhenTwoTurnsOfFreeSlotsOrFewerAreLeft) {
    const TipCase& c = GetParam();
    std::string row;
    // Three more slots than should stay free, since the queue places three cells; 5, 6 and 7
    // differ, so none merge. For six free that is a row of nine.
    for (int k = 0; k < c.freeAfterSpawn + 3; ++k) row += ". ";
    Build(row, {5, 6, 7});
    GameData::SetBonusTipShowed(c.showedBefore);
    GameData::SetBonusTipShowAfterUse(c.afterUseBefore);
    board->SpawnCells();
    Settle();
    ASSERT_EQ(board->fieldCells() - board->cellsOnField(), c.freeAfterSpawn) << SeedNote();
    EXPECT_EQ(GameData::bonusTipShowed(), c.showedAfter);
    EXPECT_EQ(GameData::bonusTipShowAfterUse(), c.afterUseAfter);
}

// With three cells a turn, two turns need six slots: six free can advance a counter, seven does
// not. A tip not yet shown goes from 0 to 1; once shown, only an after-use count of 1 moves on, to
// 2.
INSTANTIATE_TEST_SUITE_P(Board, BonusTip,
                         ::testing::Values(TipCase{"SixFreeShowsTheTip", 6, 0, 0, 1, 0},
                                           TipCase{"SevenFreeDoesNot", 7, 0, 0, 0, 0},
                                           TipCase{"AfterUseOneBecomesTwo", 6, 1, 1, 1, 2},
                                           TipCase{"AfterUseZeroStays", 6, 1, 0, 1, 0},
                                           TipCase{"AfterUseTwoStays", 6, 2, 2, 2, 2}),
                         [](const ::testing::TestParamInfo<TipCase>& info) {
                             return std::string(info.param.name);
                         });

// A continued game keeps MaxCellValue from before (0 right after start-up); when no restored
// cell raised it, nothing has filled the spawnable lists.
TEST_F(BoardTest, ContinuedGameWithEmptySpawnableListsStillDrawsAQueue) {
    Build(R"(5 6 . . .
             . . . . .)",
          {1, 1, 2});
    // Written straight to the field, because SetMaxCellValue would refill the two lists that this
    // case needs empty.
    GameData::maxCellValue = 0;
    board->availableValues.clear();
    board->availableProbabilities.clear();

    board->SpawnCells();
    Settle();
    EXPECT_FALSE(board->isSpawning);
    EXPECT_EQ(board->cellsOnField(), 5);
    // Drawn from the two lowest values. MaxCellValue itself stays where the restore left it,
    // so the value rule may narrow the lists again as the drawn cells get their values.
    ASSERT_EQ(board->nextCells.size(), 3u);
    for (int v : NextValues()) EXPECT_TRUE(v == 1 || v == 2) << SeedNote();
    EXPECT_FALSE(board->availableValues.empty());
}

TEST_F(BoardTest, SpawnableListsFollowMaxCellValue) {
    Build(". . .");
    EXPECT_EQ(board->availableValues, (std::vector<int>{1, 2}));
    GameData::SetMaxCellValue(4);
    EXPECT_EQ(board->availableValues, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(board->availableProbabilities.size(), 4u);
    // A negative count changes nothing; one past the ladder takes the whole ladder.
    board->ChoiceMaxValue(-1);
    EXPECT_EQ(board->availableValues.size(), 4u);
    board->ChoiceMaxValue(40);
    EXPECT_EQ(board->availableValues.size(), board->values.size());
}

}  // namespace
