// The layout reader and the board's checked changes.
#include "rules/Board.h"

#include <stdexcept>
#include <vector>

namespace rules {

// Cuts layout text into a digit grid, derives the slot mask from it and changes cell values while
// keeping the counts in step. The constructor counts the slots once, and no later change here
// touches them. Set, Clear and ClearAll each adjust cellsOnField_ in the same call that writes the
// values, which lets IsFull compare two numbers without scanning the grid. Where formats positions
// for the error texts.
std::string Where(Coords at) {
    return "(" + std::to_string(at.i) + ", " + std::to_string(at.j) + ")";
}

Grid<int> ParseLayout(std::string_view layout) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Running one step past the last character cuts the final line even when no line end follows
    // it. In "12\r\n30" the CR closes "12", the LF finds start == k and adds nothing, and k == 6
    // closes "30".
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

Board::Board(const Grid<int>& layout)
    : cells_(layout.Width(), layout.Height(), 0), slots_(layout.Width(), layout.Height(), false) {
    for (int i = 0; i < layout.Width(); ++i)
        for (int j = 0; j < layout.Height(); ++j)
            if (layout.At(i, j) != 0) {
                slots_.At(i, j) = true;
                ++fieldCells_;
            }
}

void Board::Set(int i, int j, int value) {
    if (!IsSlot(i, j)) throw std::out_of_range("Board: no slot at " + Where({i, j}));
    if (value < 1)
        throw std::invalid_argument("Board: value " + std::to_string(value) + " at " +
                                    Where({i, j}) + "; cell values start at 1");
    int& cell = cells_.At(i, j);
    // Only filling an empty slot raises the count; writing 4 over 2 leaves it alone. Both checks
    // come first, so a throw changes nothing.
    if (cell == 0) ++cellsOnField_;
    cell = value;
}

void Board::Clear(int i, int j) {
    int& cell = cells_.At(i, j);
    if (cell != 0) --cellsOnField_;
    cell = 0;
}

void Board::ClearAll() {
    for (int i = 0; i < Width(); ++i)
        for (int j = 0; j < Height(); ++j) cells_.At(i, j) = 0;
    cellsOnField_ = 0;
}

}  // namespace rules
