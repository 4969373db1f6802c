// Turns a field's layout text into placed slot tiles, and holds the hex geometry every board
// part uses to place tiles, cells and next-cell previews.
#pragma once

#include <string_view>

#include "progress/FieldType.h"
#include "rules/Grid.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "rules/HexGeometry.h"

class Pool;

class GenerateField {
public:
    // The field of the last build; its length and preview start place everything.
    FieldType currentField;
    // Slot spacing in board units: along x between columns, along y between rows.
    static constexpr int sizeW = hex::kSlotW;
    static constexpr int sizeH = hex::kSlotH;
    // Dimensions of the last parsed grid: layout lines, and characters of the first line.
    int width = 0;
    int height = 0;

    // Builds the slot tiles of `field`: one tile from the pool's field per slot, at local scale 1,
    // placed at CellPosition(i, j) and activated; fieldCells grows by one per tile. Returns the
    // tiles by position (nullptr where the layout has no slot). A bad layout, or too few tiles
    // in the pool, throws before any tile is taken and before anything here changes.
    Grid<engine::GameObject*> SetUpField(const FieldType& field, int& fieldCells, Pool& pool);

    // The grid of digits of currentField's layout.
    Grid<int> Parse() const;
    // The layout format: lines cut at every LF and CR, empty pieces dropped; line k is i = k,
    // character k is j = k; height is the first line's length, a shorter line leaves the rest
    // without slots. A longer line or a character other than a digit throws
    // std::runtime_error naming the line and column.
    static Grid<int> Parse(std::string_view layout);

    // Anchored position of slot (i, j) in the board holder; even rows sit half a slot to +x.
    engine::Vec3 CellPosition(int i, int j) const;
    // Anchored position of a next-cell preview in the preview holder (previews use j = 0).
    engine::Vec3 NextCellPosition(int i, int j) const;
};
