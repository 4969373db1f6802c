// One move on the rules core alone, on every field: the first cell in board order moved to the
// first free slot it reaches (the path search from each cell until one reaches a slot, the
// group search at the arrival, the spawn's slot picks, merges and the next queue). A game that
// ends starts afresh from the same stream (untimed), so every iteration is one move and the
// Time column reads ns per move; the move on Hexagon is meant to stay well under 10 µs.
// HintChoice/N: the hint's search at a budget of N nodes, over the positions of one game on
// Hexagon in turn (docs/hint.md has its instruction counts).
#include "app/FieldList.h"
#include "rules/Game.h"
#include "rules/MoveSearch.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

void FirstBotMove(benchmark::State& state, const FieldType& field) {
    rules::Game game(DesignedRules(field), rules::Board::FromLayout(field.field), 1);
    game.NewGame();
    std::int64_t games = 1;
    for (auto _ : state) {
        auto move = game.IsOver() ? std::nullopt : rules::FirstReachableMove(game.GetBoard());
        if (!move) {
            state.PauseTiming();
            game.NewGame();
            ++games;
            state.ResumeTiming();
            move = rules::FirstReachableMove(game.GetBoard());
        }
        benchmark::DoNotOptimize(game.Move(move->from, move->to));
    }
    state.counters["games"] = static_cast<double>(games);
}

// Positions a player meets: every other move of one game on Hexagon, played by the
// search's own ordering alone, from its start until the board has few slots left.
std::vector<rules::Game> HexagonPositions() {
    const auto fields = BuildFieldList();
    const FieldType& field = fields.fields.front();
    rules::Game game(DesignedRules(field), rules::Board::FromLayout(field.field), 1);
    game.NewGame();
    rules::SearchOptions greedy;
    greedy.depth = 1;
    rules::MoveSearch order(greedy);
    rules::Random random(2);
    std::vector<rules::Game> positions;
    for (int move = 0; move < 80 && !game.IsOver(); ++move) {
        if (move % 2 == 0) positions.push_back(game.SearchCopy());
        const auto choice = order.Choose(game, random);
        if (!choice) break;
        game.Move(choice->from, choice->to);
    }
    return positions;
}

// A hint on every position; out of line, so callgrind can count it alone:
// valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*HintEverywhere*' ...
[[gnu::noinline]] void HintEverywhere(rules::MoveSearch& search, rules::Random& random,
                                      const std::vector<rules::Game>& positions) {
    for (const rules::Game& position : positions)
        benchmark::DoNotOptimize(search.Choose(position, random));
}

// One iteration is a hint on each position: the Time column over `positions` is one hint's.
void HintChoice(benchmark::State& state) {
    static const std::vector<rules::Game> positions = HexagonPositions();
    rules::SearchOptions options;
    options.nodes = state.range(0);
    rules::MoveSearch search(options);
    rules::Random random(3);
    for (auto _ : state) HintEverywhere(search, random, positions);
    state.counters["positions"] = static_cast<double>(positions.size());
}
BENCHMARK(HintChoice)->Arg(50)->Arg(100)->Arg(200)->Arg(300)->Arg(1000)->Arg(3000);

const bool registered = [] {
    for (const FieldType& field : BuildFieldList().fields)
        benchmark::RegisterBenchmark(("FirstBotMove/" + std::string(ToString(field.shape))).c_str(),
                                     FirstBotMove, field);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
