// Merging and scoring: a move that completes a group against one that does not, chains and
// combos, the explosion at the top value, coins by group size and the coin counter beside a
// purchase, the game-over count, and the counter animation, as the scene plays them.
#include "RigTest.h"

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "ui/HudLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// A HUD label of kind T as the scene builds it; its text.
template <class T>
engine::Text& Labelled(engine::World& world, const char* name) {
    engine::World::BuildScope scope(world);
    engine::GameObject& o = world.CreateObject(name);
    engine::Text& text = o.AddComponent<engine::Text>();
    o.AddComponent<T>();
    return text;
}

TEST_F(BoardTest, AMoveCompletingExactlyIdenticCellsMergesAndSpawnsNothing) {
    Build(R"(1 1 1 . .
             . . . . 1)",
          {5, 6, 7});
    HexagonController* mover = At(1, 4);
    std::vector<HexagonController*> queue(board->nextCells.begin(), board->nextCells.end());
    Move(1, 4, 0, 3);
    // Decided at once: the merged-away cells no longer count and their tiles show, while they
    // are still in the grid and seen flowing.
    EXPECT_TRUE(board->isCombining);
    EXPECT_EQ(board->cellsOnField(), 1);
    EXPECT_NE(At(0, 0), nullptr);
    EXPECT_GT(TileAlpha(0, 0), 0);
    EXPECT_EQ(board->sameCells.front(), mover);

    Settle();
    EXPECT_EQ(Picture(), ". . . 2 .\n. . . . .\n");
    EXPECT_EQ(At(0, 3), mover) << "the survivor is the arriving cell";
    EXPECT_EQ(board->cellsOnField(), 1);
    EXPECT_EQ(GameData::Score(), 1);
    EXPECT_EQ(GameData::coins(), 1);
    EXPECT_EQ(std::vector<HexagonController*>(board->nextCells.begin(), board->nextCells.end()),
              queue);
    EXPECT_EQ(NextValues(), (std::vector<int>{5, 6, 7}));
    EXPECT_FALSE(board->isCombining);
    EXPECT_EQ(board->commands.size(), 1u);
}

// --- What is seen: the merge follows the moving cell ---

// Which way a cell set off from `from`: the unit step of its first movement.
engine::Vec2 Heading(engine::Vec2 from, engine::Vec2 now) {
    const engine::Vec2 d = now - from;
    return d * (1.0f / d.Length());
}

// The merge was played at the tap: the group flowed to where the moving cell started, the
// coins showed there, and the target slot was a hole while the cell was still on its way. The
// rules still decide at the tap; the group waits for the cell and flows into it on its slot.
TEST_F(BoardTest, TheGroupFlowedBeforeTheMovingCellArrived) {
    Build(R"(1 1 1 . .
             . . . . 1)",
          {5, 6, 7});
    HexagonController* mover = At(1, 4);
    ASSERT_GE(board->FindShortcut(1, 4, 0, 3).size(), 2u) << "a travel of a few steps";
    const std::vector<HexagonController*> group{At(0, 0), At(0, 1), At(0, 2)};
    std::vector<engine::Vec2> standing;
    for (HexagonController* cell : group) standing.push_back(cell->gameObject().AnchoredPosition());
    const engine::Vec2 slot = board->generator.CellPosition(0, 3).xy();
    const engine::Vec2 slotInWorld = board->backField.At(0, 3)->gameObject().Position().xy();

    // Where a coin text is put when the coins show, and whether the cell was on its way then.
    engine::GameObject& coinText = world.CreateObject("coinText");
    bool coinsShown = false, coinsWhileTravelling = false;
    engine::HandlerKey key = GameData::OnCoinsUp.Add([&] {
        coinsShown = true;
        coinsWhileTravelling = mover->IsTravelling();
        board->CoinsUpAnim(&coinText);
    });

    Move(1, 4, 0, 3);
    EXPECT_TRUE(board->isCombining) << "decided at the tap";
    EXPECT_EQ(board->cellsOnField(), 1);
    ASSERT_TRUE(mover->IsTravelling());
    bool stoodStill = true, tileShown = true;
    for (int frames = 0; mover->IsTravelling() && frames < 200; ++frames) {
        for (std::size_t k = 0; k < group.size(); ++k)
            stoodStill = stoodStill && group[k]->gameObject().AnchoredPosition() == standing[k];
        tileShown = tileShown && TileAlpha(0, 3) > 0;
        world.Step(kStep);
    }
    ASSERT_FALSE(mover->IsTravelling());
    EXPECT_TRUE(stoodStill) << "the group flowed while the cell was on its way";
    EXPECT_TRUE(tileShown) << "the target slot showed as a hole before the cell arrived";
    EXPECT_TRUE(board->isCombining) << "moves stay refused until the merge has played";
    EXPECT_EQ(TileAlpha(0, 3), 0) << "the arrived cell covers its slot";

    // Then the group flows into the cell where it stands.
    HexagonController* neighbour = group[2];
    ASSERT_TRUE(
        RunUntil([&] { return neighbour->gameObject().AnchoredPosition() != standing[2]; }, 0.5f));
    const engine::Vec2 heading = Heading(standing[2], neighbour->gameObject().AnchoredPosition());
    const engine::Vec2 toSlot = Heading(standing[2], slot);
    EXPECT_GT(heading.x * toSlot.x + heading.y * toSlot.y, 0.999f)
        << "the group does not flow towards the arrived cell";
    EXPECT_EQ(mover->gameObject().AnchoredPosition(), slot);
    EXPECT_TRUE(coinsShown);
    EXPECT_FALSE(coinsWhileTravelling) << "the coins showed before the cell arrived";
    EXPECT_LT((coinText.Position().xy() - slotInWorld).Length(), 1e-3f)
        << "the coins do not show over the merged cell";

    Settle();
    GameData::OnCoinsUp.Remove(key);
    EXPECT_EQ(Picture(), ". . . 2 .\n. . . . .\n");
    EXPECT_EQ(At(0, 3), mover);
    EXPECT_EQ(GameData::Score(), 1);
    EXPECT_EQ(GameData::coins(), 1);
    EXPECT_FALSE(board->isCombining);
}

