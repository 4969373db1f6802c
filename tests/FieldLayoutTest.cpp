// Field layouts, board geometry, the neighbour order and the pools.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "board/GenerateField.h"
#include "rules/HexGeometry.h"
#include "board/Pool.h"
#include "engine/World.h"

namespace {

using Slots = std::set<std::pair<int, int>>;

// Collects the coordinates of the non-zero entries, so layouts compare by which slots exist and
// not by the digit stored there. The first number of a pair is the text line, the second the
// character within it.
Slots SlotsOf(const Grid<int>& grid) {
    Slots slots;
    for (int i = 0; i < grid.Width(); ++i)
        for (int j = 0; j < grid.Height(); ++j)
            if (grid.At(i, j) != 0) slots.insert({i, j});
    return slots;
}

TEST(ParseLayout, ReadsOneBoardColumnPerLine) {
    // Width counts the text lines and height the characters in one, so three lines of four give a
    // 3 by 4 grid. The last character of the middle line is slot {1, 3}.
    Grid<int> grid = GenerateField::Parse("0110\n1111\n0110");
    EXPECT_EQ(grid.Width(), 3);
    EXPECT_EQ(grid.Height(), 4);
    EXPECT_EQ(SlotsOf(grid),
              (Slots{{0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}}));
}

TEST(ParseLayout, LineEndsAndBlankLinesChangeNothing) {
    const Grid<int> plain = GenerateField::Parse("0110\n1111\n0110");
    // A lone \r ends a line just as \n and \r\n do, and the empty lines between two ends add no
    // column. Whole grids are compared, so the digits must match as well as the slots.
    for (const char* text : {"0110\r\n1111\r\n0110\r\n", "0110\n1111\n0110\n",
                             "\n0110\n\n1111\r\r0110\n\n", "0110\r1111\r0110"})
        EXPECT_EQ(GenerateField::Parse(text), plain) << text;
}

TEST(ParseLayout, AShortLineLeavesTheRestWithoutSlots) {
    Grid<int> grid = GenerateField::Parse("0110\n11\n0110");
    EXPECT_EQ(grid.Height(), 4);
    EXPECT_NE(grid.At(1, 0), 0);
    EXPECT_NE(grid.At(1, 1), 0);
    EXPECT_EQ(grid.At(1, 2), 0);
    EXPECT_EQ(grid.At(1, 3), 0);
}

TEST(ParseLayout, AnEmptyTextIsAnEmptyGrid) {
    Grid<int> grid = GenerateField::Parse("\r\n\n");
    EXPECT_EQ(grid.Width(), 0);
    EXPECT_EQ(grid.Height(), 0);
}

TEST(ParseLayout, BadLayoutsNameTheirPosition) {
    struct Case {
        const char* text;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"0110\n1 11\n0110", {"line 1", "column 1"}},
        {"01a0", {"line 0", "column 2", "'a'"}},
        {"0110\n1111\n011-", {"line 2", "column 3"}},
        {"0110\n11111", {"line 1", "5", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            GenerateField::Parse(c.text);
            // Reached only if Parse returned. Without it a bad layout that was accepted would pass
            // unnoticed, as the checks on the message sit in the catch block.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            for (const std::string& part : c.named)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
                    << e.what() << " does not name " << part;
        }
    }
}

// A scene with a pool of plain objects for tiles and cells.
class BoardScene : public ::testing::Test {
protected:
    engine::World world;
    engine::GameObject* tiles = nullptr;
    Pool* pool = nullptr;

