// The bonuses: the undo after a plain move and after a merge, undos in a row at rising prices,
// the levels and prices the model decides, undos that charge nothing; the hammer's delay, its
// count, the last cell it never takes, its threshold, a refused purchase; and the purchases kept
// apart from a move's running tasks.
#include "RigTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace rig;

struct Handlers {
    std::size_t change = GameData::OnCoinsChange.Count();
    std::size_t notEnough = GameData::OnCoinsNotEnough.Count();
    bool operator==(const Handlers&) const = default;
};

TEST_F(GameTest, UndoAfterAMovePutsBackTheCellTheQueueAndNotTheSpawnedCells) {
    Build(R"(1 . . .
             . . 2 .
             . . . .)",
          {1, 2, 1});
    GameData::SetCoins(1000);
    const std::string before = Picture();
    GameData::SetScore(7);
    Move(0, 0, 2, 3);
    Settle();
    ASSERT_EQ(board->cellsOnField(), 5) << SeedNote();
    ASSERT_NE(NextValuesOf(*board), std::vector<int>{}) << "a new queue follows the spawn";

    handler->UndoTurn();
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(NextValuesOf(*board), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(board->cellsOnField(), 2);
    EXPECT_EQ(GameData::Score(), 7);
    EXPECT_EQ(GameData::coins(), 950);
    EXPECT_EQ(GameData::UndoBonusLevel(), 1);
    EXPECT_TRUE(board->commands.empty());
    EXPECT_TRUE(EachOnce(board->pool->cells));
}

TEST_F(GameTest, UndoAfterAMergeBringsTheMergedCellsBackAndKeepsPointsAndCoins) {
    Build(R"(1 1 . .
             1 . . .
             . . 1 .)",
          {3, 3, 3});
    GameData::SetCoins(1000);
    const std::string before = Picture();
    Move(2, 2, 1, 1);
    Settle();
    ASSERT_EQ(Picture(), ". . . .\n. 2 . .\n. . . .\n");
    const int score = GameData::Score();
    ASSERT_GT(score, 0);
    const int coins = GameData::coins();
    ASSERT_GT(coins, 1000);

    handler->UndoTurn();
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(board->cellsOnField(), 4);
    EXPECT_EQ(GameData::Score(), score);
    EXPECT_EQ(GameData::coins(), coins - 50);
}

TEST_F(GameTest, TwoUndosInARowCostFiftyThenAHundredAndWalkBackBothMoves) {
    Build(R"(1 . . . .
             . . . . .
             . . . . 2)",
          {1, 2, 1});
    GameData::SetCoins(1000);
    // The first free slot, in board order, that the cell at (i, j) can reach.
    auto moveAway = [&](int i, int j) {
        for (int a = 0; a < board->width; ++a)
            for (int b = 0; b < board->height; ++b)
                if (board->backField.At(a, b) && !At(a, b) &&
                    !board->FindShortcut(i, j, a, b).empty())
                    return Move(i, j, a, b);
        FAIL() << "no move for the cell at " << i << ", " << j << "\n" << SeedNote();
    };
    const std::string start = Picture();
    moveAway(0, 0);
    Settle();
    const std::string afterFirst = Picture();
    const std::vector<int> queueAfterFirst = NextValuesOf(*board);
    moveAway(2, 4);
    Settle();
    ASSERT_EQ(board->commands.size(), 2u) << SeedNote();

    handler->UndoTurn();
    EXPECT_EQ(GameData::coins(), 950);
    EXPECT_EQ(Picture(), afterFirst);
    EXPECT_EQ(NextValuesOf(*board), queueAfterFirst);
    handler->UndoTurn();
    EXPECT_EQ(GameData::coins(), 850);
    EXPECT_EQ(Picture(), start);
    EXPECT_EQ(GameData::UndoBonusLevel(), 2);
}

