// A board drawn as text, for the rules tests and the board scene tests alike. One text row per
// board index i (as the designers' layout text has one line per i); the tokens of a row are
// j = 0, 1, 2, ... A number is a cell of that value on a slot, `.` a free slot, `#` no slot:
//
//     R"(. 1 1 #
//        1 . . .
//        # . 2 .)"
#pragma once

#include "rules/Board.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace picture {

// The tokens by row; rows of other lengths throw.
inline std::vector<std::vector<std::string>> Tokens(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> row;
        std::string token;
        while (words >> token) row.push_back(token);
        if (row.empty()) continue;
        if (!rows.empty() && row.size() != rows.front().size())
            throw std::invalid_argument("picture rows differ in length");
        rows.push_back(std::move(row));
    }
    return rows;
}

// The layout text of the picture's slots.
inline std::string Layout(const std::vector<std::vector<std::string>>& rows) {
    std::string layout;
    for (const auto& row : rows) {
        for (const std::string& token : row) layout += token == "#" ? '0' : '1';
        layout += '\n';
    }
    return layout;
}

struct Cell {
    int i, j, value;
};

// The picture's numbers, row by row.
inline std::vector<Cell> Cells(const std::vector<std::vector<std::string>>& rows) {
    std::vector<Cell> cells;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        for (int j = 0; j < static_cast<int>(rows[static_cast<std::size_t>(i)].size()); ++j) {
            const std::string& token =
                rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (token != "." && token != "#") cells.push_back({i, j, std::stoi(token)});
        }
    return cells;
}

inline rules::Board Board(std::string_view text) {
    std::vector<std::vector<std::string>> rows = Tokens(text);
    rules::Board board = rules::Board::FromLayout(Layout(rows));
    for (const Cell& cell : Cells(rows)) board.Set(cell.i, cell.j, cell.value);
    return board;
}

// The board drawn back, rows ending in a line feed, for comparisons and failure messages.
inline std::string Draw(const rules::Board& board) {
    std::ostringstream out;
    for (int i = 0; i < board.Width(); ++i) {
        for (int j = 0; j < board.Height(); ++j) {
            if (j) out << ' ';
            if (!board.IsSlot(i, j))
                out << '#';
            else if (board.Value(i, j) == 0)
                out << '.';
            else
                out << board.Value(i, j);
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace picture