    void SetUp() override {
        // The pool's factories and holders are assigned after AddComponent, yet the tests find its
        // queues filled without another call. The filling therefore has to wait until this scope
        // closes at the end of SetUp, and everything the pool needs must be set before that.
        engine::World::BuildScope scope(world);
        auto& poolObject = world.CreateObject("pool");
        tiles = &world.CreateObject("fielHolder");
        // The turn makes world and local rotation differ. A tile at -90 in the world has -120
        // locally under this holder; a local -90 would show up as -60.
        tiles->SetLocalEulerAngles({0, 0, 30});
        auto& cellHolder = world.CreateObject("cellsHolder");
        pool = &poolObject.AddComponent<Pool>();
        pool->ground = [](engine::World& w) -> engine::GameObject& {
            return w.CreateObject("tile");
        };
        pool->cell = [](engine::World& w) -> engine::GameObject& { return w.CreateObject("cell"); };
        pool->fielHolder = tiles;
        pool->cellsHolder = &cellHolder;
    }
};

TEST_F(BoardScene, StartUpFillsBothPoolsWithInactiveTurnedObjects) {
    ASSERT_EQ(Pool::poolCount(), 108);
    for (auto* queue : {&pool->field, &pool->cells}) {
        ASSERT_EQ(queue->size(), 108u);
        // The set drops repeated pointers, so a size of 108 proves that no object waits in the
        // queue twice.
        std::set<engine::GameObject*> distinct(queue->begin(), queue->end());
        EXPECT_EQ(distinct.size(), 108u);
        for (engine::GameObject* object : *queue) {
            EXPECT_FALSE(object->ActiveSelf());
            EXPECT_FLOAT_EQ(object->EulerAngles().z, -90.0f)
                << "world rotation, whatever the holder's";
        }
    }
    EXPECT_EQ(pool->field.front()->Parent(), pool->fielHolder);
    EXPECT_EQ(pool->cells.front()->Parent(), pool->cellsHolder);
}

TEST_F(BoardScene, TakingFromAnEmptyQueueThrows) {
    // Only the cell queue is emptied. The tile queue keeps working on its own and gives out its
    // front object, going from 108 to 107.
    pool->cells.clear();
    EXPECT_THROW(pool->TakeCell(), std::runtime_error);
    engine::GameObject* front = pool->field.front();
    EXPECT_EQ(&pool->TakeField(), front);
    EXPECT_EQ(pool->field.size(), 107u);
}

TEST_F(BoardScene, GenerateRefusesMissingInputs) {
    // Each call has a single bad argument, first the factory and then the parent, so either one
    // alone must be enough for the refusal.
    EXPECT_THROW(pool->Generate({}, tiles, 1), std::invalid_argument);
    EXPECT_THROW(pool->Generate(pool->ground, nullptr, 1), std::invalid_argument);
}

TEST_F(BoardScene, SetUpFieldPlacesOneTilePerSlot) {
    GenerateField generator;
    FieldType field;
    field.field = "0110\n1111\n0110\n";
    field.length = 3;
    int fieldCells = 0;
    // The slot count comes back through fieldCells: 2 + 4 + 2 = 8 tiles, which leaves 100 of the
    // 108 in the pool.
    Grid<engine::GameObject*> board = generator.SetUpField(field, fieldCells, *pool);

    EXPECT_EQ(fieldCells, 8);
    EXPECT_EQ(generator.width, 3);
    EXPECT_EQ(generator.height, 4);
    EXPECT_EQ(pool->field.size(), 100u);
    Slots placed;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            engine::GameObject* tile = board.At(i, j);
            if (!tile) continue;
            placed.insert({i, j});
            EXPECT_TRUE(tile->ActiveSelf());
            EXPECT_EQ(tile->LocalScale(), engine::Vec3::One());
            // CellPosition works from the length that SetUpField stored in the generator, so it
            // can only be asked for these positions after the call.
            EXPECT_EQ(tile->AnchoredPosition(), generator.CellPosition(i, j).xy());
        }
    }
    EXPECT_EQ(placed, SlotsOf(GenerateField::Parse(field.field)));
}

TEST_F(BoardScene, AnyNonZeroDigitMakesTheSameSlot) {
    GenerateField generator;
    FieldType ones, sevens;
    ones.field = "0110\n1111";
    sevens.field = "0770\n7117";
    int a = 0, b = 0;
    // Both boards draw on the same pool, and the first is not given back before the second is
    // made. Six tiles each is well within the 108.
    Grid<engine::GameObject*> first = generator.SetUpField(ones, a, *pool);
    Grid<engine::GameObject*> second = generator.SetUpField(sevens, b, *pool);
    EXPECT_EQ(a, b);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(first.At(i, j) != nullptr, second.At(i, j) != nullptr);
}

TEST_F(BoardScene, ABadLayoutTakesNoTileAndKeepsTheLastField) {
    GenerateField generator;
    FieldType good, bad, huge;
    good.field = "11\n11";
    good.name = "good";
    bad.field = "11\n1x";
    // The text itself is valid, so only the count can refuse it: the good field already took 4
    // tiles, and 109 are asked of the 104 left.
    huge.field = std::string(109, '1');  // one line of 109 slots: more than the pool holds
    int fieldCells = 0;
    generator.SetUpField(good, fieldCells, *pool);
    EXPECT_THROW(generator.SetUpField(bad, fieldCells, *pool), std::runtime_error);
    EXPECT_THROW(generator.SetUpField(huge, fieldCells, *pool), std::runtime_error);
    // Everything still belongs to the good field, so a layout has to be parsed and counted before
    // any tile, count or generator field changes. The width shows it too: the huge layout has one
    // line and would have made it 1.
    EXPECT_EQ(fieldCells, 4);
    EXPECT_EQ(pool->field.size(), 104u);
    EXPECT_EQ(generator.currentField.name, "good");
    EXPECT_EQ(generator.width, 2);
}

