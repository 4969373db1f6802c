// The board's searches: the shortest path of free slots (breadth first, ties broken by the
// neighbour order), the group of equal connected cells (depth first), and the links along which
// a merged group flows into its survivor.
#pragma once

#include "rules/Board.h"

#include <optional>
#include <vector>

namespace rules {

// Everything reachable from a start over free slots, searched once; paths to any target follow.
// Occupied slots and holes are reached (they get a parent) but never expanded, so a path runs
// through free slots and ends on its target. The first time a position is reached fixes its
// parent, and the queue follows the neighbour order: among equal paths the one whose first
// step comes earlier in that order wins.
class PathSearch {
public:
    PathSearch(const Board& board, Coords start);

    // A target that was reached: a free slot it can travel to, or a cell or hole beside one.
    bool Reaches(Coords target) const;
    // From the first step to the target, the start excluded; empty when unreachable.
    std::vector<Coords> PathTo(Coords target) const;

private:
    int Index(Coords at) const { return at.i * height_ + at.j; }

    Coords start_;
    int width_ = 0;
    int height_ = 0;
    // Parent index of each position, -1 while not reached.
    std::vector<int> parent_;
};

// The path of one move; throws std::out_of_range when an end lies off the board.
std::vector<Coords> FindPath(const Board& board, Coords from, Coords to);

// A move of one cell to one free slot.
struct Move {
    Coords from;
    Coords to;
    bool operator==(const Move&) const = default;
};

// The first cell in board order (i, then j) that reaches a free slot, moved to the first such
// slot in board order: the autoplay's move. None when no cell can move.
std::optional<Move> FirstReachableMove(const Board& board);

// The cells of the value at `at` connected to it, `at` first and the rest in depth-first
// preorder over the neighbour order; empty when no cell stands there.
std::vector<Coords> FindGroup(const Board& board, Coords at);

// Cell `from` of a group flows into cell `into` (indices into the group).
struct Link {
    int from = 0;
    int into = 0;
    bool operator==(const Link&) const = default;
};

// The survivor (group[0]) takes all its equal neighbours; each of them in turn takes its own
// equal neighbours not yet linked, and so on. Covers every cell of the group but the survivor,
// in the order the links are made (which is the order each cell's inflows are played).
std::vector<Link> MergeLinks(const Board& board, const std::vector<Coords>& group);

}  // namespace rules