TEST_F(BoardTest, AMoveCompletingTheTopValueExplodesOnceTheCellHasArrived) {
    Build(R"(9 9 9 . .
             . . . . 9)",
          {5, 6, 7});
    HexagonController* mover = At(1, 4);
    Move(1, 4, 0, 3);
    const engine::Vec3 slot = board->backField.At(0, 3)->gameObject().Position();
    bool explodedEarly = false;
    for (int frames = 0; mover->IsTravelling() && frames < 200; ++frames) {
        explodedEarly = explodedEarly || holder->FindDescendant("Explosion") != nullptr;
        world.Step(kStep);
    }
    EXPECT_FALSE(explodedEarly) << "the group exploded while the cell was on its way";
    ASSERT_TRUE(RunUntil([&] { return holder->FindDescendant("Explosion") != nullptr; }));
    EXPECT_LT((holder->FindDescendant("Explosion")->Position() - slot).xy().Length(), 1e-3f);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(At(0, j), nullptr) << j;
        EXPECT_GT(TileAlpha(0, j), 0) << "slot " << j << " shows no tile after the explosion";
    }
    Settle();
    EXPECT_EQ(GameData::Score(), 2 * 9);
    EXPECT_FALSE(board->isCombining);
}

TEST_F(BoardTest, ASpawnedCellsGroupFlowsAtOnce) {
    // Nothing travels: the flow starts at the end of the frame the merge is decided in, with
    // the outermost cell of the row.
    Build("3 3 3 . 5", {3}, 1);
    HexagonController* outermost = At(0, 0);
    const engine::Vec2 standing = outermost->gameObject().AnchoredPosition();
    board->SpawnCells();
    ASSERT_TRUE(RunUntil([&] { return board->isCombining; }));
    ASSERT_TRUE(
        RunUntil([&] { return outermost->gameObject().AnchoredPosition() != standing; }, 2 * kStep))
        << "the group did not start flowing";
    const engine::Vec2 heading = Heading(standing, outermost->gameObject().AnchoredPosition());
    const engine::Vec2 toNext = Heading(standing, board->generator.CellPosition(0, 1).xy());
    EXPECT_GT(heading.x * toNext.x + heading.y * toNext.y, 0.999f);
    Settle();
    EXPECT_EQ(Value(0, 3), 4);
}

TEST_F(BoardTest, AMoveLeavingThreeDoesNotMergeAndSpawnsATenthOfASecondLater) {
    Build(R"(1 1 . . .
             . . . . 1)",
          {5, 6, 7});
    const float tappedAt = world.Time();
    Move(1, 4, 0, 2);
    EXPECT_FALSE(board->isCombining);
    EXPECT_FALSE(board->isSpawning);
    ASSERT_TRUE(RunUntil([&] { return Standing() > 3; }));
    const float waited = world.Time() - tappedAt;
    EXPECT_GE(waited, 0.1f - 1e-4f);
    EXPECT_LE(waited, 0.1f + kStep + 1e-4f);
    EXPECT_TRUE(board->isSpawning);
    Settle();
    EXPECT_EQ(board->cellsOnField(), 6) << SeedNote();
    EXPECT_EQ(GameData::Score(), 0);
}

