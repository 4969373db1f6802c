// The hint: the searching bot's move on drawn boards, the board left as it was; refused without
// charge for too few coins, on a board with no move or while a move still plays; its price
// rising per hint and kept by the record; its mark cleared by the next action.
#include "RigTest.h"

#include "rules/Bonus.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace rig;

class HintTest : public GameTest {
protected:
    HintTest() {
        handler->hintStartPrice = 30;
        handler->hintDeltaPrice = 30;
    }

    std::string HintText() const {
        if (!board->hint) return "none";
        const rules::Move& m = *board->hint;
        return rules::Where(m.from) + " -> " + rules::Where(m.to);
    }
};

struct Drawn {
    const char* name;
    const char* picture;
    rules::Move move;
};

// Each board has one move that a player would call best; the hint shows it and changes nothing.
TEST_F(HintTest, ShowsTheBestMoveOnDrawnBoardsAndLeavesThemAsTheyWere) {
    const std::vector<Drawn> cases = {
        // The lone 1 completes the group of four on the one slot it can.
        {"the one merge", "1 1 . #\n1 # . .\n# # . 1", {{2, 3}, {0, 2}}},
        // Two merges: the 3s score more than the 1s.
        {"the dearer merge",
         "1 1 . # . 3\n1 # . . # 3\n# # . 1 # 3\n3 . . . . #",
         {{3, 0}, {0, 4}}},
        // The 2 nearest the group is walled in; the far one walks round.
        {"the one that can get there",
         "2 2 . # 2\n2 # . # .\n# # . # #\n. . . 2 #",
         {{3, 3}, {0, 2}}},
    };
    for (const Drawn& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.picture, {5, 6, 7});
        GameData::SetCoins(100);
        const std::string before = Picture();
        handler->Hint();
        ASSERT_TRUE(board->hint.has_value()) << SeedNote();
        EXPECT_EQ(HintText(), rules::Where(c.move.from) + " -> " + rules::Where(c.move.to));
        EXPECT_EQ(Picture(), before);
        EXPECT_EQ(GameData::coins(), 70);
        EXPECT_EQ(board->game->HintLevel(), 1);
        board->Exit();
    }
}

// Refused as the other bonuses are: no coins taken, no level raised, no mark. Only too few coins
// open the shop; the other refusals say so in the log and change nothing.
TEST_F(HintTest, ARefusedHintChargesNothingAndMarksNothing) {
    struct Case {
        const char* name;
        const char* picture;
        int coins;
        bool busy;
        int shopOpened;
    };
    const Case cases[] = {
        {"too few coins", "1 1 . .\n1 . . .\n. . 1 .", 29, false, 1},
        // Walled in: the cell reaches no free slot, though the board is not full.
        {"no cell can move", "1 # . .\n# # . .", 1000, false, 0},
        {"a merge still playing", "1 1 . .\n1 . . .\n. . 1 .", 1000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.picture, {5, 6, 7});
        GameData::SetCoins(c.coins);
        // The merge's events wait for the scene to play them.
        if (c.busy) Move(2, 2, 1, 1);
        // A merge pays its coins at once.
        const int coins = GameData::coins();
        const std::string before = Picture();
        int shopOpened = 0;
        engine::HandlerKey shop = GameData::OnCoinsNotEnough.Add([&] { ++shopOpened; });
        handler->Hint();
        GameData::OnCoinsNotEnough.Remove(shop);
        EXPECT_EQ(shopOpened, c.shopOpened);
        EXPECT_EQ(GameData::coins(), coins);
        EXPECT_EQ(board->game->HintLevel(), 0);
        EXPECT_EQ(HintText(), "none");
        EXPECT_EQ(Picture(), before);
        Settle();
        board->Exit();
    }
}

