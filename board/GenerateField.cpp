// Layout parsing, tile placement and hex geometry.
#include "board/GenerateField.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "board/Pool.h"
#include "rules/Board.h"

// Parses layout text into a grid of digits, then places one pooled tile for each non-zero digit.
// CellPosition and NextCellPosition read currentField, so SetUpField stores the new field before
// it places any tile.
Grid<int> GenerateField::Parse() const { return Parse(currentField.field); }

Grid<int> GenerateField::Parse(std::string_view layout) { return rules::ParseLayout(layout); }

Grid<engine::GameObject*> GenerateField::SetUpField(const FieldType& field, int& fieldCells,
                                                    Pool& pool) {
    Grid<int> grid = Parse(field.field);
    // Counted ahead of the placing loop because TakeField throws on an empty queue, which midway
    // would leave a half-built board with its tiles already out of the pool.
    std::size_t slots = 0;
    for (int i = 0; i < grid.Width(); ++i)
        for (int j = 0; j < grid.Height(); ++j)
            if (grid.At(i, j) != 0) ++slots;
    if (slots > pool.field.size())
        throw std::runtime_error("field '" + field.name + "' needs " + std::to_string(slots) +
                                 " tiles, the pool has " + std::to_string(pool.field.size()));

    currentField = field;
    width = grid.Width();
    height = grid.Height();
    Grid<engine::GameObject*> tiles(width, height, nullptr);
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            if (grid.At(i, j) == 0) continue;
            engine::GameObject& tile = pool.TakeField();
            tile.SetLocalScale(engine::Vec3::One());
            tile.SetAnchoredPosition(CellPosition(i, j).xy());
            tile.SetActive(true);
            tiles.At(i, j) = &tile;
            ++fieldCells;
        }
    }
    return tiles;
}

engine::Vec3 GenerateField::CellPosition(int i, int j) const {
    const float length = currentField.length;
    const hex::Place place = hex::SlotPlace(i, j);
    // One length shifts both axes: a length of 4 moves every slot back by two sizeW in x and two
    // sizeH in y.
    return {place.x - length * static_cast<float>(sizeW) * 0.5f,
            place.y - length * static_cast<float>(sizeH) * 0.5f, 0};
}

engine::Vec3 GenerateField::NextCellPosition(int i, int j) const {
    const engine::Vec3 start = currentField.nextCellStartPosition;
    // Previews stand closer than slots, about 0.77 of the spacing: i = 2 lies roughly 1.54 sizeW
    // beyond the start.
    return {start.x + static_cast<float>(sizeW * i) / 1.3f,
            start.y + static_cast<float>(sizeH * j) / 1.3f, start.z};
}
