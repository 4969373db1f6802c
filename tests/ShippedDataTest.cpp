// The designers' data as shipped: every layout through the real parser against the rules the
// board relies on, and the tutorial boards against the scripted move from (1, 1) to (1, 4).
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Assets.h"
#include "app/FieldList.h"
#include "board/GenerateField.h"
#include "rules/HexGeometry.h"
#include "progress/GameConfig.h"

namespace {

using Pos = std::pair<int, int>;

// Size from which a group of equal cells merges. The tutorial test uses it both ways: groups must
// stay below it before the scripted move and reach it afterwards.
constexpr int kIdenticCells = 4;
const Pos kFrom{1, 1}, kTo{1, 4};

// The bounds test comes first, so At is not asked about a position outside the grid. A zero in the
// layout is a hole, anything else a slot.
bool IsSlot(const Grid<int>& layout, Pos p) {
    return layout.InBounds(p.first, p.second) && layout.At(p.first, p.second) != 0;
}

// Positions reachable from `start` over slots for which `open` holds.
template <class Open>
std::set<Pos> Reach(const Grid<int>& layout, Pos start, Open open) {
    // The start goes in without being tested by `open`, so a search may begin on an occupied slot,
    // as the tutorial's does.
    std::set<Pos> seen{start};
    std::deque<Pos> queue{start};
    while (!queue.empty()) {
        Pos p = queue.front();
        queue.pop_front();
        // insert comes last in the condition: a hole or closed slot is not marked as seen, and a
        // position enters the queue at most once, which ends the loop.
        for (auto n : HexNeighbours(p.first, p.second, layout.Width(), layout.Height()))
            if (IsSlot(layout, n) && open(n) && seen.insert(n).second) queue.push_back(n);
    }
    return seen;
}

// Lists the slots by rising i, then rising j. Holes are left out, so the size is the number of
// places a cell can stand on.
std::vector<Pos> SlotsOf(const Grid<int>& layout) {
    std::vector<Pos> slots;
    for (int i = 0; i < layout.Width(); ++i)
        for (int j = 0; j < layout.Height(); ++j)
            if (layout.At(i, j) != 0) slots.push_back({i, j});
    return slots;
}

// A shape's number is used as the index into the list, so a record added, dropped or swapped shows
// up here. The size is asserted first because the loop indexes up to enumLength.
TEST(ShippedFields, OneRecordPerShapeInEnumOrder) {
    Field list = BuildFieldList();
    ASSERT_EQ(list.fields.size(), static_cast<std::size_t>(Shape::enumLength));
    for (int k = 0; k < static_cast<int>(Shape::enumLength); ++k) {
        const FieldType& field = list.fields[static_cast<std::size_t>(k)];
        SCOPED_TRACE(ToString(static_cast<Shape>(k)));
        EXPECT_EQ(field.shape, static_cast<Shape>(k));
        EXPECT_GE(field.cellsToSpawn, 1);
        EXPECT_GT(field.length, 0);
        EXPECT_GT(field.scale.x, 0);
        EXPECT_EQ(field.scale.x, field.scale.y);
        // The preview row is centred on its holder.
        GenerateField generator;
        // The x of the first and last preview cells must cancel out, for example -2 and 2. With
        // one cell to spawn both calls give the same position, which must then itself be at 0.
        generator.currentField = field;
        EXPECT_NEAR(generator.NextCellPosition(0, 0).x +
                        generator.NextCellPosition(field.cellsToSpawn - 1, 0).x,
                    0, 1e-3);
    }
}

TEST(ShippedFields, EveryLayoutKeepsTheBoardsRules) {
    for (const FieldType& field : BuildFieldList().fields) {
        SCOPED_TRACE(std::string(ToString(field.shape)) + " (" + field.name + ")");
        Grid<int> layout;
        // An ASSERT, because everything below reads the parsed layout and would say nothing useful
        // about an empty grid.
        ASSERT_NO_THROW(layout = GenerateField::Parse(field.field));
        const std::vector<Pos> slots = SlotsOf(layout);

        // The pools: 108 tiles, and cells for the board plus a queue and an unplaced spawn.
        EXPECT_LE(layout.Width(), GameConfig::maxWidth);
        EXPECT_LE(layout.Height(), GameConfig::maxHeight);
        ASSERT_FALSE(slots.empty());
        // A field that spawns 3 cells needs 6 beyond its slots, so from a pool of 108 its layout
        // could have at most 102 slots.
        EXPECT_LE(static_cast<int>(slots.size()) + 2 * field.cellsToSpawn,
                  GameConfig::maxWidth * GameConfig::maxHeight);

        // The second chance needs a centre off the outer lines with six slots around it.
        bool patch = false;
        // One suitable centre is enough. A single hole among the six neighbours rules a centre
        // out, but not the layout.
        for (auto [i, j] : slots) {
            // In a layout 9 wide, i from 1 to 7 passes and 0 and 8 are skipped. The same holds for
            // j against the height.
            if (i < 1 || j < 1 || i > layout.Width() - 2 || j > layout.Height() - 2) continue;
            NeighbourList around = HexNeighbours(i, j, layout.Width(), layout.Height());
            bool full = around.size() == 6;
            for (auto n : around) full = full && IsSlot(layout, n);
            patch = patch || full;
        }
        EXPECT_TRUE(patch) << "no seven-slot patch for the second chance";

        // The tutorial's move.
        ASSERT_TRUE(IsSlot(layout, kFrom));
        // The way is searched with all slots open, so this tests the layout alone. The tutorial
        // test repeats the search with the prepared cells in the way.
        ASSERT_TRUE(IsSlot(layout, kTo));
        EXPECT_TRUE(Reach(layout, kFrom, [](Pos) { return true; }).count(kTo))
            << "(1, 4) is cut off from (1, 1)";

        // Our own rule: one piece, so every cell can reach every free slot of an empty board.
        EXPECT_EQ(Reach(layout, slots.front(), [](Pos) { return true; }).size(), slots.size())
            << "board in pieces";
    }
}

TEST(ShippedFields, EveryLayoutAssetBelongsToAShape) {
    std::set<std::string> expected;
    for (int k = 0; k < static_cast<int>(Shape::enumLength); ++k)
        expected.insert(std::string("fields/") + ToString(static_cast<Shape>(k)) + ".txt");
    // Comparing whole sets catches both faults: a shape without its layout file, and a file under
    // fields/ that no shape would load.
    std::set<std::string> shipped;
    for (std::string_view path : AssetPaths())
        if (path.starts_with("fields/")) shipped.insert(std::string(path));
    EXPECT_EQ(shipped, expected);
    EXPECT_FALSE(AssetText("fields/Octagon.txt").has_value());
}

// The equal-value group around p (4-or-more merges).
std::set<Pos> Group(const std::map<Pos, int>& cells, Pos p) {
    // The same flood as Reach, but over cells of one value. The bounds are those of the largest
    // board, which adds nothing: a position without a cell is not in the map and cannot join. p
    // must have a cell, or at() throws.
    std::set<Pos> group{p};
    std::deque<Pos> queue{p};
    const int value = cells.at(p);
    while (!queue.empty()) {
        Pos q = queue.front();
        queue.pop_front();
        for (auto n :
             HexNeighbours(q.first, q.second, GameConfig::maxWidth, GameConfig::maxHeight)) {
            auto it = cells.find(n);
            if (it != cells.end() && it->second == value && group.insert(n).second)
                queue.push_back(n);
        }
    }
    return group;
}

TEST(ShippedTutorial, EveryFieldHasAPreparedBoardThatTheScriptedMoveMerges) {
    auto text = AssetText("tutorial.json");
    ASSERT_TRUE(text.has_value());
    // With exceptions switched off, malformed text gives a discarded value, which is no object and
    // so fails at the next line with its message.
    const nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_TRUE(root.is_object()) << "not a JSON object";

    for (const FieldType& field : BuildFieldList().fields) {
        const std::string key = ToString(field.shape);
        SCOPED_TRACE(key);
        auto record = root.find(key);
        ASSERT_NE(record, root.end()) << "no tutorial board";
        ASSERT_TRUE(record->is_object());
        // These members are checked for presence and type only; their values are free.
        for (const char* member : {"score", "topScore", "undo", "hummer"}) {
            auto m = record->find(member);
            EXPECT_TRUE(m != record->end() && m->is_number_integer()) << member;
        }
        auto next = record->find("next");
        ASSERT_TRUE(next != record->end() && next->is_array());
        EXPECT_FALSE(next->empty()) << "without a next cell the tutorial starts a fresh game";
        for (const auto& v : *next) EXPECT_TRUE(v.is_number_integer() && v.get<int>() >= 1);

        auto cellList = record->find("cells");
        ASSERT_TRUE(cellList != record->end() && cellList->is_array());
        const Grid<int> layout = GenerateField::Parse(field.field);
        std::map<Pos, int> cells;
        // A continued game starts with MaxCellValue 0 and raises it one step per restored cell
        // above ladder[MaxCellValue] (ladder 1, 2, 3, …): the list order must reach 2, or the
        // first spawn after the tutorial has no value to draw.
        int maxCellValue = 0;
        for (const auto& c : *cellList) {
            ASSERT_TRUE(c.is_object());
            ASSERT_TRUE(c.contains("i") && c.contains("j") && c.contains("v"));
            const Pos p{c.value("i", -1), c.value("j", -1)};
            const int v = c.value("v", 0);
            EXPECT_TRUE(IsSlot(layout, p))
                << "cell off the layout at (" << p.first << ", " << p.second << ")";
            EXPECT_GE(v, 1);
            // emplace keeps the first cell and reports false for a second one on the same
            // position, so a duplicate cannot quietly replace a value.
            EXPECT_TRUE(cells.emplace(p, v).second)
                << "two cells on (" << p.first << ", " << p.second << ")";
            // Values listed as 1, 2, 3 give 0, 1, 2 and pass. The same cells listed as 3, 2, 1
            // give 1, 1, 1 and fail, so reordering the file can break the tutorial.
            if (maxCellValue + 1 < v) ++maxCellValue;
        }
        EXPECT_GE(maxCellValue, 2)
            << "restoring the cells in list order unlocks fewer than two spawn values";

        // Both are asserted because the move below reads the value at (1, 1) and writes over
        // whatever stands at (1, 4).
        ASSERT_TRUE(cells.count(kFrom)) << "no cell at (1, 1)";
        ASSERT_FALSE(cells.count(kTo)) << "(1, 4) is not free";
        // The target is tested by `open` like the slots on the way, so it must be free as well as
        // reachable.
        EXPECT_TRUE(Reach(layout, kFrom, [&](Pos p) { return !cells.count(p); }).count(kTo))
            << "no free way from (1, 1) to (1, 4)";
        for (const auto& [p, v] : cells)
            EXPECT_LT(Group(cells, p).size(), static_cast<std::size_t>(kIdenticCells))
                << "a group merges before the move, at (" << p.first << ", " << p.second << ")";

        // Plays the move on a copy. The value is copied before the old cell is erased, since at()
        // would throw once it is gone.
        std::map<Pos, int> moved = cells;
        moved[kTo] = moved.at(kFrom);
        moved.erase(kFrom);
        // The group includes the moved cell itself, so three more cells of its value must be
        // connected to (1, 4).
        EXPECT_GE(Group(moved, kTo).size(), static_cast<std::size_t>(kIdenticCells))
            << "the move merges nothing";
    }
}

}  // namespace
