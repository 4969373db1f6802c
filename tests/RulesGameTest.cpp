// A whole game on the rules core alone: moves that merge and spawn nothing against moves that
// spawn, chains and combos, the explosion at the top value, the spawn's game over in mid-queue,
// a spawned cell merging before the next is placed, undo, the hammer, the second chance, a
// seed replaying a game exactly, and the bonus levels and prices each use raises.
#include "BoardPicture.h"
#include "rules/Bonus.h"
#include "rules/Game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rules::Coords;
using Kind = rules::Event::Kind;

// All nine values weigh the same, a group needs four equal cells, and 9 is the top, so four 9s
// explode where four of a lower value leave one cell of the next value.
rules::Settings Ladder9(int cellsToSpawn = 3) {
    return {.values = {1, 2, 3, 4, 5, 6, 7, 8, 9},
            .probabilities = std::vector<float>(9, 1.0f),
            .identicCells = 4,
            .maxValue = 9,
            .cellsToSpawn = cellsToSpawn};
}

// A game restored onto the pictured board with the given queue, the two lowest values
// spawnable as in a new game.
rules::Game Pictured(std::string_view text, std::vector<int> next, int cellsToSpawn = 3,
                     std::uint64_t seed = 1) {
    // The first coordinate is the picture's row and the second its column, so {1, 4} is the end of
    // the second row, and Width() bounds the rows here.
    rules::Board board = picture::Board(text);
    SaveProgress saved;
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < board.Height(); ++j)
            if (board.Value(i, j) != 0) saved.cells.emplace_back(i, j, board.Value(i, j));
    saved.nextCells = std::move(next);
    // The cells travel in the save, so the board handed to the game only has to bring the shape of
    // the field, holes included.
    board.ClearAll();
    rules::Game game(Ladder9(cellsToSpawn), board, seed);
    game.Restore(saved);
    // Set last, so queues drawn from here on hold only 1s and 2s, even when the picture shows a 5
    // or a 9.
    game.SetMaxCellValue(2);
    return game;
}

// Keeps the order of the events and drops their cells and values, so a test can compare the whole
// course of a move in one line.
std::vector<Kind> Kinds(const rules::Game& game) {
    std::vector<Kind> kinds;
    for (const rules::Event& e : game.Events()) kinds.push_back(e.kind);
    return kinds;
}

