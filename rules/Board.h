// The board as plain data: a grid of cell values (0 = empty) over the slot mask of a field
// layout. It keeps its own counts, so no caller adjusts how full the board is by hand.
#pragma once

#include "rules/Grid.h"

#include <string>
#include <string_view>

namespace rules {

// A pair of board indices; paths and groups are lists of it.
struct Coords {
    int i = 0;
    int j = 0;
    Coords() = default;
    Coords(int i_, int j_) : i(i_), j(j_) {}
    bool operator==(const Coords&) const = default;
};

std::string Where(Coords at);

// The layout format: lines cut at every LF and CR, empty pieces dropped; line k is i = k,
// character k is j = k; height is the first line's length, a shorter line leaves the rest
// without slots; 0 is no slot, any other digit a slot. A longer line or a character other than
// a digit throws std::runtime_error naming the line and column.
Grid<int> ParseLayout(std::string_view layout);

class Board {
public:
    Board() = default;
    // An empty board with a slot wherever the layout digit is not 0.
    explicit Board(const Grid<int>& layout);
    static Board FromLayout(std::string_view layout) { return Board(ParseLayout(layout)); }

    int Width() const { return cells_.Width(); }
    int Height() const { return cells_.Height(); }
    bool InBounds(int i, int j) const { return cells_.InBounds(i, j); }
    // False off the grid.
    bool IsSlot(int i, int j) const { return InBounds(i, j) && slots_.At(i, j); }
    bool IsFree(int i, int j) const { return IsSlot(i, j) && cells_.At(i, j) == 0; }
    bool HasCell(int i, int j) const { return InBounds(i, j) && cells_.At(i, j) != 0; }
    // 0 for an empty slot or a position without one; throws off the grid.
    int Value(int i, int j) const { return cells_.At(i, j); }
    int Value(Coords at) const { return cells_.At(at.i, at.j); }

    // Puts a cell of value >= 1 on a slot, or changes the value of the one there.
    void Set(int i, int j, int value);
    void Set(Coords at, int value) { Set(at.i, at.j, value); }
    // Empties a slot; nothing happens on an empty one.
    void Clear(int i, int j);
    void Clear(Coords at) { Clear(at.i, at.j); }
    // Every cell off the board; the slots stay.
    void ClearAll();

    // Slots of the layout, and how many of them hold a cell.
    int FieldCells() const { return fieldCells_; }
    int CellsOnField() const { return cellsOnField_; }
    bool IsFull() const { return cellsOnField_ >= fieldCells_; }

    // Values by position, 0 where empty or without a slot.
    const Grid<int>& Cells() const { return cells_; }
    const Grid<bool>& Slots() const { return slots_; }

    bool operator==(const Board&) const = default;

private:
    Grid<int> cells_;
    Grid<bool> slots_;
    int fieldCells_ = 0;
    int cellsOnField_ = 0;
};

}  // namespace rules
