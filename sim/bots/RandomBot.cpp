// `random`: every legal move equally likely; the floor any strategy should beat.
#include "sim/bots/Bots.h"

namespace sim {

std::optional<Move> RandomBot::Choose(const rules::Game& game, rules::Random& random,
                                      const Excluded& excluded) {
    moves_.clear();
    ForEachMove(game.GetBoard(), [&](const Move& move) {
        if (!(excluded && move == *excluded)) moves_.push_back(move);
        return true;
    });
    if (moves_.empty()) return std::nullopt;
    return moves_[static_cast<std::size_t>(random.Range(0, static_cast<int>(moves_.size())))];
}

}  // namespace sim