TEST_F(BoardTest, AChainMergesTheSurvivorAgainAndCountsOneCombo) {
    Build(R"(1 1 1 . .
             . 2 2 2 .
             . . . . 1)",
          {5, 6, 7});
    int combos = 0;
    engine::HandlerKey key = GameData::onCombo.Add([&] { ++combos; });
    HexagonController* mover = At(2, 4);
    Move(2, 4, 0, 3);
    Settle();
    GameData::onCombo.Remove(key);

    EXPECT_EQ(Picture(), ". . . 3 .\n. . . . .\n. . . . .\n");
    EXPECT_EQ(At(0, 3), mover);
    EXPECT_EQ(board->cellsOnField(), 1);
    EXPECT_EQ(GameData::Score(), 1 + 2);
    EXPECT_EQ(GameData::coins(), 2);
    EXPECT_EQ(combos, 1);
    EXPECT_EQ(NextValues(), (std::vector<int>{5, 6, 7})) << "a merging move spawns nothing";
}

TEST_F(BoardTest, WithoutAListenerTheComboCounterKeepsCounting) {
    Build(R"(1 1 1 . .
             . 2 2 2 .
             . . . . 1)",
          {5, 6, 7});
    Move(2, 4, 0, 3);
    Settle();
    EXPECT_EQ(GameData::ComboCounter(), 1);
}

TEST_F(BoardTest, AGroupOfTheTopValueExplodesAndScoresTwice) {
    Build("9 9 9 . 5", {9}, 1);
    GameData::SetScore(10);
    board->SpawnCells();
    // Read after the spawn has fitted the board to the screen.
    const engine::Vec3 slot = board->backField.At(0, 3)->gameObject().Position();
    ASSERT_TRUE(RunUntil([&] { return holder->FindDescendant("Explosion") != nullptr; }));
    engine::GameObject* effect = holder->FindDescendant("Explosion");
    EXPECT_EQ(effect->Parent(), holder);
    EXPECT_LT((effect->Position() - slot).xy().Length(), 1e-3f);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(At(0, j), nullptr) << j;
        EXPECT_GT(TileAlpha(0, j), 0) << j;
    }
    EXPECT_EQ(board->cellsOnField(), 1);
    EXPECT_FALSE(board->isCombining);

    engine::WeakRef<engine::GameObject> copy(effect);
    Settle();
    EXPECT_EQ(GameData::Score(), 10 + 2 * 9);
    EXPECT_FALSE(copy) << "the explosion removes itself";
}

struct CoinCase {
    int groupSize;
    int coins;
};

class CoinsByGroupSize : public BoardTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(CoinsByGroupSize, OneCoinForIdenticCellsAndOneMoreForEachFurtherCell) {
    // A row of equal cells with one free slot at its end, filled by the spawn.
    std::string row;
    for (int k = 0; k + 1 < GetParam().groupSize; ++k) row += "3 ";
    Build(row + ". 5", {3}, 1);
    GameData::SetCoins(40);
    board->SpawnCells();
    Settle();
    EXPECT_EQ(GameData::CoinsUp(), GetParam().coins);
    EXPECT_EQ(GameData::coins(), 40 + GetParam().coins);
    EXPECT_EQ(GameData::Score(), 3) << "the score does not depend on the group size";
}

INSTANTIATE_TEST_SUITE_P(Board, CoinsByGroupSize,
                         ::testing::Values(CoinCase{4, 1}, CoinCase{5, 2}, CoinCase{6, 3}),
                         [](const ::testing::TestParamInfo<CoinCase>& info) {
                             return "Group" + std::to_string(info.param.groupSize);
                         });

TEST_F(BoardTest, MergeCoinCounterOverwritesAPurchaseMadeWhileItRuns) {
    Build("3 3 3 3 3 . 5", {3}, 1);
    GameData::SetCoins(100);
    board->SpawnCells();
    const auto shown = [this] { return GameData::coins() - board->HeldCoins(); };
    ASSERT_TRUE(RunUntil([&] { return shown() > 100; }));
    ASSERT_LT(shown(), 103) << "the counter should still be running";
    GameData::SetCoins(GameData::coins() - 50);
    EXPECT_LT(shown(), 100 - 50 + 3) << "the purchase shows at once, the count goes on";
    Settle();
    EXPECT_EQ(GameData::coins(), 100 - 50 + 3);
    EXPECT_EQ(shown(), GameData::coins());
}

