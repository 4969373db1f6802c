// One move on the rules core alone, on every field: the first cell in board order moved to the
// first free slot it reaches (the path search from each cell until one reaches a slot, the
// group search at the arrival, the spawn's slot picks, merges and the next queue). A game that
// ends starts afresh from the same stream (untimed), so every iteration is one move and the
// Time column reads ns per move; the move on Hexagon is meant to stay well under 10 µs.
#include "app/FieldList.h"
#include "rules/Game.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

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

const bool registered = [] {
    for (const FieldType& field : BuildFieldList().fields)
        benchmark::RegisterBenchmark(("FirstBotMove/" + std::string(ToString(field.shape))).c_str(),
                                     FirstBotMove, field);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