// 30, then 60, then 90: one step a hint, like the undo's and the hammer's; the record keeps the
// count, and a game restored from it asks the same price.
TEST_F(HintTest, ThePriceRisesWithEachHintAndTheRecordKeepsIt) {
    Build(R"(1 1 . . .
             1 . . . .
             . . 1 . .
             . . . . 2)",
          {3, 4, 5});
    UseKey("Hexagon");
    GameData::SetCoins(1000);
    EXPECT_EQ(handler->HintPrice(), 30);
    handler->Hint();
    ASSERT_TRUE(board->hint.has_value());
    EXPECT_EQ(GameData::coins(), 970);
    const rules::Move first = *board->hint;
    Move(first.from.i, first.from.j, first.to.i, first.to.j);
    Settle();
    EXPECT_EQ(HintText(), "none") << "the move made clears its mark";
    EXPECT_EQ(handler->HintPrice(), 60);
    const int coins = GameData::coins();  // with what the move's merge earned
    handler->Hint();
    EXPECT_EQ(GameData::coins(), coins - 60);
    EXPECT_EQ(handler->HintPrice(), 90);
    EXPECT_EQ(rules::BonusPrice(30, board->game->HintLevel(), 30), 90);

    board->SaveGameProgress("Hexagon");
    const SaveProgress record = GameData::gameProperties.at("Hexagon");
    EXPECT_EQ(record.hintLevel, 2);
    board->game->NewGame();
    EXPECT_EQ(handler->HintPrice(), 30) << "a new game starts the price again";
    board->game->Restore(record);
    EXPECT_EQ(board->game->HintLevel(), 2);
    EXPECT_EQ(handler->HintPrice(), 90);
}

// The mark shows a move for the board it was bought on: any action that changes the board
// takes it away, and a refused move (the board unchanged) leaves it.
TEST_F(HintTest, TheMarkGoesWithTheNextActionAndStaysThroughARefusedMove) {
    struct Case {
        const char* name;
        std::function<void(HintTest&)> act;
        bool stays;
    };
    const std::vector<Case> cases = {
        {"a move", [](HintTest& t) { t.Move(3, 0, 3, 1); }, false},
        {"an undo",
         [](HintTest& t) {
             t.Move(3, 0, 3, 1);
             t.Settle();
             t.handler->Hint();
             ASSERT_TRUE(t.board->hint.has_value());
             t.handler->UndoTurn();
         },
         false},
        {"the hammer", [](HintTest& t) { t.handler->Clear(); }, false},
        {"leaving the board", [](HintTest& t) { t.board->Exit(); }, false},
        // The corner slot's only way in is from the 3.
        {"a refused move", [](HintTest& t) { t.Move(3, 0, 3, 3); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(R"(1 1 . .
                 1 . . #
                 . . # 3
                 2 . # .)",
              {5, 6, 7});
        GameData::SetCoins(10'000);
        handler->Hint();
        ASSERT_TRUE(board->hint.has_value()) << SeedNote();
        int changes = 0;
        engine::HandlerKey heard = board->onHintChanged.Add([&] { ++changes; });
        c.act(*this);
        RunFor(1.5f);  // the hammer falls 0.6 s after its payment
        board->onHintChanged.Remove(heard);
        EXPECT_EQ(board->hint.has_value(), c.stays) << HintText();
        EXPECT_EQ(changes > 0, !c.stays);
        board->Exit();
    }
}

// The hint's change was heard as a finished action, so the move before it had its merges
// counted into the statistics a second time, and the move after it too when the mark cleared.
TEST_F(HintTest, ABoughtHintCountsNoMergeIntoTheStatisticsAgain) {
    UseKey("Hexagon");
    Build(R"(1 1 . .
             1 . . .
             . . 1 .
             . 2 2 .
             2 . . .)",
          {5, 6, 7});
    GameData::SetCoins(1000);
    Move(2, 2, 1, 1);
    Settle();
    ASSERT_EQ(GameData::statistics["Hexagon"].merges, 1) << SeedNote();
    handler->Hint();
    ASSERT_TRUE(board->hint.has_value());
    Frames(2);
    EXPECT_EQ(GameData::statistics["Hexagon"].merges, 1) << "counted again by the hint";
    // The lone 2 completes the 2s: the move that clears the mark.
    Move(4, 0, 2, 1);
    Settle();
    EXPECT_FALSE(board->hint.has_value());
    EXPECT_EQ(GameData::statistics["Hexagon"].merges, 2) << "the clearing move counted twice";
}

}  // namespace
