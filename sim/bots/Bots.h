// The bots by name; each is defined in its own file beside this one.
#pragma once

#include "sim/Bot.h"

#include <vector>

namespace sim {

class FirstBot : public Bot {
public:
    std::optional<Move> Choose(const rules::Game& game, rules::Random& random,
                               const Excluded& excluded) override;
};

class RandomBot : public Bot {
public:
    std::optional<Move> Choose(const rules::Game& game, rules::Random& random,
                               const Excluded& excluded) override;

private:
    // Reused between moves, so a game allocates nothing per move once warmed up.
    std::vector<Move> moves_;
};

class GreedyBot : public Bot {
public:
    std::optional<Move> Choose(const rules::Game& game, rules::Random& random,
                               const Excluded& excluded) override;
};

class LookaheadBot : public Bot {
public:
    explicit LookaheadBot(int depth);
    std::optional<Move> Choose(const rules::Game& game, rules::Random& random,
                               const Excluded& excluded) override;

private:
    int depth_;
    GreedyBot greedy_;
};

}  // namespace sim
