// Expectimax over the player's moves and the spawns. A move that merges leads straight
// to the next choice; one that merges nothing brings the queue onto random slots and a new
// queue, sampled a few times from streams seeded by the bot (never the game's), and the samples
// averaged. Iterative deepening under a budget of nodes (moves played on copies) or of time:
// depth 1 is the move ordering alone, the greedy choice, and each deeper iteration is kept only
// when it finished, or at least settled the previous best move. A transposition table keyed by
// the position's hash and the plies left saves positions reached twice.
#include "rules/MoveSearch.h"

#include "rules/Hash.h"
#include "rules/TurnView.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace rules {
namespace {

constexpr std::size_t kTableSize = 1 << 15;

std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

MoveSearch::MoveSearch(const SearchOptions& options) : options_(options), table_(kTableSize) {
    if (options_.nodes < 0 || options_.micros < 0 || (options_.nodes == 0 && options_.micros == 0))
        throw std::invalid_argument(
            "search: the budget must be a positive count of nodes or "
            "microseconds");
    if (options_.depth < 1 || options_.rootWidth < 1 || options_.width < 1 || options_.samples < 1)
        throw std::invalid_argument("search: depth, widths and samples must be at least 1");
}

void MoveSearch::Order(const Game& game, const std::optional<Move>& excluded, int limit,
                       std::vector<Ranked>& out) {
    // Greedy's key, best first; among equals the earlier in board order, as greedy picks. Only
    // the best `limit` are kept, so a move that cannot enter skips the dear tie-break.
    using Key = std::tuple<int, int, int>;
    std::vector<Key>& keys = keys_;
    keys.clear();
    out.clear();
    const auto size = static_cast<std::size_t>(limit);
    TurnView view(game.GetBoard(), game.GetSettings());
    ForEachMove(game.GetBoard(), [&](const Move& move) {
        if (excluded && move == *excluded) return true;
        const Outcome o = view.Evaluate(move);
        if (keys.size() == size &&
            std::pair(o.points, o.freeSlots) <
                std::pair(std::get<0>(keys.back()), std::get<1>(keys.back())))
            return true;
        const Key key{o.points, o.freeSlots, view.PairsGained()};
        if (keys.size() == size && !(key > keys.back())) return true;
        const auto at = std::upper_bound(keys.begin(), keys.end(), key, std::greater<>());
        const auto k = at - keys.begin();
        keys.insert(at, key);
        out.insert(out.begin() + k, {move, o.merges});
        if (keys.size() > size) {
            keys.pop_back();
            out.pop_back();
        }
        return true;
    });
}

bool MoveSearch::OutOfBudget() {
    if (aborted_) return true;
    if (options_.micros > 0) {
        // The clock is read every few nodes only: it costs as much as a move.
        if (nodes_ % 16 == 0 && NowMicros() >= deadline_) aborted_ = true;
    } else if (nodes_ >= options_.nodes) {
        aborted_ = true;
    }
    return aborted_;
}

double MoveSearch::Leaf(const Game& game) {
    if (game.IsOver()) return game.Score() + options_.weights.loss;
    return game.Score() +
           evaluator_.Worth(game.GetBoard(), game.GetSettings().identicCells, options_.weights);
}

double MoveSearch::AfterMove(const Game& game, const Ranked& ranked, int plies) {
    const int draws = ranked.merges || options_.peek ? 1 : options_.samples;
    double sum = 0;
    for (int s = 0; s < draws; ++s) {
        if (OutOfBudget()) return 0;
        Game child = game;
        // One stream per depth and sample: sibling moves meet the same draws, so their
        // difference is the moves', not the luck's.
        if (!ranked.merges && !options_.peek)
            child.GetRandom().Seed(Mix(
                salt_ ^ (static_cast<std::uint64_t>(plies) << 8 | static_cast<std::uint64_t>(s))));
        child.Move(ranked.move.from, ranked.move.to);
        ++nodes_;
        sum += plies == 0 ? Leaf(child) : Position(child, plies);
    }
    return sum / draws;
}

double MoveSearch::Position(const Game& game, int plies) {
    if (game.IsOver()) return Leaf(game);
    const std::uint64_t key = HashPosition(game) ^ Mix(static_cast<std::uint64_t>(plies));
    Entry& entry = table_[key & (kTableSize - 1)];
    if (entry.generation == generation_ && entry.key == key) return entry.worth + game.Score();

    if (lists_.size() <= static_cast<std::size_t>(plies))
        lists_.resize(static_cast<std::size_t>(plies) + 1);
    std::vector<Ranked>& moves = lists_[static_cast<std::size_t>(plies)];
    Order(game, std::nullopt, options_.width, moves);
    // No move left: as good as lost.
    if (moves.empty()) return game.Score() + options_.weights.loss;
    double best = -std::numeric_limits<double>::infinity();
    for (const Ranked& ranked : moves) {
        const double worth = AfterMove(game, ranked, plies - 1);
        if (aborted_) return 0;
        best = std::max(best, worth);
    }
    // The entry may have been taken by a deeper position meanwhile; the newest wins.
    Entry& slot = table_[key & (kTableSize - 1)];
    slot = {key, generation_, best - game.Score()};
    return best;
}

std::optional<Move> MoveSearch::Choose(const Game& game, Random& random,
                                       const std::optional<Move>& excluded) {
    std::vector<Ranked> rootMoves;
    Order(game, excluded, options_.rootWidth, rootMoves);
    if (rootMoves.empty()) return std::nullopt;
    lastDepth_ = 1;
    if (options_.depth == 1 || rootMoves.size() == 1) return rootMoves.front().move;

    const Game root = game.SearchCopy();
    salt_ = random.Next();
    ++generation_;
    nodes_ = 0;
    aborted_ = false;
    deadline_ = options_.micros > 0 ? NowMicros() + options_.micros : 0;
    std::size_t best = 0;
    for (int depth = 2; depth <= options_.depth && !aborted_; ++depth) {
        // The previous best first, so even an unfinished iteration can be weighed against it.
        std::rotate(rootMoves.begin(), rootMoves.begin() + static_cast<std::ptrdiff_t>(best),
                    rootMoves.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        best = 0;
        double bestWorth = -std::numeric_limits<double>::infinity();
        std::size_t finished = 0;
        for (std::size_t k = 0; k < rootMoves.size(); ++k) {
            const double worth = AfterMove(root, rootMoves[k], depth - 2);
            if (aborted_) break;
            ++finished;
            if (worth > bestWorth) {
                bestWorth = worth;
                best = k;
            }
        }
        if (!aborted_) lastDepth_ = depth;
        // An iteration cut off before it weighed the previous best says nothing.
        if (finished == 0) best = 0;
    }
    totalNodes_ += nodes_;
    return rootMoves[best].move;
}

}  // namespace rules
