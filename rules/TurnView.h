// The moves of one turn and what each does at once, before any spawn: what the bots of the
// simulator and the game's hint share to weigh a turn's moves.
#pragma once

#include "rules/Board.h"
#include "rules/HexGeometry.h"
#include "rules/Search.h"
#include "rules/Settings.h"

#include <algorithm>
#include <array>
#include <vector>

namespace rules {

// Every legal move in board order: cells by i then j, and for each its reachable free slots
// by i then j. The visitor returns false to stop. A free slot is reachable from a cell when it
// lies in a region of free slots that touches the cell, so one labelling of the regions serves
// every cell of the turn.
template <class Visit>
void ForEachMove(const Board& board, Visit&& visit);

// What a move does at once, before any spawn: the points of its merges (chains included) and
// the free slots it leaves.
struct Outcome {
    int points = 0;
    int freeSlots = 0;
    bool merges = false;
};

// Evaluates the moves of one turn; what they share is worked out once.
class TurnView {
public:
    // Both are read while the view lives.
    TurnView(const Board& board, const Settings& settings);
    TurnView(const Board&, Settings&&) = delete;
    TurnView(Board&&, const Settings&) = delete;
    Outcome Evaluate(const Move& move);
    // How many more pairs of equal neighbours the board holds after the move last evaluated:
    // a tie-break, so it is only worked out when asked for.
    int PairsGained();

private:
    // Positions are flat indices i * height + j.
    struct Around {
        std::array<int, 6> at{};
        int count = 0;
    };
    // The group a cell of `value` would join at the free slot, nothing taken away, counted up
    // to identicCells; kept per slot and value for the turn.
    int GroupSize(int slot, int value);
    // Neighbours of the slot holding `value`; kept per slot and value for the turn.
    int EqualAround(int slot, int value);
    int& Cached(std::vector<int>& cache, int slot, int value);

    const Board& board_;
    const Settings& settings_;
    int height_ = 0;
    int pairsBefore_ = 0;
    // Entries per slot in the caches: every value a cell can hold, and 0.
    int values_ = 0;
    // The board's values by flat index (0 where empty or without a slot), and neighbours.
    std::vector<int> flat_;
    std::vector<Around> neighbours_;
    std::vector<int> groupSizes_;
    std::vector<int> equalAround_;
    std::vector<bool> seen_;
    std::vector<int> stack_;
    // The last evaluated move's board after its merges, when it merged.
    Board after_;
    bool lastMerged_ = false;
    int lastPairsGained_ = 0;
};

// Labels of the regions of free slots, one per position (-1 where no free slot is), and the
// region count.
int FreeRegions(const Board& board, std::vector<int>& labels);

template <class Visit>
void ForEachMove(const Board& board, Visit&& visit) {
    if (board.IsFull()) return;
    std::vector<int> labels;
    FreeRegions(board, labels);
    const int height = board.Height();
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < height; ++j) {
            if (!board.HasCell(i, j)) continue;
            std::array<int, 6> touching{};
            int count = 0;
            for (auto [ni, nj] : HexNeighbours(i, j, board.Width(), height))
                if (labels[ni * height + nj] >= 0) touching[count++] = labels[ni * height + nj];
            if (count == 0) continue;
            for (int k = 0; k < board.Width(); ++k)
                for (int l = 0; l < height; ++l) {
                    const int label = labels[k * height + l];
                    if (label < 0) continue;
                    if (std::find(touching.begin(), touching.begin() + count, label) ==
                        touching.begin() + count)
                        continue;
                    if (!visit(Move{Coords(i, j), Coords(k, l)})) return;
                }
        }
}

// Pairs of neighbouring cells of equal value: how clustered the board is.
int EqualPairs(const Board& board);

}  // namespace rules
