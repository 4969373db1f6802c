// `greedy`: the move with the best immediate outcome: the most points, then the most free
// slots left, then the most equal neighbours gained (cells set up for a later merge); the
// first in board order among equals.
#include "sim/bots/Bots.h"

#include <tuple>
#include <utility>

namespace sim {

std::optional<Move> GreedyBot::Choose(const rules::Game& game, rules::Random&,
                                      const Excluded& excluded) {
    std::optional<Move> best;
    std::tuple<int, int, int> bestKey;
    TurnView view(game.GetBoard(), game.GetSettings());
    ForEachMove(game.GetBoard(), [&](const Move& move) {
        if (excluded && move == *excluded) return true;
        const Outcome o = view.Evaluate(move);
        // The tie-break is dearer than the rest: only asked for when it can matter.
        if (best && std::pair(o.points, o.freeSlots) <
                        std::pair(std::get<0>(bestKey), std::get<1>(bestKey)))
            return true;
        const std::tuple<int, int, int> key{o.points, o.freeSlots, view.PairsGained()};
        if (!best || key > bestKey) {
            best = move;
            bestKey = key;
        }
        return true;
    });
    return best;
}

}  // namespace sim
