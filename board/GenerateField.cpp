// Layout parsing, tile placement and hex geometry.
#include "board/GenerateField.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "board/Pool.h"

Grid<int> GenerateField::Parse() const { return Parse(currentField.field); }

Grid<int> GenerateField::Parse(std::string_view layout) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t k = 0; k <= layout.size(); ++k) {
        if (k == layout.size() || layout[k] == '\n' || layout[k] == '\r') {
            if (k > start) lines.push_back(layout.substr(start, k - start));
            start = k + 1;
        }
    }
    const int lineCount = static_cast<int>(lines.size());
    const int lineLength = lines.empty() ? 0 : static_cast<int>(lines.front().size());
    Grid<int> grid(lineCount, lineLength, 0);
    for (int i = 0; i < lineCount; ++i) {
        const std::string_view line = lines[static_cast<std::size_t>(i)];
        if (static_cast<int>(line.size()) > lineLength)
            throw std::runtime_error(
                "layout line " + std::to_string(i) + " has " + std::to_string(line.size()) +
                " characters, more than the first line's " + std::to_string(lineLength));
        for (int j = 0; j < static_cast<int>(line.size()); ++j) {
            const char c = line[static_cast<std::size_t>(j)];
            if (c < '0' || c > '9')
                throw std::runtime_error("layout line " + std::to_string(i) + ", column " +
                                         std::to_string(j) + ": '" + std::string(1, c) +
                                         "' is not a digit");
            grid.At(i, j) = c - '0';
        }
    }
    return grid;
}

Grid<engine::GameObject*> GenerateField::SetUpField(const FieldType& field, int& fieldCells) {
    Grid<int> grid = Parse(field.field);
    std::size_t slots = 0;
    for (int i = 0; i < grid.Width(); ++i)
        for (int j = 0; j < grid.Height(); ++j)
            if (grid.At(i, j) != 0) ++slots;
    if (slots > Pool::field.size())
        throw std::runtime_error("field '" + field.name + "' needs " + std::to_string(slots) +
                                 " tiles, the pool has " + std::to_string(Pool::field.size()));

    currentField = field;
    width = grid.Width();
    height = grid.Height();
    Grid<engine::GameObject*> tiles(width, height, nullptr);
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            if (grid.At(i, j) == 0) continue;
            engine::GameObject& tile = Pool::TakeField();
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
    float x = static_cast<float>(sizeW * i) - length * static_cast<float>(sizeW) * 0.5f;
    if (j % 2 == 0) x += static_cast<float>(sizeW / 2);
    const float y = static_cast<float>(sizeH * j) - length * static_cast<float>(sizeH) * 0.5f;
    return {x, y, 0};
}

engine::Vec3 GenerateField::NextCellPosition(int i, int j) const {
    const engine::Vec3 start = currentField.nextCellStartPosition;
    return {start.x + static_cast<float>(sizeW * i) / 1.3f,
            start.y + static_cast<float>(sizeH * j) / 1.3f, start.z};
}
