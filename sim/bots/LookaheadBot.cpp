// `lookahead`: the greedy bot's best few moves, each played on copies of the game whose spawns
// are drawn from the bot's own stream (it cannot see the real draws), scored by the average of
// what follows: points, free slots, and a lost game counted heavily against. Two moves deep,
// the follow-up is the greedy choice after each sampled spawn.
#include "sim/bots/Bots.h"

#include <algorithm>
#include <tuple>

namespace sim {
namespace {

constexpr int kCandidates = 6;
constexpr int kSamples = 6;
constexpr double kLossPenalty = 1000.0;
constexpr double kFreeSlotWorth = 2.0;

double Worth(const rules::Game& before, const rules::Game& after) {
    if (after.IsOver()) return -kLossPenalty;
    const rules::Board& board = after.GetBoard();
    return static_cast<double>(after.Score() - before.Score()) +
           kFreeSlotWorth * (board.FieldCells() - board.CellsOnField()) + 0.5 * EqualPairs(board);
}

}  // namespace

LookaheadBot::LookaheadBot(int depth) : depth_(depth) {}

std::optional<Move> LookaheadBot::Choose(const rules::Game& game, rules::Random& random,
                                         const Excluded& excluded) {
    struct Candidate {
        Move move;
        std::tuple<int, int, int> key;
    };
    std::vector<Candidate> candidates;
    TurnView view(game.GetBoard(), game.GetSettings());
    ForEachMove(game.GetBoard(), [&](const Move& move) {
        if (excluded && move == *excluded) return true;
        const Outcome o = view.Evaluate(move);
        candidates.push_back({move, {o.points, o.freeSlots, view.PairsGained()}});
        return true;
    });
    if (candidates.empty()) return std::nullopt;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.key > b.key; });
    if (candidates.size() > kCandidates) candidates.resize(kCandidates);

    std::optional<Move> best;
    double bestWorth = 0;
    for (const Candidate& candidate : candidates) {
        double total = 0;
        for (int s = 0; s < kSamples; ++s) {
            rules::Game trial = game;
            trial.GetRandom().Seed(random.Next());
            trial.Move(candidate.move.from, candidate.move.to);
            if (depth_ > 1 && !trial.IsOver()) {
                rules::Random ignored(0);
                if (std::optional<Move> next = greedy_.Choose(trial, ignored, std::nullopt)) {
                    const rules::Game middle = trial;
                    trial.Move(next->from, next->to);
                    total += Worth(game, middle) * 0.5 + Worth(middle, trial) * 0.5;
                    continue;
                }
            }
            total += Worth(game, trial);
        }
        if (!best || total > bestWorth) {
            best = candidate.move;
            bestWorth = total;
        }
    }
    return best;
}

}  // namespace sim
