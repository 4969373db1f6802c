// A bot chooses the next move of a game from what a player sees: the board and the queue. Each
// bot lives in a small file of its own under sim/bots/, but the searching one: it is the rules'
// MoveSearch (rules/MoveSearch.h), which the game's hint asks too.
#pragma once

#include "rules/Board.h"
#include "rules/Game.h"
#include "rules/Random.h"
#include "rules/HexGeometry.h"
#include "rules/Evaluation.h"
#include "rules/MoveSearch.h"
#include "rules/TurnView.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using Move = rules::Move;
// The bots weigh moves and positions with the rules' own tools.
using rules::EqualPairs;
using rules::Evaluator;
using rules::EvalWeights;
using rules::Features;
using rules::ForEachMove;
using rules::FreeRegions;
using rules::Outcome;
using rules::ParseWeights;
using rules::TurnView;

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

using SearchOptions = rules::SearchOptions;

// "first", "random", "greedy", "lookahead" (one move deep), "lookahead2" (two moves deep) or
// "search" (expectimax over sampled spawns, see rules/MoveSearch.h). Throws
// std::invalid_argument naming the choices for any other name.
std::unique_ptr<Bot> MakeBot(const std::string& name, const SearchOptions& search = {});
const std::vector<std::string>& BotNames();

}  // namespace sim
