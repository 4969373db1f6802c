// Each (slot, value) pair is mixed on its own and the results summed, so the hash is a pure
// function of the values and needs no table of random keys.
#include "rules/Hash.h"

#include "rules/Game.h"

namespace rules {

std::uint64_t HashBoard(const Board& board) {
    const Grid<int>& cells = board.Cells();
    std::uint64_t hash = Mix(static_cast<std::uint64_t>(board.Width()) << 32 |
                             static_cast<std::uint64_t>(board.Height()));
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < board.Height(); ++j) {
            const int v = cells.At(i, j);
            if (v == 0) continue;
            const auto slot = static_cast<std::uint64_t>(i * board.Height() + j);
            hash += Mix(slot << 16 | static_cast<std::uint64_t>(v));
        }
    return hash;
}

std::uint64_t HashPosition(const Game& game) {
    // The queue is ordered: each value is mixed with its place in it.
    std::uint64_t hash = HashBoard(game.GetBoard()) ^
                         Mix(0xabcdull + static_cast<std::uint64_t>(game.MaxCellValue()));
    std::uint64_t place = 1;
    for (int v : game.Next()) hash = Mix(hash ^ (place++ << 24 | static_cast<std::uint64_t>(v)));
    return hash;
}

}  // namespace rules
