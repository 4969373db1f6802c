// A position's hash for a search's transposition table: the board's values slot by slot, the
// next-cell queue and how far up the ladder spawns reach. Equal positions hash equal however
// they were reached; the history (score, undo) is left out.
#pragma once

#include "rules/Board.h"

#include <cstdint>
#include <vector>

namespace rules {

class Game;

std::uint64_t HashBoard(const Board& board);
std::uint64_t HashPosition(const Game& game);

}  // namespace rules