TEST(BoardGeometry, EvenRowsSitHalfASlotToTheRight) {
    struct Case {
        float length;
        int i, j;
        engine::Vec3 position;
    };
    // The values fit x = (i - length / 2) * 34, plus 17 when j is even, and y = (j - length / 2) *
    // 30. For length 3 and slot (1, 0), x is -17 + 17 = 0 and y is -45.
    const Case cases[] = {
        {3, 1, 0, {0, -45, 0}}, {3, 1, 1, {-17, -15, 0}}, {0, 0, 0, {17, 0, 0}},
        {0, 0, 1, {0, 30, 0}},  {0, 2, 3, {68, 90, 0}},   {6, 3, 3, {0, 0, 0}},
    };
    GenerateField generator;
    for (const Case& c : cases) {
        generator.currentField.length = c.length;
        EXPECT_EQ(generator.CellPosition(c.i, c.j), c.position)
            << "length " << c.length << ", (" << c.i << ", " << c.j << ")";
    }
}

TEST(BoardGeometry, PreviewsLineUpFromTheStartPosition) {
    GenerateField generator;
    generator.currentField.nextCellStartPosition = {-26, 40, 2};
    engine::Vec3 first = generator.NextCellPosition(0, 0);
    EXPECT_EQ(first, (engine::Vec3{-26, 40, 2}));
    for (int k = 1; k < 3; ++k) {
        engine::Vec3 p = generator.NextCellPosition(k, 0);
        // The step is the board's 34 divided by 1.3, and the row step below is 30 divided by 1.3.
        // Only x changes along a row of previews.
        EXPECT_NEAR(p.x - generator.NextCellPosition(k - 1, 0).x, 26.1538f, 1e-3f);
        EXPECT_EQ(p.y, first.y);
        EXPECT_EQ(p.z, first.z);
    }
    EXPECT_FLOAT_EQ(generator.NextCellPosition(0, 1).y, 40 + 30 / 1.3f);
}

TEST(HexNeighbours, FollowTheFixedOrder) {
    using List = std::vector<std::pair<int, int>>;
    auto list = [](int i, int j, int w, int h) {
        NeighbourList n = HexNeighbours(i, j, w, h);
        return List(n.begin(), n.end());
    };
    // In an odd row the two diagonal neighbours lie at i - 1, in an even row at i + 1, matching
    // the half-slot shift of the even rows. The lists are compared in order, so swapping two
    // neighbours fails the test.
    EXPECT_EQ(list(2, 3, 9, 12), (List{{3, 3}, {1, 3}, {2, 4}, {2, 2}, {1, 2}, {1, 4}}));
    EXPECT_EQ(list(2, 2, 9, 12), (List{{3, 2}, {1, 2}, {2, 3}, {2, 1}, {3, 3}, {3, 1}}));
    // Of the six candidates {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1} and {1, -1}, the three with a
    // negative coordinate drop out.
    EXPECT_EQ(list(0, 0, 3, 3), (List{{1, 0}, {0, 1}, {1, 1}}))
        << "outside the grid is left out, order kept";
    EXPECT_EQ(list(0, 1, 1, 3), (List{{0, 2}, {0, 0}}));
}

TEST(GridAccess, OutsideTheGridThrows) {
    Grid<int> grid(2, 3, 7);
    EXPECT_EQ(grid.At(1, 2), 7);
    // The first index runs to width - 1 and the second to height - 1, so 2 is already one past the
    // end here.
    EXPECT_THROW(grid.At(2, 0), std::out_of_range);
    EXPECT_THROW(grid.At(0, -1), std::out_of_range);
    EXPECT_THROW(Grid<int>(-1, 2), std::invalid_argument);
    Grid<bool> flags(2, 2, false);
    // At must give write access to the stored element for bool as well, and leave the other slots
    // alone.
    flags.At(1, 1) = true;
    EXPECT_TRUE(flags.At(1, 1));
    EXPECT_FALSE(flags.At(0, 1));
}

}  // namespace
