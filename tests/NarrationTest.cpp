// What a screen reader hears from the board: the chosen cell, a move with its spawns and the
// score, a refused move and its blocked way, a merge with its points, the game's end and a hint.
#include "RigTest.h"
#include "app/Narration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class NarrationTest : public BoardTest {
protected:
    NarrationTest() { world.CreateObject("Narrator").AddComponent<Narrator>(); }

    std::string Heard() const {
        std::string text;
        for (const std::string& line : platform.Announced()) text += line + "\n";
        return text;
    }
};

struct Told {
    const char* name;
    const char* board;
    std::vector<int> next;
    rules::Coords from, to;
    // Each must be heard, in this order.
    std::vector<std::string> heard;
};

TEST_F(NarrationTest, EachActionIsToldInOrder) {
    const std::vector<Told> cases = {
        {"merge",
         "1 1 1 . .\n. . . . 1",
         {5, 6, 7},
         {1, 4},
         {0, 3},
         {"Chose 1 at row 2, column 5.\n",
          "Moved to row 1, column 4. Merged 4 cells into 2 at row 1, column 4, 1 point. Score "
          "1.\n"}},
        {"refused",
         ". 1 . .\n. . . .\n5 # 5 5\n. . . .",
         {6, 7, 8},
         {0, 1},
         {3, 2},
         {"Chose 1 at row 1, column 2.\n",
          "No free way from row 1, column 2 to row 4, column 3; the cell stays.\n"}},
        {"spawns",
         "1 1 . . .\n. . . . 1",
         {5, 6, 7},
         {1, 4},
         {0, 2},
         {"Moved to row 1, column 3. New 5 at ", ". New 6 at ", ". New 7 at ", ". Score 0.\n"}},
        {"game over",
         "2 . 3\n4 5 6",
         {7, 8, 9},
         {0, 0},
         {0, 1},
         {"Moved to row 1, column 2. New 7 at row 1, column 1. Score 0. Game over. Final score "
          "0.\n"}},
    };
    for (const Told& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.board, c.next);
        const std::size_t before = Heard().size();
        Move(c.from.i, c.from.j, c.to.i, c.to.j);
        Settle();
        const std::string heard = Heard().substr(before);
        std::size_t at = 0;
        for (const std::string& part : c.heard) {
            const std::size_t found = heard.find(part, at);
            ASSERT_NE(found, std::string::npos) << "missing \"" << part << "\" in:\n" << heard;
            at = found + part.size();
        }
    }
}

// A bought hint is said once, with the cell's value and both places; its going away is left to
// the action that cleared it.
TEST_F(NarrationTest, AHintIsToldOnceWithTheCellAndItsSlot) {
    Build("1 1 . #\n1 # . .\n# # . 1", {5, 6, 7});
    const std::size_t before = platform.Announced().size();
    board->ShowHint({{2, 3}, {0, 2}});
    Frames(1);
    ASSERT_EQ(platform.Announced().size(), before + 1);
    EXPECT_EQ(platform.Announced().back(),
              "Hint: move the 1 at row 3, column 4 to row 1, column 3.");
    Move(2, 3, 0, 2);
    Settle();
    EXPECT_EQ(Heard().find("Hint:", Heard().find("Hint:") + 1), std::string::npos)
        << "said again when cleared:\n"
        << Heard();
}

}  // namespace
