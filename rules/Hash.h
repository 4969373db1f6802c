// A position's hash for a search's transposition table: the board's values slot by slot, the
// next-cell queue and how far up the ladder spawns reach. Equal positions hash equal however
// they were reached; the history (score, undo) is left out.
#pragma once

#include "rules/Board.h"

#include <cstdint>
#include <vector>

namespace rules {

class Game;

// Scrambles 64 bits so that nearby inputs give unrelated outputs (a splitmix step); the
// simulator derives its per-game seeds with it too.
inline std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

std::uint64_t HashBoard(const Board& board);
std::uint64_t HashPosition(const Game& game);

}  // namespace rules