TEST(RulesGame, AMoveCompletingAGroupMergesIntoTheArrivingCellAndSpawnsNothing) {
    // Three 1s stand in the top row and the fourth arrives at (0,3), which makes the group of
    // four. It becomes a single 2 and scores 1.
    rules::Game game = Pictured("1 1 1 . .\n. . . . 1", {5, 6, 7});
    ASSERT_TRUE(game.Move({1, 4}, {0, 3}));
    EXPECT_EQ(picture::Draw(game.GetBoard()), ". . . 2 .\n. . . . .\n");
    EXPECT_EQ(game.Score(), 1);
    EXPECT_EQ(game.CoinsEarned(), 1);
    // The queue is untouched because a merging move spawns nothing, so the same three values still
    // wait for the next move.
    EXPECT_EQ(game.Next(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(Kinds(game), (std::vector<Kind>{Kind::Travel, Kind::Merge, Kind::Rise}));
    const rules::Event& merge = game.Events()[1];
    EXPECT_EQ(merge.cells.front(), Coords(0, 3)) << "the survivor is the arriving cell";
    // Four cells are joined by three links, one fewer than the group has cells.
    EXPECT_EQ(merge.links.size(), 3u);
}

TEST(RulesGame, AMoveLeavingThreeSpawnsTheQueueAndDrawsANewOne) {
    // The arriving 1 makes only three in a row, one short of a group. The queued 5, 6 and 7 differ
    // from each other and from the 1s, so nothing can merge wherever they land, and the count is 3
    // + 3 = 6.
    rules::Game game = Pictured("1 1 . . .\n. . . . 1", {5, 6, 7});
    ASSERT_TRUE(game.Move({1, 4}, {0, 2}));
    EXPECT_EQ(game.GetBoard().CellsOnField(), 6);
    EXPECT_EQ(game.Score(), 0);
    std::vector<int> spawned;
    for (const rules::Event& e : game.Events())
        if (e.kind == Kind::Spawn) {
            spawned.push_back(e.value);
            // Holds after the move only because no spawned cell merged; a merge would have changed
            // or emptied the slot.
            EXPECT_EQ(game.GetBoard().Value(e.at), e.value);
        }
    EXPECT_EQ(spawned, (std::vector<int>{5, 6, 7})) << "front of the queue first";
    ASSERT_EQ(game.Next().size(), 3u);
    for (int v : game.Next()) EXPECT_TRUE(v == 1 || v == 2) << v;
}

TEST(RulesGame, AChainMergesTheSurvivorAgainAndCountsOneCombo) {
    // The four 1s leave a 2 at (0,3), which touches the three 2s below and completes a second
    // group, leaving a 3 on the same slot. The score adds 1 for the first merge and 2 for the
    // second, and each merge earns a coin, while the whole chain is one combo.
    rules::Game game = Pictured("1 1 1 . .\n. 2 2 2 .\n. . . . 1", {5, 6, 7});
    ASSERT_TRUE(game.Move({2, 4}, {0, 3}));
    EXPECT_EQ(picture::Draw(game.GetBoard()), ". . . 3 .\n. . . . .\n. . . . .\n");
    EXPECT_EQ(game.Score(), 1 + 2);
    EXPECT_EQ(game.CoinsEarned(), 2);
    EXPECT_EQ(game.ComboCounter(), 1);
    EXPECT_EQ(game.MaxCellValue(), 2) << "3 is not above values[2]";
}

TEST(RulesGame, AGroupOfTheTopValueExplodesAndScoresTwice) {
    // The merge and the explosion each score the 9, so 9 + 9 = 18. The survivor goes too, with no
    // Rise event, and the neighbouring 5 stays. As after other merges, the queue is not spawned.
    rules::Game game = Pictured("9 9 9 . 5\n. . . 9 .", {1, 1, 1});
    ASSERT_TRUE(game.Move({1, 3}, {0, 3}));
    EXPECT_EQ(picture::Draw(game.GetBoard()), ". . . . 5\n. . . . .\n");
    EXPECT_EQ(game.Score(), 18);
    EXPECT_EQ(Kinds(game), (std::vector<Kind>{Kind::Travel, Kind::Merge, Kind::Explode}));
}

TEST(RulesGame, TheSpawnEndsTheGameInMidQueueAndStillDrawsAFreshQueue) {
    // The field has five slots. The 8 passes through (0,2) to (1,1), leaving (0,2) and (0,3) free
    // for three queued 7s: two are placed, the third finds no slot and ends the game. Two 7s are
    // too few to merge and make room.
    rules::Game game = Pictured("5 6 . 8\n# . # #", {7, 7, 7});
    ASSERT_TRUE(game.Move({0, 3}, {1, 1}));
    EXPECT_TRUE(game.IsOver());
    EXPECT_TRUE(game.GetBoard().IsFull());
    EXPECT_EQ(game.Next().size(), 3u);
    EXPECT_EQ(Kinds(game), (std::vector<Kind>{Kind::Travel, Kind::Spawn, Kind::Spawn,
                                              Kind::GameOver, Kind::Queue}));
    EXPECT_THROW(game.Move({0, 0}, {0, 2}), std::logic_error);
    // The second chance frees a slot patch and the game goes on; the leftover cell is gone.
    game.SecondChance();
    EXPECT_FALSE(game.IsOver());
    EXPECT_LT(game.GetBoard().CellsOnField(), game.GetBoard().FieldCells());
    // The history is emptied as well, so the move that ended the game cannot be taken back after a
    // second chance.
    EXPECT_EQ(game.UndoDepth(), 0u);
}

TEST(RulesGame, ASpawnedCellMergesBeforeTheNextIsPlacedOnTheFreedSlots) {
    // Once the 2 has moved to (0,4), the slot it left is the only free one.
    rules::Game game = Pictured("1 1 1 2 .", {1, 5}, 2);
    ASSERT_TRUE(game.Move({0, 3}, {0, 4}));
    // The 1 can only land on the freed (0,3), merges there, and the 5 takes a freed slot.
    EXPECT_EQ(game.GetBoard().Value(0, 3), 2) << picture::Draw(game.GetBoard());
    // What remains is the merged 2 at (0,3), the moved 2 at (0,4) and the spawned 5.
    EXPECT_EQ(game.GetBoard().CellsOnField(), 3);
    EXPECT_EQ(game.Score(), 1);
    // Had the merge waited until the whole queue was placed, the 5 would have found no slot and
    // the game would have ended.
    EXPECT_FALSE(game.IsOver());
}

TEST(RulesGame, UndoPutsBackTheBoardAndTheQueueButKeepsScoreAndCoins) {
    // The first move merges nothing and spawns 5, 6 and 7 on three of five free slots. The second
    // needs (0,3) still free and reachable, which depends on the default seed, so a change to the
    // random draws can break this test at its second move.
    rules::Game game = Pictured("1 1 1 . .\n. . . 3 1", {5, 6, 7});
    const std::string before = picture::Draw(game.GetBoard());
    ASSERT_TRUE(game.Move({1, 3}, {1, 2}));
    ASSERT_TRUE(game.Move({1, 4}, {0, 3}));
    EXPECT_EQ(game.Score(), 1);
    ASSERT_TRUE(game.Undo());
    ASSERT_TRUE(game.Undo());
    EXPECT_FALSE(game.Undo());
    EXPECT_EQ(picture::Draw(game.GetBoard()), before);
    EXPECT_EQ(game.Next(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(game.Score(), 1);
    EXPECT_EQ(game.CoinsEarned(), 1);
}

TEST(RulesGame, ABlockedMoveChangesNothing) {
    // The third row, three 5s and a hole, cuts the bottom row off. A free but unreachable target
    // returns false, while a start without a cell or an occupied target throws.
    rules::Game game = Pictured(". 1 . .\n. . . .\n5 # 5 5\n. . . .", {6, 7, 8});
    const std::string before = picture::Draw(game.GetBoard());
    EXPECT_FALSE(game.Move({0, 1}, {3, 2}));
    EXPECT_EQ(picture::Draw(game.GetBoard()), before);
    EXPECT_EQ(game.UndoDepth(), 0u);
    EXPECT_THROW(game.Move({0, 0}, {1, 1}), std::logic_error) << "no cell there";
    EXPECT_THROW(game.Move({0, 1}, {2, 0}), std::logic_error) << "not a free slot";
}

// Whether leaving the game throws moves away: a new game has none; a move, a blocked try, an
// undo back to the start and a restored save each settle it as below.
TEST(RulesGame, AGameHasMovesOnceAMoveIsTakenOrASaveComesBack) {
    rules::Game game = Pictured(". 1 . .\n. . . .\n5 # 5 5\n. . . .", {6, 7, 8});
    EXPECT_TRUE(game.HasMoves()) << "a restored save had its moves before it";
    game.NewGame();
    EXPECT_FALSE(game.HasMoves());
    // The same walled board again, so the try for the bottom row is refused and the step to the
    // neighbouring slot succeeds.
    game.SetPosition(picture::Board(". 1 . .\n. . . .\n5 # 5 5\n. . . .").Cells(), {6, 7, 8});
    EXPECT_FALSE(game.HasMoves()) << "a position set by hand";
    EXPECT_FALSE(game.Move({0, 1}, {3, 2}));
    EXPECT_FALSE(game.HasMoves()) << "a refused move is no move";
    ASSERT_TRUE(game.Move({0, 1}, {0, 0}));
    EXPECT_TRUE(game.HasMoves());
    ASSERT_TRUE(game.Undo());
    // The undo history is empty again at this point, so HasMoves cannot be read from UndoDepth.
    EXPECT_TRUE(game.HasMoves()) << "undone, the game was still played";
    game.NewGame();
    EXPECT_FALSE(game.HasMoves());
}

TEST(RulesGame, TheHammerNeverTakesTheLastCell) {
    // Three are asked for and three stand on the board, but only two are taken.
    rules::Game game = Pictured("1 . 2 . 3", {1, 1, 1});
    game.Hammer(3);
    EXPECT_EQ(game.GetBoard().CellsOnField(), 1);
}

// The autoplay's move, when there is one.
bool FirstMove(rules::Game& game) {
    // False means either that no cell can move or that the game refused the move, so callers can
    // use it as a loop condition.
    std::optional<rules::Move> move = rules::FirstReachableMove(game.GetBoard());
    return move && game.Move(move->from, move->to);
}

TEST(RulesGame, TheFirstReachableMoveSkipsCellsThatCannotMove) {
    // (0,0) is walled in by (0,1) and (1,0); (0,1) reaches (0,2) first.
    rules::Board board = picture::Board("1 2 .\n3 # .");
    EXPECT_EQ(rules::FirstReachableMove(board), (rules::Move{{0, 1}, {0, 2}}));
    // With no free slot nothing can move, and the result is an empty optional.
    EXPECT_FALSE(rules::FirstReachableMove(picture::Board("1 2\n3 #")));
}

TEST(RulesGame, ASeedReplaysTheSameGameAndAnotherSeedPlaysAnother) {
    const std::string hexagon = "0001111\n0011111\n0111111\n1111111\n0111111\n0011111\n0001111";
    // Each call builds its own game, and FirstMove depends on the board alone, so the seed is all
    // that can make two traces differ.
    auto play = [&](std::uint64_t seed) {
        rules::Game game(Ladder9(), rules::Board::FromLayout(hexagon), seed);
        game.NewGame();
        std::string trace;
        // IsOver is asked before FirstMove because a move after the end throws; the limit of 200
        // bounds a long game.
        for (int move = 0; move < 200 && !game.IsOver() && FirstMove(game); ++move)
            trace += picture::Draw(game.GetBoard()) + std::to_string(game.Score()) + "\n";
        return trace;
    };
    const std::string first = play(42);
    EXPECT_EQ(play(42), first);
    EXPECT_NE(play(43), first);
    EXPECT_GT(first.size(), 0u);
}

// Each use of a bonus raises its level in the model, and the price follows the level: the
// undo at 50 + 50 a use, the hammer at 100 + 100 a use.
struct BonusUseCase {
    const char* name;
    // Also the number of moves played first, since each undo needs a move to take back.
    int undos;
    int hammers;
    int undoLevel;
    int hammerLevel;
    int undoPrice;
    int hammerPrice;
};

class BonusUses : public ::testing::TestWithParam<BonusUseCase> {};

TEST_P(BonusUses, RaiseTheirOwnLevelAndPrice) {
    const BonusUseCase& c = GetParam();
    rules::Game game = Pictured("1 . 3 . .\n. . . . .\n. . . . .\n. 4 . . 2", {1, 2, 1});
    for (int k = 0; k < c.undos; ++k) ASSERT_TRUE(FirstMove(game));
    for (int k = 0; k < c.undos; ++k) ASSERT_TRUE(game.Undo());
    // The undos have put the four starting cells back, so even two hammers leave two cells and
    // never reach the last-cell limit.
    for (int k = 0; k < c.hammers; ++k) game.Hammer(1);
    EXPECT_EQ(game.UndoLevel(), c.undoLevel);
    EXPECT_EQ(game.HammerLevel(), c.hammerLevel);
    // Two uses give 50 + 2 * 50 = 150 for the undo and 100 + 2 * 100 = 300 for the hammer.
    EXPECT_EQ(rules::BonusPrice(50, game.UndoLevel(), 50), c.undoPrice);
    EXPECT_EQ(rules::BonusPrice(100, game.HammerLevel(), 100), c.hammerPrice);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(RulesGame, BonusUses,
                         ::testing::Values(BonusUseCase{"None", 0, 0, 0, 0, 50, 100},
                                           BonusUseCase{"OneUndo", 1, 0, 1, 0, 100, 100},
                                           BonusUseCase{"TwoUndos", 2, 0, 2, 0, 150, 100},
                                           BonusUseCase{"OneHammer", 0, 1, 0, 1, 50, 200},
                                           BonusUseCase{"TwoHammers", 0, 2, 0, 2, 50, 300},
                                           BonusUseCase{"TwoOfEach", 2, 2, 2, 2, 150, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RulesGame, AnUndoOfAHammeredMoveKeepsTheHammerLevelAndRaisesTheUndoLevel) {
    rules::Game game = Pictured("1 . 2 . 3\n. . . . .\n. . . . 4", {1, 2, 1});
    ASSERT_TRUE(FirstMove(game));
    game.Hammer(2);
    ASSERT_TRUE(game.Undo());
    EXPECT_EQ(game.HammerLevel(), 1) << "the hammer was used, whatever the undo puts back";
    EXPECT_EQ(game.UndoLevel(), 1);
    // The hammer added no step of its own to the history: one undo went back past both the hammer
    // and the move.
    EXPECT_FALSE(game.Undo()) << "nothing left to undo";
    EXPECT_EQ(game.UndoLevel(), 1) << "a refused undo is not a use";
}

TEST(RulesGame, ARestoredGameKeepsItsBonusLevelsAndANewGameStartsThemAtZero) {
    rules::Game game = Pictured("1 . . . .\n. . . . 2", {1, 2, 1});
    SaveProgress saved;
    saved.cells = {{0, 0, 1}, {1, 4, 2}};
    saved.nextCells = {1, 2, 1};
    saved.undoLevel = 3;
    // The save spells this field hummerLevel; it is the one HammerLevel() returns after Restore.
    saved.hummerLevel = 4;
    game.Restore(saved);
    EXPECT_EQ(game.UndoLevel(), 3);
    EXPECT_EQ(game.HammerLevel(), 4);
    game.Hammer(1);
    EXPECT_EQ(game.HammerLevel(), 5);

    // A record without cells starts a new game on the field and keeps what was earned there.
    saved.cells.clear();
    // The level drops from 5 back to the saved 4: it comes from the record, not from the game that
    // was running.
    game.Restore(saved);
    EXPECT_EQ(game.UndoLevel(), 3);
    EXPECT_EQ(game.HammerLevel(), 4);

    game.NewGame();
    EXPECT_EQ(game.UndoLevel(), 0);
    EXPECT_EQ(game.HammerLevel(), 0);
}

TEST(RulesBonus, APriceStaysWithinZeroAndTheLargestInt) {
    EXPECT_EQ(rules::BonusPrice(100, 10'000, 100), 1'000'100);
    // 100 + INT_MAX * 100 does not fit an int, so the price stops at INT_MAX. The next case, 100 -
    // 5 * 100 = -400, stops at 0.
    EXPECT_EQ(rules::BonusPrice(100, INT_MAX, 100), INT_MAX);
    EXPECT_EQ(rules::BonusPrice(100, -5, 100), 0);
}

struct ContinueCase {
    int taken;
    int allowed;
    bool offered;
};

// The case of 3 taken of 2 shows that going past the limit is refused too, not just reaching it,
// and 0 of 0 that an allowance of none offers nothing.
TEST(RulesBonus, AnAdvertBuysAContinueWhileFewerThanTheAllowedWereTaken) {
    const ContinueCase cases[] = {
        {0, 2, true}, {1, 2, true}, {2, 2, false}, {3, 2, false}, {0, 0, false}, {0, 1, true},
    };
    for (const ContinueCase& c : cases)
        EXPECT_EQ(rules::AdContinueAllowed(c.taken, c.allowed), c.offered)
            << c.taken << " taken of " << c.allowed;
}

}  // namespace
