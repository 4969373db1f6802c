// `first`: the first cell in board order that can reach a free slot, to the first such slot;
// the move the scenario runner's autoplay makes.
#include "sim/bots/Bots.h"

#include "rules/Search.h"

namespace sim {

std::optional<Move> FirstBot::Choose(const rules::Game& game, rules::Random&,
                                     const Excluded& excluded) {
    if (!excluded) return rules::FirstReachableMove(game.GetBoard());
    std::optional<Move> chosen;
    ForEachMove(game.GetBoard(), [&](const Move& move) {
        if (excluded && move == *excluded) return true;
        chosen = move;
        return false;
    });
    return chosen;
}

}  // namespace sim