// The levels are the model's: a preference changed behind its back neither sets the price nor
// survives the next use, and the record the save writes holds the model's levels.
TEST_F(GameTest, TheBonusPricesAndLevelsFollowTheModelNotThePreference) {
    Build(R"(1 2 3 4 5
             6 7 8 1 2
             . . . . .)",
          {1, 2, 1});
    UseKey("Hexagon");
    GameData::SetCoins(1000);
    GameData::SetUndoBonusLevel(7);
    GameData::SetHummerBonusLevel(7);
    Move(1, 0, 2, 2);
    Settle();
    ASSERT_EQ(board->commands.size(), 1u) << SeedNote();

    handler->UndoTurn();
    EXPECT_EQ(GameData::coins(), 950) << "the model's first undo";
    EXPECT_EQ(GameData::UndoBonusLevel(), 1);
    handler->Clear();
    EXPECT_EQ(GameData::coins(), 850) << "the model's first hammer";
    ASSERT_TRUE(RunUntil([&] { return GameData::HummerBonusLevel() == 1; }, 1));
    EXPECT_EQ(GameData::HummerPrice(), 200);
    EXPECT_EQ(GameData::UndoPrice(), 100);

    board->SaveGameProgress("Hexagon");
    const SaveProgress& record = GameData::gameProperties.at("Hexagon");
    EXPECT_EQ(record.undoLevel, 1);
    EXPECT_EQ(record.hummerLevel, 1);
}

TEST_F(GameTest, UndosThatUndoNothingChargeNothing) {
    Build(R"(1 . . .
             . . . 2)",
          {1, 1, 1});
    const Handlers handlers;
    GameData::SetCoins(1000);
    handler->UndoTurn();  // nothing moved yet
    EXPECT_EQ(GameData::coins(), 1000);
    EXPECT_EQ(handlers, Handlers{});

    // Too few coins: refused, and the board and the history stay.
    Move(0, 0, 1, 1);
    Settle();
    const std::string board_ = Picture();
    GameData::SetCoins(20);
    handler->UndoTurn();
    EXPECT_EQ(GameData::coins(), 20);
    EXPECT_EQ(Picture(), board_);
    EXPECT_EQ(board->commands.size(), 1u);
    EXPECT_EQ(GameData::UndoBonusLevel(), 0);
    EXPECT_EQ(handlers, Handlers{});
}

// The merge task still holds the group: an undo now would put its cells back while the task
// pools them at its end, so each would stand on the board and wait in the pool at once.
TEST_F(GameTest, AnUndoWhileAMoveStillMergesIsRefusedWithoutCharge) {
    Build(R"(1 1 . .
             1 . . .
             . . 1 .)");
    GameData::SetCoins(1000);
    Move(2, 2, 1, 1);
    ASSERT_TRUE(board->isCombining);
    const int before = GameData::coins();
    handler->UndoTurn();
    EXPECT_EQ(GameData::coins(), before);
    Settle();
    EXPECT_EQ(Picture(), ". . . .\n. 2 . .\n. . . .\n");
    EXPECT_TRUE(EachOnce(board->pool->cells));
    EXPECT_EQ(
        board->pool->cells.size() + static_cast<std::size_t>(Standing()) + board->nextCells.size(),
        static_cast<std::size_t>(Pool::poolCount()));
}

TEST_F(GameTest, TheHammerFallsSixTenthsOfASecondAfterPaymentAndUnlocksTheBoard) {
    Build(R"(1 2 3 4 5
             6 7 8 1 2
             . . . . .)");
    ASSERT_EQ(manager->countToClear, 3);
    GameData::SetCoins(1000);
    const std::size_t pooled = board->pool->cells.size();
    const float paidAt = world.Time();
    handler->Clear();
    EXPECT_EQ(GameData::coins(), 900);
    RunFor(0.5f);
    EXPECT_EQ(Standing(), 10);
    EXPECT_EQ(GameData::HummerBonusLevel(), 0);

    ASSERT_TRUE(RunUntil([&] { return GameData::HummerBonusLevel() == 1; }, 1));
    const float fellAt = world.Time();
    EXPECT_GE(fellAt - paidAt, 0.6f - 1e-4f);
    EXPECT_LE(fellAt - paidAt, 0.6f + kStep + 1e-4f);
    EXPECT_EQ(Standing(), 7);
    EXPECT_EQ(board->cellsOnField(), 7);
    EXPECT_TRUE(board->lockedImage->ActiveSelf());

    ASSERT_TRUE(RunUntil([&] { return !board->lockedImage->ActiveSelf(); }, 1));
    EXPECT_NEAR(world.Time() - fellAt, 0.2f, kStep + 1e-4f);
    Settle();
    // The cleared cells shrink away into the pool and their tiles show again.
    EXPECT_EQ(board->pool->cells.size(), pooled + 3);
    EXPECT_TRUE(EachOnce(board->pool->cells));
    int shown = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 5; ++j)
            if (!At(i, j)) {
                EXPECT_EQ(TileAlpha(i, j), 255.0f) << i << ", " << j;
                ++shown;
            }
    EXPECT_EQ(shown, 3);
}

