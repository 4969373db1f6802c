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
    explicit SearchBot(const SearchOptions& options);
    std::optional<Move> Choose(const rules::Game& game, rules::Random& random,
                               const Excluded& excluded) override;
    // Moves played on copies, over every Choose so far.
    std::int64_t Nodes() const { return totalNodes_; }
    // The depth of the last iteration finished by the last Choose.
    int LastDepth() const { return lastDepth_; }

private:
    struct Ranked {
        Move move;
        bool merges = false;
    };
    struct Entry {
        std::uint64_t key = 0;
        std::uint32_t generation = 0;
        // Relative to the position's score, which the hash leaves out.
        double worth = 0;
    };
    // The moves by the ordering, at most `limit`, the excluded one left out.
    void Order(const rules::Game& game, const Excluded& excluded, int limit,
               std::vector<Ranked>& out);
    double Position(const rules::Game& game, int plies);
    double AfterMove(const rules::Game& game, const Ranked& ranked, int plies);
    double Leaf(const rules::Game& game);
    bool OutOfBudget();

    SearchOptions options_;
    Evaluator evaluator_;
    std::vector<Entry> table_;
    std::uint32_t generation_ = 0;
    std::uint64_t salt_ = 0;
    std::int64_t nodes_ = 0;
    std::int64_t totalNodes_ = 0;
    std::int64_t deadline_ = 0;
    bool aborted_ = false;
    int lastDepth_ = 0;
    std::vector<std::tuple<int, int, int>> keys_;
    // Move lists by ply, reused so a search allocates them once.
    std::vector<std::vector<Ranked>> lists_;
};

}  // namespace sim
