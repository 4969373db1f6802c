// The searching bot's speed and what its budget buys: moves and nodes a second on one thread and
// on several, and the median score on a field against the node budget beside greedy's, each
// budget playing the same seeds. A flat score over budgets a hundred times apart says luck caps
// the field; a rising one says a stronger search would score more.
//
//     build/default/bench/search_bench [--field Hexagon] [--games 48] [--threads 8]
//                                      [--budgets 30,300,3000] [--peek-budgets 300]
#include "rules/Game.h"
#include "sim/Bot.h"
#include "sim/SimField.h"
#include "sim/Simulator.h"
#include "sim/bots/Bots.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Played {
    std::vector<int> scores;
    std::int64_t moves = 0;
    std::int64_t nodes = 0;
    double seconds = 0;
};

// Games 0..games-1 of the field, as vexalon-sim seeds them, shared out to `threads` threads.
Played Play(const sim::SimField& field, const sim::SearchOptions& options, int games, int threads) {
    Played played;
    played.scores.assign(static_cast<std::size_t>(games), 0);
    std::atomic<int> next{0};
    std::atomic<std::int64_t> moves{0}, nodes{0};
    const auto start = std::chrono::steady_clock::now();
    auto work = [&] {
        for (int g = next++; g < games; g = next++) {
            const std::uint64_t seed = sim::GameSeed(1, 0, g);
            rules::Game game(field.settings, field.board, seed);
            rules::Random random(seed ^ 0x5eed);
            sim::SearchBot bot(options);
            game.NewGame();
            std::int64_t count = 0;
            while (!game.IsOver()) {
                const auto move = bot.Choose(game, random, std::nullopt);
                if (!move) break;
                game.Move(move->from, move->to);
                ++count;
            }
            played.scores[static_cast<std::size_t>(g)] = game.Score();
            moves += count;
            nodes += bot.Nodes();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    played.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    played.moves = moves;
    played.nodes = nodes;
    return played;
}

int Median(std::vector<int> scores) {
    std::sort(scores.begin(), scores.end());
    return scores.empty() ? 0 : scores[(scores.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string fieldName = "Hexagon";
    int games = 48, threads = 8;
    std::vector<long long> budgets = {30, 300, 3000};
    std::vector<long long> peekBudgets = {300};
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string arg = argv[k], value = argv[k + 1];
        if (arg == "--field") {
            fieldName = value;
        } else if (arg == "--games") {
            games = std::stoi(value);
        } else if (arg == "--threads") {
            threads = std::stoi(value);
        } else if (arg == "--budgets" || arg == "--peek-budgets") {
            std::vector<long long>& list = arg == "--budgets" ? budgets : peekBudgets;
            list.clear();
            for (std::size_t at = 0; at < value.size();) {
                const std::size_t comma = value.find(',', at);
                list.push_back(std::stoll(value.substr(at, comma - at)));
                at = comma == std::string::npos ? value.size() : comma + 1;
            }
        } else {
            std::fprintf(stderr, "search_bench: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    const sim::SimField field = sim::SelectFields(sim::ShippedFields({}), fieldName).front();

    sim::RunOptions greedy;
    greedy.games = games;
    greedy.threads = threads;
    const int greedyMedian = sim::Run({field}, greedy, nullptr).front().ScorePercentile(0.5);
    std::printf("%s, %d games a budget; greedy's median %d\n\n", field.name.c_str(), games,
                greedyMedian);

    // Speed at the default budget: a few games on one thread, then as many on each of the rest.
    const sim::SearchOptions defaults;
    std::printf(
        "| threads | budget | moves/s | nodes/s | nodes/move |\n| ---: | ---: | ---: | ---: | ---: "
        "|\n");
    for (int t : {1, threads}) {
        const Played p = Play(field, defaults, std::max(2, t), t);
        std::printf(
            "| %d | %lld | %.0f | %.0f | %.0f |\n", t, static_cast<long long>(defaults.nodes),
            static_cast<double>(p.moves) / p.seconds, static_cast<double>(p.nodes) / p.seconds,
            static_cast<double>(p.nodes) / static_cast<double>(std::max<std::int64_t>(1, p.moves)));
    }

    // One row a budget; `peek`: the search knows the coming draws, how far foresight alone
    // would carry it.
    const auto rows = [&](const char* head, const std::vector<long long>& list, bool peek) {
        std::printf(
            "\n| %s | p10 | median | p90 | median / greedy's | moves/game |\n| ---: | ---: | "
            "---: | ---: | ---: | ---: |\n",
            head);
        for (long long budget : list) {
            sim::SearchOptions options;
            options.nodes = budget;
            options.peek = peek;
            Played p = Play(field, options, games, threads);
            std::vector<int> sorted = p.scores;
            std::sort(sorted.begin(), sorted.end());
            const int median = Median(sorted);
            std::printf("| %lld | %d | %d | %d | %.2f | %.0f |\n", budget,
                        sorted[(sorted.size() - 1) / 10], median,
                        sorted[(sorted.size() - 1) * 9 / 10],
                        static_cast<double>(median) / std::max(1, greedyMedian),
                        static_cast<double>(p.moves) / games);
            std::fflush(stdout);
        }
    };
    rows("budget", budgets, false);
    rows("budget, draws known", peekBudgets, true);
    return 0;
}
