// What a search plays on: the trimmed copy of a game plays exactly what the game itself plays,
// and the position hash tells positions apart by what stands on the board and in the queue
// alone.
#include "BoardPicture.h"
#include "rules/Game.h"
#include "rules/Hash.h"
#include "rules/Search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

rules::Settings Ladder9() {
    return {.values = {1, 2, 3, 4, 5, 6, 7, 8, 9},
            .probabilities = std::vector<float>(9, 1.0f),
            .identicCells = 4,
            .maxValue = 9,
            .cellsToSpawn = 3};
}

rules::Game Started(std::uint64_t seed) {
    rules::Game game(Ladder9(), rules::Board::FromLayout("11111\n11111\n11111\n11111\n11111"),
                     seed);
    game.NewGame();
    return game;
}

TEST(RulesSearchCopy, PlaysTheSameGameAsTheGameItselfToTheEnd) {
    for (std::uint64_t seed : {1u, 7u, 99u}) {
        rules::Game plain = Started(seed);
        // Taken after a few moves, so there is an undo history the copy must leave behind.
        for (int k = 0; k < 5 && !plain.IsOver(); ++k) {
            const auto move = rules::FirstReachableMove(plain.GetBoard());
            ASSERT_TRUE(move);
            plain.Move(move->from, move->to);
        }
        rules::Game copy = plain.SearchCopy();
        EXPECT_EQ(copy.UndoDepth(), 0u);
        EXPECT_TRUE(copy.Events().empty());
        int moves = 0;
        while (!plain.IsOver()) {
            ASSERT_FALSE(copy.IsOver());
            const auto move = rules::FirstReachableMove(plain.GetBoard());
            ASSERT_TRUE(move);
            ASSERT_EQ(plain.Move(move->from, move->to), copy.Move(move->from, move->to));
            ++moves;
            ASSERT_EQ(plain.GetBoard(), copy.GetBoard()) << "seed " << seed << ", move " << moves;
            ASSERT_EQ(plain.Next(), copy.Next());
            ASSERT_EQ(plain.Score(), copy.Score());
            ASSERT_EQ(plain.MaxCellValue(), copy.MaxCellValue());
            ASSERT_EQ(plain.Events().size(), copy.Events().size());
        }
        EXPECT_TRUE(copy.IsOver());
        EXPECT_GT(moves, 5);
        // The copy keeps no history; the game it came from still can undo.
        EXPECT_EQ(copy.UndoDepth(), 0u);
        EXPECT_FALSE(copy.Undo());
        EXPECT_TRUE(plain.Undo());
    }
}

TEST(RulesHash, TellsBoardsApartByTheirValuesAlone) {
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"the same board", "1 . 2\n. 3 .", "1 . 2\n. 3 .", true},
        {"one value differs", "1 . 2\n. 3 .", "1 . 2\n. 4 .", false},
        {"a cell moved", "1 . 2\n. 3 .", "1 . 2\n3 . .", false},
        {"two values swapped", "1 . 2\n. 3 .", "2 . 1\n. 3 .", false},
        {"an extra cell", "1 . 2\n. 3 .", "1 1 2\n. 3 .", false},
        {"the empty board against one cell", ". . .\n. . .", ". . .\n. 1 .", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::HashBoard(picture::Board(c.a)) == rules::HashBoard(picture::Board(c.b)),
                  c.equal)
            << c.name;
}

TEST(RulesHash, AgreesForThePositionReachedByTwoOrdersOfMoves) {
    // Two cells moved in either order, no merge and nothing spawned: one queue, one board.
    const rules::Board start = picture::Board("1 . . 2\n. . . .\n. . . .");
    auto play = [&](bool swap) {
        rules::Board board = start;
        const rules::Coords a[2] = {{0, 0}, {2, 1}}, b[2] = {{0, 3}, {2, 2}};
        for (int k : swap ? std::vector{1, 0} : std::vector{0, 1}) {
            board.Set(k == 0 ? a[1] : b[1], board.Value(k == 0 ? a[0] : b[0]));
            board.Clear(k == 0 ? a[0] : b[0]);
        }
        return board;
    };
    EXPECT_EQ(play(false), play(true));
    EXPECT_EQ(rules::HashBoard(play(false)), rules::HashBoard(play(true)));
}

TEST(RulesHash, ThePositionHashFollowsTheQueueAndItsOrder) {
    const rules::Game a = Started(3);
    rules::Game b = a.SearchCopy();
    EXPECT_EQ(rules::HashPosition(a), rules::HashPosition(b));
    // The same board with the queue drawn in another order or of other values.
    SaveProgress saved;
    for (int i = 0; i < a.GetBoard().Width(); ++i)
        for (int j = 0; j < a.GetBoard().Height(); ++j)
            if (a.GetBoard().Value(i, j) != 0)
                saved.cells.emplace_back(i, j, a.GetBoard().Value(i, j));
    auto restored = [&](std::vector<int> next) {
        rules::Game game(Ladder9(), rules::Board::FromLayout("11111\n11111\n11111\n11111\n11111"),
                         3);
        saved.nextCells = std::move(next);
        game.Restore(saved);
        game.SetMaxCellValue(a.MaxCellValue());
        return rules::HashPosition(game);
    };
    EXPECT_EQ(restored({1, 2, 2}), restored({1, 2, 2}));
    EXPECT_NE(restored({1, 2, 2}), restored({2, 1, 2}));
    EXPECT_NE(restored({1, 2, 2}), restored({1, 2, 1}));
}

}  // namespace
