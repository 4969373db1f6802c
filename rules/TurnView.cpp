// The moves of a turn and their immediate outcome.
#include "rules/TurnView.h"

#include "rules/Turn.h"

#include <stdexcept>
#include <string>

namespace rules {

// Scores the moves of a turn without touching the real board. The TurnView constructor flattens
// the board into values and neighbour lists; Evaluate asks the cached GroupSize whether a merge is
// possible and plays the move on a copy only then. PairsGained answers for the last Evaluate, from
// that copy or from a count already worked out. The board must not change while a view lives,
// because the flat values and caches are never refreshed.
int EqualPairs(const Board& board) {
    // Each pair once: from every cell, only the neighbours further on in board order.
    const Grid<int>& cells = board.Cells();
    const int width = board.Width(), height = board.Height();
    int pairs = 0;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) {
            const int v = cells.At(i, j);
            if (v == 0) continue;
            for (auto [ni, nj] : HexNeighbours(i, j, width, height))
                if ((ni > i || (ni == i && nj > j)) && cells.At(ni, nj) == v) ++pairs;
        }
    return pairs;
}

// Flood fill with an explicit stack. The first unlabelled free slot in board order starts a
// region, so labels run from 0: two areas cut apart by cells get 0 and 1, and the result is 2.
int FreeRegions(const Board& board, std::vector<int>& labels) {
    const int width = board.Width(), height = board.Height();
    labels.assign(static_cast<std::size_t>(width * height), -1);
    std::vector<Coords> stack;
    int regions = 0;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) {
            if (!board.IsFree(i, j) || labels[i * height + j] >= 0) continue;
            labels[i * height + j] = regions;
            stack.push_back({i, j});
            while (!stack.empty()) {
                const Coords c = stack.back();
                stack.pop_back();
                for (auto [ni, nj] : HexNeighbours(c.i, c.j, width, height))
                    if (board.IsFree(ni, nj) && labels[ni * height + nj] < 0) {
                        // Labelled when pushed, not when popped, so a slot with several free
                        // neighbours enters the stack once.
                        labels[ni * height + nj] = regions;
                        stack.push_back({ni, nj});
                    }
            }
            ++regions;
        }
    return regions;
}

TurnView::TurnView(const Board& board, const Settings& settings)
    : board_(board),
      settings_(settings),
      height_(board.Height()),
      pairsBefore_(EqualPairs(board)),
      values_(settings.maxValue + 2) {
    const int size = board.Width() * height_;
    flat_.resize(static_cast<std::size_t>(size));
    neighbours_.resize(static_cast<std::size_t>(size));
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < height_; ++j) {
            const int k = i * height_ + j;
            flat_[static_cast<std::size_t>(k)] = board.Value(i, j);
            Around& around = neighbours_[static_cast<std::size_t>(k)];
            for (auto [ni, nj] : HexNeighbours(i, j, board.Width(), height_))
                around.at[static_cast<std::size_t>(around.count++)] = ni * height_ + nj;
        }
}

// Each slot has a row of values_ entries: with maxValue 10 that is 12, so slot 3 with value 5 is
// entry 41. An entry of -1 is not worked out yet; the caller fills it through the returned
// reference.
int& TurnView::Cached(std::vector<int>& cache, int slot, int value) {
    if (cache.empty()) cache.assign(flat_.size() * static_cast<std::size_t>(values_), -1);
    if (value < 0 || value >= values_)
        throw std::out_of_range("TurnView: value " + std::to_string(value) + " above the ladder");
    return cache[static_cast<std::size_t>(slot * values_ + value)];
}

int TurnView::GroupSize(int slot, int value) {
    int& size = Cached(groupSizes_, slot, value);
    if (size >= 0) return size;
    // Depth first over the flat values, stopping once the group is big enough to merge.
    std::vector<bool>& seen = seen_;
    seen.assign(flat_.size(), false);
    stack_.clear();
    stack_.push_back(slot);
    seen[static_cast<std::size_t>(slot)] = true;
    // The target slot is free and holds 0 in flat_, so the arriving cell is counted by hand.
    size = 1;
    // The limit is tested only between stack entries, so size can pass it: with identicCells 3 and
    // four equal neighbours the first round gives 5.
    while (!stack_.empty() && size < settings_.identicCells) {
        const Around& around = neighbours_[static_cast<std::size_t>(stack_.back())];
        stack_.pop_back();
        for (int n = 0; n < around.count; ++n) {
            const auto k = static_cast<std::size_t>(around.at[static_cast<std::size_t>(n)]);
            if (seen[k] || flat_[k] != value) continue;
            seen[k] = true;
            ++size;
            stack_.push_back(static_cast<int>(k));
        }
    }
    return size;
}

int TurnView::EqualAround(int slot, int value) {
    int& count = Cached(equalAround_, slot, value);
    if (count >= 0) return count;
    const Around& around = neighbours_[static_cast<std::size_t>(slot)];
    count = 0;
    for (int n = 0; n < around.count; ++n)
        if (flat_[static_cast<std::size_t>(around.at[static_cast<std::size_t>(n)])] == value)
            ++count;
    return count;
}

Outcome TurnView::Evaluate(const Move& move) {
    const int from = move.from.i * height_ + move.from.j;
    const int to = move.to.i * height_ + move.to.j;
    const int value = flat_.at(static_cast<std::size_t>(from));
    Outcome outcome;
    // Taking the moving cell away only shrinks a group, so a group too small with it is too
    // small without it, and nothing merges: no copy of the board is needed.
    if (GroupSize(to, value) < settings_.identicCells) {
        const Around& around = neighbours_[static_cast<std::size_t>(to)];
        bool touching = false;
        for (int n = 0; n < around.count; ++n)
            touching = touching || around.at[static_cast<std::size_t>(n)] == from;
        outcome.freeSlots = board_.FieldCells() - board_.CellsOnField();
        lastMerged_ = false;
        // Pairs made at the new place less those lost at the old. The moving cell still stands in
        // flat_, so a touching target counts it too: 2 around `to` with itself among them and 1
        // around `from` give 2 - 1 - 1 = 0.
        lastPairsGained_ = EqualAround(to, value) - (touching ? 1 : 0) - EqualAround(from, value);
        return outcome;
    }
    after_ = board_;
    Board& after = after_;
    // Emptied first, or the moving cell would count in its own group. With identicCells 3, a group
    // of the target, the old slot and one equal cell passed the test above but has only 2 here.
    after.Clear(move.from);
    after.Set(move.to, value);
    int maxCellValue = 0;
    std::optional<MergeDecision> merge = DecideMerge(after, move.to, settings_);
    outcome.merges = merge.has_value();
    while (merge) {
        TakeMergedAway(after, *merge);
        const MergeEnd end = FinishMerge(after, *merge, settings_, maxCellValue);
        outcome.points += end.points;
        // An explosion leaves no survivor at move.to to look at again.
        if (end.exploded) break;
        merge = DecideMerge(after, move.to, settings_);
    }
    outcome.freeSlots = after.FieldCells() - after.CellsOnField();
    // Set even when nothing merged after all: it tells PairsGained that after_ holds this move's
    // board.
    lastMerged_ = true;
    return outcome;
}

int TurnView::PairsGained() {
    return lastMerged_ ? EqualPairs(after_) - pairsBefore_ : lastPairsGained_;
}

}  // namespace rules
