// The bots by name; each is defined in its own file beside this one.
#pragma once

#include "sim/Bot.h"

#include <tuple>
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

class SearchBot : public Bot {
public:
    explicit SearchBot(const SearchOptions& options) : search_(options) {}
    std::optional<Move> Choose(const rules::Game& game, rules::Random& random,
                               const Excluded& excluded) override {
        return search_.Choose(game, random, excluded);
    }
    // Moves played on copies, over every Choose so far.
    std::int64_t Nodes() const { return search_.Nodes(); }
    // The depth of the last iteration finished by the last Choose.
    int LastDepth() const { return search_.LastDepth(); }

private:
    rules::MoveSearch search_;
};

}  // namespace sim
