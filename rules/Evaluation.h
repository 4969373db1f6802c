// How promising a position is for the searching bot, as a weighted sum of what a player looks
// for: room, groups one cell short of merging, equal neighbours, neighbours one step apart on
// the ladder (the next merge joins them), and free space cut into pockets.
#pragma once

#include "rules/Board.h"
#include "rules/Settings.h"

#include <array>
#include <string_view>
#include <vector>

namespace rules {

struct Features {
    int freeSlots = 0;
    // Groups of identicCells - 1 equal cells with a free slot beside them.
    int nearMerges = 0;
    // Those of them whose value stands elsewhere on the board too: a move can complete them.
    int readyMerges = 0;
    int equalPairs = 0;
    // Neighbouring cells whose values differ by one.
    int ladderPairs = 0;
    // Separate regions of free slots beyond the first: corridors blocked by cells.
    int pockets = 0;
    bool operator==(const Features&) const = default;
};

struct EvalWeights {
    double freeSlots = 6.0;
    double nearMerges = 8.0;
    double readyMerges = 0.0;
    double equalPairs = 3.0;
    double ladderPairs = 0.5;
    double pockets = -4.0;
    // Added to the score of a lost game.
    double loss = -5000.0;
};

// "free=6,near=8,..." over the defaults; throws std::invalid_argument naming the keys for an
// unknown key or a value that is not a number.
EvalWeights ParseWeights(std::string_view text);

// Measures boards of one layout; the neighbour table is made once.
class Evaluator {
public:
    Features Measure(const rules::Board& board, int identicCells);
    double Worth(const rules::Board& board, int identicCells, const EvalWeights& weights);

private:
    void Prepare(const rules::Board& board);

    int width_ = -1;
    int height_ = -1;
    // Neighbours of each flat index i * height + j, -1 past the last.
    std::vector<std::array<int, 6>> neighbours_;
    std::vector<int> values_;
    std::vector<int> mark_;
    std::vector<int> stack_;
    // Cells by value, and the value of each near merge found.
    std::vector<int> perValue_;
    std::vector<int> nearValues_;
};

}  // namespace rules