struct HammerCase {
    const char* name;
    const char* picture;
    int count;
    int standing;
    // What the hammer leaves whatever cells it draws, where that is fixed.
    const char* left;
};

class HammerCount : public GameTest, public ::testing::WithParamInterface<HammerCase> {};

TEST_P(HammerCount, ClearsUpToItsCountAndSparesTheLastCellAndHighValues) {
    const HammerCase& c = GetParam();
    for (std::uint64_t s : {1u, 2u, 3u, 4u, 5u}) {
        seed = s;
        Build(c.picture);
        manager->countToClear = c.count;
        GameData::SetCoins(1000);
        handler->Clear();
        RunFor(1);
        EXPECT_EQ(Standing(), c.standing) << SeedNote();
        if (c.left) {
            EXPECT_EQ(Picture(), c.left) << SeedNote();
        }
        EXPECT_EQ(GameData::HummerBonusLevel(), 1) << SeedNote();
        board->Exit();
        GameData::SetHummerBonusLevel(0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Board, HammerCount,
    ::testing::Values(HammerCase{"ThreeOfTen", "1 2 3 4 5\n6 7 8 1 2", 3, 7, nullptr},
                      HammerCase{"NeverTheLast", "1 . 2\n. 3 .", 3, 1, nullptr},
                      // Above the ladder's top (9) a cell goes only when every cell is above it,
                      // and then the lowest first.
                      HammerCase{"TheLadderTopFirst", "11 . 1\n. 10 .", 2, 1, "11 . .\n. . .\n"},
                      HammerCase{"ThenTheLowestAboveIt", "11 12 .\n. 10 .", 2, 1,
                                 ". 12 .\n. . .\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused for too few coins (the shop opens), or, before it is paid, on a board of one cell:
// the hammer never takes the last cell, and once charged its price and raised its level there
// for nothing.
TEST_F(GameTest, ARefusedHammerLeavesCoinsLevelAndBoardAndRemovesItsHandlers) {
    struct Case {
        const char* name;
        const char* picture;
        int coins;
        int shopOpened;
    };
    const Case cases[] = {
        {"too few coins", "1 2 3\n4 5 6", 99, 1},
        {"one cell on the board", ". 3 .\n. . .", 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.picture);
        const Handlers handlers;
        GameData::SetCoins(c.coins);
        const std::string before = Picture();
        int shopOpened = 0;
        engine::HandlerKey shop = GameData::OnCoinsNotEnough.Add([&] { ++shopOpened; });
        handler->Clear();
        RunFor(1);
        GameData::OnCoinsNotEnough.Remove(shop);
        EXPECT_EQ(shopOpened, c.shopOpened);
        EXPECT_EQ(GameData::coins(), c.coins);
        EXPECT_EQ(GameData::HummerBonusLevel(), 0);
        EXPECT_EQ(Picture(), before);
        EXPECT_FALSE(board->lockedImage->ActiveSelf());
        EXPECT_FALSE(handler->IsInvoking("Hammer"));
        EXPECT_EQ(handlers, Handlers{});
        EXPECT_EQ(handler->CanUseHammer(), c.shopOpened == 1);
        board->Exit();
    }
}

// A merge's coin counter writes the balance every frame; a handler still waiting for the
// payment would take each write for another one.
TEST_F(GameTest, ACoinChangeWhileTheHammerIsPendingBringsNoSecondHammer) {
    Build(R"(1 2 3 4 5
             6 7 8 1 2)");
    const Handlers handlers;
    GameData::SetCoins(1000);
    handler->Clear();
    EXPECT_EQ(handlers, Handlers{}) << "the payment is decided; nothing waits on the coins";
    RunFor(0.3f);
    GameData::AddCoins(5);
    GameData::AddCoins(5);
    RunFor(1);
    EXPECT_EQ(Standing(), 7);
    EXPECT_EQ(GameData::HummerBonusLevel(), 1);
    EXPECT_EQ(GameData::coins(), 910);
}

// The merge task and the spawn task still expect the cells they work on; the hammer waits for
// them rather than clearing one from under them.
TEST_F(GameTest, AHammerDueWhileAMoveMergesFallsWhenTheMergeHasEnded) {
    Build(R"(1 1 . 5 6
             1 . . 7 8
             . . 1 2 3)");
    GameData::SetCoins(1000);
    handler->Clear();
    RunFor(0.55f);
    Move(2, 2, 1, 1);
    RunFor(0.1f);
    ASSERT_TRUE(board->isCombining) << "the merge should outlast the hammer's delay";
    ASSERT_EQ(GameData::HummerBonusLevel(), 0);
    ASSERT_TRUE(RunUntil([&] { return GameData::HummerBonusLevel() == 1; }));
    EXPECT_FALSE(board->isCombining) << "the hammer fell during the merge";
    Settle();
    EXPECT_EQ(Standing(), 10 - 3 - 3) << SeedNote();
    EXPECT_TRUE(EachOnce(board->pool->cells));
    EXPECT_EQ(
        board->pool->cells.size() + static_cast<std::size_t>(Standing()) + board->nextCells.size(),
        static_cast<std::size_t>(Pool::poolCount()));
}

// The writer hears of every finished action exactly once, at the moment the model finished it,
// however long the scene then takes to show it; a refused move is no action.
struct ActionCase {
    const char* name;
    const char* picture;
    std::function<void(GameTest&)> act;
    int raised;
};

class ActionFinished : public GameTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionFinished, IsRaisedOnceWhenTheModelHasFinishedTheAction) {
    Build(GetParam().picture, {1, 2, 3});
    GameData::SetCoins(1000);
    int raised = 0;
    engine::HandlerKey key = board->onActionFinished.Add([&] { ++raised; });
    GetParam().act(*this);
    const int atOnce = raised;
    Settle();
    board->onActionFinished.Remove(key);
    EXPECT_EQ(atOnce, GetParam().raised) << "raised when the model returned, not later";
    EXPECT_EQ(raised, GetParam().raised);
}

INSTANTIATE_TEST_SUITE_P(
    Board, ActionFinished,
    ::testing::Values(
        ActionCase{"AMoveThatSpawns", "1 . . .\n. . . .\n. . . 2",
                   [](GameTest& t) { t.Move(0, 0, 1, 3); }, 1},
        ActionCase{"AMoveThatChains", "1 1 1 . .\n. 2 2 2 .\n. . . . 1",
                   [](GameTest& t) { t.Move(2, 4, 0, 3); }, 1},
        ActionCase{"ABlockedMove", "1 2 .\n2 2 .\n. . .", [](GameTest& t) { t.Move(0, 0, 2, 2); },
                   0},
        ActionCase{"AnUndo", "1 . . .\n. . . .\n. . . 2",
                   [](GameTest& t) {
                       t.Move(0, 0, 1, 3);
                       t.Settle();
                       t.handler->UndoTurn();
                   },
                   2},
        ActionCase{"TheHammer", "1 2 3 .\n4 5 6 .", [](GameTest& t) { t.board->ClearCell(2); }, 1},
        ActionCase{"ASecondChance", "1 2 1 2\n2 1 2 1\n1 2 1 2\n2 1 2 1",
                   [](GameTest& t) { t.board->SecondChance(); }, 1},
        ActionCase{"ANewGame", ". . .\n. . .", [](GameTest& t) { t.board->InNewGame(); }, 1}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

}  // namespace
