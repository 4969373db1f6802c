// The rules core's board and searches, without a World: the layout reader and the board's
// counts, the path search and its tie-breaking, the group search, the merge links, the hammer's
// and the second chance's picks, and the undo changes (a saved record's check has its tests with
// the saved game's).
#include "BoardPicture.h"
#include "rules/Board.h"
#include "rules/Search.h"
#include "rules/Turn.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rules::Coords;

std::string Path(const std::vector<Coords>& way) {
    std::string text;
    for (const Coords& c : way) text += "(" + std::to_string(c.i) + "," + std::to_string(c.j) + ")";
    return text.empty() ? "none" : text;
}

TEST(RulesBoard, CountsFollowEveryChangeAndRefuseCellsOffTheSlots) {
    rules::Board board = picture::Board(R"(. 1 #
                                           2 . .)");
    EXPECT_EQ(board.FieldCells(), 5);
    EXPECT_EQ(board.CellsOnField(), 2);
    board.Set(0, 1, 4);  // a new value on an occupied slot is not a new cell
    EXPECT_EQ(board.CellsOnField(), 2);
    board.Clear(1, 1);  // an empty slot stays empty
    EXPECT_EQ(board.CellsOnField(), 2);
    board.Set(1, 1, 3);
    board.Set(1, 2, 3);
    board.Set(0, 0, 3);
    EXPECT_TRUE(board.IsFull());
    EXPECT_THROW(board.Set(0, 2, 1), std::out_of_range) << "no slot there";
    EXPECT_THROW(board.Set(0, 3, 1), std::out_of_range);
    EXPECT_THROW(board.Set(1, 0, 0), std::invalid_argument);
    board.ClearAll();
    EXPECT_EQ(board.CellsOnField(), 0);
    EXPECT_EQ(picture::Draw(board), ". . #\n. . .\n");
}

TEST(RulesBoard, LayoutsWithStrayCharactersOrLongLinesAreRefused) {
    EXPECT_EQ(rules::Board::FromLayout("0110\r\n11\n\n0110\n").FieldCells(), 6);
    EXPECT_THROW(rules::ParseLayout("011\n0111"), std::runtime_error);
    EXPECT_THROW(rules::ParseLayout("01 1"), std::runtime_error);
}

struct PathCase {
    const char* name;
    const char* picture;
    Coords from, to;
    std::vector<Coords> expected;
};

class RulesPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(RulesPath, ShortestFreePathWithTheNeighbourOrderBreakingTies) {
    const PathCase& c = GetParam();
    rules::Board board = picture::Board(c.picture);
    EXPECT_EQ(Path(rules::FindPath(board, c.from, c.to)), Path(c.expected)) << picture::Draw(board);
    // One search serves every target.
    rules::PathSearch search(board, c.from);
    EXPECT_EQ(search.Reaches(c.to), !c.expected.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RulesPath,
    ::testing::Values(
        // (2,1) and (1,2) both lead to (2,2) in two steps: i+1 comes first.
        PathCase{"IPlusOneBeforeJPlusOne",
                 ". . . .\n. 1 . .\n. . . .",
                 {1, 1},
                 {2, 2},
                 {{2, 1}, {2, 2}}},
        PathCase{"AroundACell", ". . . .\n. 1 . .\n. 5 . .", {1, 1}, {2, 2}, {{1, 2}, {2, 2}}},
        // (1,3) and (2,3) both lead to (1,4): j+1 comes before the other-row neighbour.
        PathCase{"JPlusOneBeforeTheOtherRow",
                 ". . . . .\n. . 1 . .\n. . . . .",
                 {1, 2},
                 {1, 4},
                 {{1, 3}, {1, 4}}},
        PathCase{
            "AroundAHole", ". . . . .\n. . 1 # .\n. . # . .", {1, 2}, {1, 4}, {{2, 3}, {1, 4}}},
        PathCase{"AlongAWinding",
                 ". . . .\n. 1 5 .\n5 5 . .\n. . . .",
                 {1, 1},
                 {3, 3},
                 {{0, 2}, {1, 3}, {2, 3}, {3, 3}}},
        // Neighbours change i by at most one, so a full row of cells and holes is a wall.
        PathCase{"BehindAWall", ". 1 . .\n. . . .\n5 # 5 5\n. . . .", {0, 1}, {3, 2}, {}},
        PathCase{"EnclosedSlot", ". 5 5 .\n1 5 . 5\n. 5 5 5", {1, 0}, {1, 2}, {}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(RulesPath, EndsOffTheBoardAreRefused) {
    rules::Board board = picture::Board("1 . .\n. . #");
    EXPECT_THROW(rules::FindPath(board, {0, 0}, {2, 0}), std::out_of_range);
    EXPECT_THROW(rules::FindPath(board, {-1, 0}, {1, 1}), std::out_of_range);
}

TEST(RulesGroup, MarksCellsOfOtherValuesAndVisitsInNeighbourOrder) {
    // (1,0) holds a 2: it cuts (2,0) off from the group.
    rules::Board board = picture::Board(R"(1 1 . .
                                           2 1 . .
                                           1 . . .)");
    EXPECT_EQ(Path(rules::FindGroup(board, {0, 0})), "(0,0)(0,1)(1,1)");
    EXPECT_EQ(Path(rules::FindGroup(board, {1, 1})), "(1,1)(0,1)(0,0)") << "the start first";
    EXPECT_TRUE(rules::FindGroup(board, {2, 2}).empty());
}

TEST(RulesLinks, TheSurvivorTakesItsNeighboursAndEachOfThemTheRest) {
    // A row of five 3s merging into (0,2): (0,1) and (0,3) flow straight in, the ends into them.
    rules::Board board = picture::Board("3 3 3 3 3");
    std::vector<Coords> group = rules::FindGroup(board, {0, 2});
    ASSERT_EQ(Path(group), "(0,2)(0,3)(0,4)(0,1)(0,0)");
    std::vector<rules::Link> links = rules::MergeLinks(board, group);
    EXPECT_EQ(links, (std::vector<rules::Link>{{1, 0}, {3, 0}, {2, 1}, {4, 3}}));
}

TEST(RulesMerge, DecidedWithCoinsByGroupSizeAndFinishedByRisingOrExploding) {
    rules::Settings settings{.values = {1, 2, 3, 4, 5, 6, 7, 8, 9},
                             .probabilities = std::vector<float>(9, 1.0f)};
    struct Case {
        const char* picture;
        int coins;  // -1: no merge
        int cellsWhileFlowing;
        bool exploded;
        int points;
        const char* after;
    };
    const Case cases[] = {
        {"3 3 . 3 3", -1, 0, false, 0, ""},
        {"3 3 3 3 5", 1, 2, false, 3, ". . . 4 5\n"},
        {"3 3 3 3 3", 2, 1, false, 3, ". . . 4 .\n"},
        {"9 9 9 9 5", 1, 2, true, 18, ". . . . 5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        rules::Board board = picture::Board(c.picture);
        auto merge = rules::DecideMerge(board, {0, 3}, settings);
        if (c.coins < 0) {
            EXPECT_FALSE(merge);
            continue;
        }
        ASSERT_TRUE(merge);
        EXPECT_EQ(merge->coins, c.coins);
        rules::TakeMergedAway(board, *merge);
        EXPECT_EQ(board.CellsOnField(), c.cellsWhileFlowing);
        rules::MergeEnd end = rules::FinishMerge(board, *merge, settings, 2);
        EXPECT_EQ(end.exploded, c.exploded);
        EXPECT_EQ(end.points, c.points);
        EXPECT_EQ(picture::Draw(board), c.after);
    }
}

TEST(RulesValueRule, RaisesTheSpawnableCountOneStepWithinTheLadder) {
    const std::vector<int> ladder{1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(rules::RaisedMaxCellValue(ladder, 2, 3), 2);
    EXPECT_EQ(rules::RaisedMaxCellValue(ladder, 2, 4), 3);
    EXPECT_EQ(rules::RaisedMaxCellValue(ladder, 2, 8), 3) << "one step per value";
    EXPECT_EQ(rules::RaisedMaxCellValue(ladder, 2, 12), 2) << "above the ladder";
    EXPECT_THROW(rules::RaisedMaxCellValue(ladder, 9, 3), std::out_of_range);
    rules::Settings settings{.values = ladder, .probabilities = std::vector<float>(9, 1.0f)};
    EXPECT_EQ(rules::SpawnableValues(settings, 4).size(), 4u);
    EXPECT_EQ(rules::SpawnableValues(settings, 40).size(), 9u);
    EXPECT_EQ(rules::EnsureSpawnable(settings, 0), 2);
    EXPECT_EQ(rules::EnsureSpawnable(settings, 5), 5);
}

TEST(RulesSpawn, PicksOnlyFreeSlotsAndNothingOnAFullBoard) {
    rules::Board board = picture::Board("5 . # 6\n# 7 . 8");
    rules::Random random(3);
    for (int k = 0; k < 50; ++k) {
        auto slot = rules::PickSpawnSlot(board, random);
        ASSERT_TRUE(slot);
        EXPECT_TRUE(board.IsFree(slot->i, slot->j)) << rules::Where(*slot);
    }
    board.Set(0, 1, 1);
    board.Set(1, 2, 1);
    EXPECT_FALSE(rules::PickSpawnSlot(board, random));
}

TEST(RulesHammer, TakesTheCountButNeverTheLastCellNorOneAboveTheLadderWhileOthersAreLeft) {
    rules::Random random(5);
    rules::Board ten = picture::Board("1 2 3 4 5\n1 2 3 4 5");
    EXPECT_EQ(rules::HammerPicks(ten, random, 3, 9).size(), 3u);
    rules::Board three = picture::Board("1 . 2 . 3");
    EXPECT_EQ(rules::HammerPicks(three, random, 3, 9).size(), 2u);
    // The 12 stays while smaller cells are left; with only big ones left, the lowest goes.
    rules::Board big = picture::Board("12 1 13");
    std::vector<Coords> picks = rules::HammerPicks(big, random, 2, 9);
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0], Coords(0, 1));
    EXPECT_EQ(picks[1], Coords(0, 0));
}

TEST(RulesHammer, CanBeUsedOnlyWhileACellBesidesTheLastIsLeft) {
    const struct {
        const char* board;
        bool can;
    } cases[] = {{". . .\n. . .", false}, {". 3 .\n. . .", false}, {". 3 .\n. . 12", true}};
    for (const auto& c : cases) {
        rules::Board board = picture::Board(c.board);
        EXPECT_EQ(rules::CanHammer(board), c.can) << c.board;
        // The picks agree: a board the hammer cannot be used on gives it nothing.
        rules::Random random(3);
        EXPECT_EQ(rules::HammerPicks(board, random, 1, 9).empty(), !c.can) << c.board;
    }
}

TEST(RulesPatch, ACentreWithSixNeighbouringSlotsAndNoneNextToAHole) {
    // Of the centres off the outer lines only (1,1) has six neighbouring slots: (1,2) and
    // (2,2) reach a hole at (1,3) or (3,3), (2,1) one at (3,1).
    rules::Board board = picture::Board(R"(1 1 1 1
                                           1 1 1 #
                                           1 1 1 1
                                           1 # 1 #)");
    rules::Random random(11);
    for (int k = 0; k < 20; ++k) {
        rules::Patch patch = rules::FindPatch(board, random);
        ASSERT_EQ(patch.found, rules::Patch::Found::Drawn);
        EXPECT_EQ(Path(patch.slots), "(1,1)(2,1)(0,1)(1,2)(1,0)(0,0)(0,2)");
    }
    EXPECT_TRUE(rules::PatchAround(board, {2, 2}).empty());
    EXPECT_TRUE(rules::PatchAround(board, {2, 1}).empty());
    // A layout without such a centre clears around the cell nearest its middle.
    rules::Patch small = rules::FindPatch(picture::Board("1 1 1\n1 1 1"), random);
    EXPECT_EQ(small.found, rules::Patch::Found::AroundMiddle);
    EXPECT_FALSE(small.slots.empty());
}

TEST(RulesUndo, ChangesMatchSlotsAndABadSnapshotIsRefusedWhole) {
    rules::Board now = picture::Board("1 . 3\n. 2 #");
    Grid<int> before(2, 3, 0);
    before.At(0, 1) = 1;
    before.At(0, 2) = 4;
    std::vector<rules::SlotChange> changes = rules::UndoChanges(now, before);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].kind, rules::SlotChange::Kind::Remove);
    EXPECT_EQ(changes[1].kind, rules::SlotChange::Kind::Place);
    EXPECT_EQ(changes[2].kind, rules::SlotChange::Kind::Revalue);
    EXPECT_EQ(changes[2].value, 4);
    EXPECT_EQ(changes[3].at, Coords(1, 1));
    EXPECT_THROW(rules::UndoChanges(now, Grid<int>(3, 3, 0)), std::invalid_argument);
    Grid<int> onAHole(2, 3, 0);
    onAHole.At(1, 2) = 4;
    EXPECT_THROW(rules::UndoChanges(now, onAHole), std::invalid_argument);
}

}  // namespace
