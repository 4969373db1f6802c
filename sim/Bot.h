// A bot chooses the next move of a game from what a player sees: the board and the queue. Each
// bot lives in a small file of its own under sim/bots/.
#pragma once

#include "rules/Board.h"
#include "rules/Game.h"
#include "rules/Random.h"
#include "rules/HexGeometry.h"
#include "sim/Evaluation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using Move = rules::Move;

// A move the caller rules out (one just undone), or nothing.
using Excluded = std::optional<Move>;

class Bot {
public:
    virtual ~Bot() = default;
    // A legal move, or nothing when no cell can reach a free slot. `random` is the bot's own
    // stream: drawing from it never changes the game's.
    virtual std::optional<Move> Choose(const rules::Game& game, rules::Random& random,
                                       const Excluded& excluded) = 0;
};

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

// "first", "random", "greedy", "lookahead" (one move deep), "lookahead2" (two moves deep) or
// "search" (expectimax over sampled spawns, see sim/bots/SearchBot.cpp). Throws
// std::invalid_argument naming the choices for any other name.
std::unique_ptr<Bot> MakeBot(const std::string& name, const SearchOptions& search = {});
const std::vector<std::string>& BotNames();

// Every legal move in board order: cells by i then j, and for each its reachable free slots
// by i then j. The visitor returns false to stop. A free slot is reachable from a cell when it
// lies in a region of free slots that touches the cell, so one labelling of the regions serves
// every cell of the turn.
template <class Visit>
void ForEachMove(const rules::Board& board, Visit&& visit);

// What a move does at once, before any spawn: the points of its merges (chains included) and
// the free slots it leaves.
struct Outcome {
    int points = 0;
    int freeSlots = 0;
    bool merges = false;
};

// Evaluates the moves of one turn; what they share is worked out once.
class TurnView {
public:
    // Both are read while the view lives.
    TurnView(const rules::Board& board, const rules::Settings& settings);
    TurnView(const rules::Board&, rules::Settings&&) = delete;
    TurnView(rules::Board&&, const rules::Settings&) = delete;
    Outcome Evaluate(const Move& move);
    // How many more pairs of equal neighbours the board holds after the move last evaluated:
    // a tie-break, so it is only worked out when asked for.
    int PairsGained();

private:
    // Positions are flat indices i * height + j.
    struct Around {
        std::array<int, 6> at{};
        int count = 0;
    };
    // The group a cell of `value` would join at the free slot, nothing taken away, counted up
    // to identicCells; kept per slot and value for the turn.
    int GroupSize(int slot, int value);
    // Neighbours of the slot holding `value`; kept per slot and value for the turn.
    int EqualAround(int slot, int value);
    int& Cached(std::vector<int>& cache, int slot, int value);

    const rules::Board& board_;
    const rules::Settings& settings_;
    int height_ = 0;
    int pairsBefore_ = 0;
    // Entries per slot in the caches: every value a cell can hold, and 0.
    int values_ = 0;
    // The board's values by flat index (0 where empty or without a slot), and neighbours.
    std::vector<int> flat_;
    std::vector<Around> neighbours_;
    std::vector<int> groupSizes_;
    std::vector<int> equalAround_;
    std::vector<bool> seen_;
    std::vector<int> stack_;
    // The last evaluated move's board after its merges, when it merged.
    rules::Board after_;
    bool lastMerged_ = false;
    int lastPairsGained_ = 0;
};

// Labels of the regions of free slots, one per position (-1 where no free slot is), and the
// region count.
int FreeRegions(const rules::Board& board, std::vector<int>& labels);

template <class Visit>
void ForEachMove(const rules::Board& board, Visit&& visit) {
    if (board.IsFull()) return;
    std::vector<int> labels;
    FreeRegions(board, labels);
    const int height = board.Height();
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < height; ++j) {
            if (!board.HasCell(i, j)) continue;
            std::array<int, 6> touching{};
            int count = 0;
            for (auto [ni, nj] : HexNeighbours(i, j, board.Width(), height))
                if (labels[ni * height + nj] >= 0) touching[count++] = labels[ni * height + nj];
            if (count == 0) continue;
            for (int k = 0; k < board.Width(); ++k)
                for (int l = 0; l < height; ++l) {
                    const int label = labels[k * height + l];
                    if (label < 0) continue;
                    if (std::find(touching.begin(), touching.begin() + count, label) ==
                        touching.begin() + count)
                        continue;
                    if (!visit(Move{rules::Coords(i, j), rules::Coords(k, l)})) return;
                }
        }
}

// Pairs of neighbouring cells of equal value: how clustered the board is.
int EqualPairs(const rules::Board& board);

}  // namespace sim
