// The moves a bot can choose from and their immediate outcome, shared by the bots.
#include "sim/Bot.h"

#include "rules/HexGeometry.h"
#include "rules/Search.h"
#include "rules/Turn.h"
#include "sim/bots/Bots.h"

#include <array>
#include <stdexcept>
#include <string>

namespace sim {
namespace {}  // namespace

int EqualPairs(const rules::Board& board) {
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

int FreeRegions(const rules::Board& board, std::vector<int>& labels) {
    const int width = board.Width(), height = board.Height();
    labels.assign(static_cast<std::size_t>(width * height), -1);
    std::vector<rules::Coords> stack;
    int regions = 0;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) {
            if (!board.IsFree(i, j) || labels[i * height + j] >= 0) continue;
            labels[i * height + j] = regions;
            stack.push_back({i, j});
            while (!stack.empty()) {
                const rules::Coords c = stack.back();
                stack.pop_back();
                for (auto [ni, nj] : HexNeighbours(c.i, c.j, width, height))
                    if (board.IsFree(ni, nj) && labels[ni * height + nj] < 0) {
                        labels[ni * height + nj] = regions;
                        stack.push_back({ni, nj});
                    }
            }
            ++regions;
        }
    return regions;
}

TurnView::TurnView(const rules::Board& board, const rules::Settings& settings)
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
    size = 1;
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
        lastPairsGained_ = EqualAround(to, value) - (touching ? 1 : 0) - EqualAround(from, value);
        return outcome;
    }
    after_ = board_;
    rules::Board& after = after_;
    after.Clear(move.from);
    after.Set(move.to, value);
    int maxCellValue = 0;
    std::optional<rules::MergeDecision> merge = rules::DecideMerge(after, move.to, settings_);
    outcome.merges = merge.has_value();
    while (merge) {
        rules::TakeMergedAway(after, *merge);
        const rules::MergeEnd end = rules::FinishMerge(after, *merge, settings_, maxCellValue);
        outcome.points += end.points;
        if (end.exploded) break;
        merge = rules::DecideMerge(after, move.to, settings_);
    }
    outcome.freeSlots = after.FieldCells() - after.CellsOnField();
    lastMerged_ = true;
    return outcome;
}

int TurnView::PairsGained() {
    return lastMerged_ ? EqualPairs(after_) - pairsBefore_ : lastPairsGained_;
}

}  // namespace sim

namespace sim {

const std::vector<std::string>& BotNames() {
    static const std::vector<std::string> names = {"first",     "random",     "greedy",
                                                   "lookahead", "lookahead2", "search"};
    return names;
}

std::unique_ptr<Bot> MakeBot(const std::string& name, const SearchOptions& search) {
    if (name == "first") return std::make_unique<FirstBot>();
    if (name == "random") return std::make_unique<RandomBot>();
    if (name == "greedy") return std::make_unique<GreedyBot>();
    if (name == "lookahead") return std::make_unique<LookaheadBot>(1);
    if (name == "lookahead2") return std::make_unique<LookaheadBot>(2);
    if (name == "search") return std::make_unique<SearchBot>(search);
    std::string names;
    for (const std::string& n : BotNames()) names += (names.empty() ? "" : ", ") + n;
    throw std::invalid_argument("unknown bot '" + name + "'; choose one of " + names);
}

}  // namespace sim