// The counters used to write the player data frame by frame, so anything that read it while
// they ran (a save, the state dump, a purchase) saw a number the model had long passed.
TEST_F(BoardTest, TheModelsScoreAndCoinsAreThePlayersWhenTheMoveReturnsWhileTheLabelsCount) {
    Build(R"(1 1 1 . .
             . . . . 1)",
          {5, 6, 7});
    GameData::SetScore(10);
    GameData::SetCoins(100);
    engine::Text& score = Labelled<Score>(world, "score");
    engine::Text& top = Labelled<TopScore>(world, "topScore");
    engine::Text& coins = Labelled<Coins>(world, "coins");
    RunFor(0.05f);
    ASSERT_EQ(score.text(), "10");
    ASSERT_EQ(coins.text(), "100");

    Move(1, 4, 0, 3);
    EXPECT_EQ(GameData::Score(), 11);
    EXPECT_EQ(GameData::coins(), 101);
    EXPECT_EQ(score.text(), "10") << "the point shows once the group has flowed";
    EXPECT_EQ(top.text(), "10") << "the best rises with the shown score";
    EXPECT_EQ(coins.text(), "100");

    ASSERT_TRUE(RunUntil([&] { return coins.text() == "101"; }));
    EXPECT_EQ(score.text(), "10");
    Settle();
    EXPECT_EQ(score.text(), "11");
    EXPECT_EQ(top.text(), "11");
    EXPECT_EQ(coins.text(), "101");
    EXPECT_EQ(board->HeldPoints(), 0);
    EXPECT_EQ(board->HeldCoins(), 0);
}

// Coins of the largest int in the preference file overflowed the counter's end at the first
// merge; in a release build the balance wrapped, was refused, and the shop opened.
TEST_F(BoardTest, ABalanceOfTheLargestIntInThePreferencesNoLongerOverflowsAtAMerge) {
    Build("3 3 3 3 . 5", {3}, 1);
    prefs.SetInt(GameData::coinsKey, INT_MAX);
    GameData::UsePreferences(&prefs);
    int refused = 0;
    GameData::OnCoinsNotEnough.Add([&] { ++refused; });
    board->SpawnCells();
    Settle();
    EXPECT_GT(GameData::CoinsUp(), 0);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(GameData::coins(), GameData::mostCoins);
}

// The flood fill itself is a rule: RulesGroup in RulesBoardTest.cpp.

TEST_F(BoardTest, CheckIfGameOverCountsPendingMerges) {
    Build(R"(1 1 1 .)", {}, 1);
    EXPECT_FALSE(board->CheckIfGameOver());
    Place(0, 3, 1);
    EXPECT_TRUE(board->CheckIfGameOver());
    ASSERT_TRUE(board->CombineCells(0, 3));
    EXPECT_FALSE(board->CheckIfGameOver()) << "the merged-away cells are already subtracted";
    Settle();
}

// --- The counter animation ---

struct CountCase {
    const char* name;
    int from, to;
    float seconds;
    std::vector<int> reported;
};

class NumberAnim : public BoardTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(NumberAnim, ReportsTruncatedStepsAndEndsExactlyOnTheTarget) {
    const CountCase& c = GetParam();
    const float frame = 0.05f;
    world.Step(frame);  // the first step counts the frame it starts in
    std::vector<int> reported;
    board->StartCoroutine(
        board->NumberAnim(c.from, c.to, c.seconds, [&](int v) { reported.push_back(v); }));
    Frames(10, frame);
    EXPECT_EQ(reported, c.reported);
}

INSTANTIATE_TEST_SUITE_P(
    Board, NumberAnim,
    ::testing::Values(CountCase{"Up", 10, 13, 0.2f, {10, 11, 12, 13}},
                      CountCase{"Down", 13, 10, 0.2f, {12, 11, 10, 10}},
                      // Truncated toward zero, not down.
                      CountCase{"Negative", -10, -13, 0.2f, {-10, -11, -12, -13}},
                      // Counts that single precision cannot hold still end on the target.
                      CountCase{"Large", 0, 16777217, 0.1f, {8388608, 16777217}},
                      CountCase{"NoTime", 10, 13, 0, {}}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

}  // namespace
