// The searching bot's choice of a move: expectimax over the player's moves and the spawns, on
// search copies of the game, under a budget of nodes or of time. The simulator's strongest bot
// and the game's hint both ask it, so the hint shows what that bot would play.
#pragma once

#include "rules/Evaluation.h"
#include "rules/Game.h"
#include "rules/Random.h"
#include "rules/Search.h"

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

namespace rules {

// How the searching bot spends a move.
struct SearchOptions {
    // Moves played on copies per move chosen; 0 leaves it to `micros`.
    std::int64_t nodes = 3000;
    // Microseconds per move instead, when above 0: not repeatable, as the machine's speed
    // decides how deep it gets.
    std::int64_t micros = 0;
    // The deepest iteration, in moves; 1 is the move ordering alone, which is greedy's choice.
    int depth = 12;
    // Moves tried at the root and below it, best by the ordering first.
    int rootWidth = 8;
    int width = 3;
    // Spawns drawn for a move that merges nothing.
    int samples = 3;
    EvalWeights weights;
    // Plays forward on the game's own stream instead: a bot that knows the coming draws, as a
    // bound on what foresight is worth (the benches' yardstick; no player can do this).
    bool peek = false;
};

class MoveSearch {
public:
    explicit MoveSearch(const SearchOptions& options);
    // The best move found within the budget, or nothing when no cell can reach a free slot.
    // `random` is the search's own stream (it seeds the sampled spawns): drawing from it never
    // changes the game's. `excluded`, when set, is left out (a move just undone).
    std::optional<Move> Choose(const Game& game, Random& random,
                               const std::optional<Move>& excluded = std::nullopt);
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
    void Order(const Game& game, const std::optional<Move>& excluded, int limit,
               std::vector<Ranked>& out);
    double Position(const Game& game, int plies);
    double AfterMove(const Game& game, const Ranked& ranked, int plies);
    double Leaf(const Game& game);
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

}  // namespace rules
