// Plays many games on each field with a bot, on several threads, and sums up what happened.
// Game k of a field always gets the same seed, whatever the thread count, so a run's figures
// depend only on its options.
#pragma once

#include "sim/Bot.h"
#include "sim/SimField.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

// What the bot may buy with the coins it earns in a game, at the game's prices.
struct Economy {
    bool bonuses = false;
    int startCoins = 0;
    int undoStartPrice = 0;
    int undoDeltaPrice = 0;
    int hammerStartPrice = 0;
    int hammerDeltaPrice = 0;
    int continuePrice = 0;
    int continuesPerGame = 0;
    // With bonuses, only the second chance is bought: what it alone is worth.
    bool secondChanceOnly = false;
};
// The game's own prices, bonuses off.
Economy ShippedEconomy();

struct RunOptions {
    std::string bot = "greedy";
    int games = 1000;
    std::uint64_t seed = 1;
    int threads = 1;
    Economy economy = ShippedEconomy();
    // A game that runs this long is ended and counted as it stands (none do with the shipped
    // numbers; a designer's numbers might make one endless).
    int maxMoves = 100000;
    // The searching bot's budget and evaluation.
    SearchOptions search;
    // This run plays games shard - 1, shard - 1 + shards, ... of every field (1 <= shard <=
    // shards), each with the seed it has in the whole run.
    int shard = 1;
    int shards = 1;
};

// What a game counts, and a field's sums of the same over its games (N wide enough for them).
template <typename N>
struct Counts {
    N moves = 0, merges = 0, combos = 0, coinsEarned = 0, coinsSpent = 0;
    N undos = 0, hammers = 0, continues = 0;
    // Games ended at the move limit: 0 or 1 for one game.
    N cutShort = 0;

    // The one place that lists what is summed.
    template <typename M>
    void AddCounts(const Counts<M>& other) {
        moves += other.moves;
        merges += other.merges;
        combos += other.combos;
        coinsEarned += other.coinsEarned;
        coinsSpent += other.coinsSpent;
        undos += other.undos;
        hammers += other.hammers;
        continues += other.continues;
        cutShort += other.cutShort;
    }
    bool operator==(const Counts&) const = default;
};

struct GameResult : Counts<int> {
    int score = 0;
    // The highest value that stood on the board.
    int topValue = 0;
};

// One game of `field` with `bot` from `seed`.
GameResult PlayGame(const SimField& field, const std::string& bot, std::uint64_t seed,
                    const Economy& economy, int maxMoves, const SearchOptions& search = {});

// The sums over a field's games; sizes stay the same however many games are added.
struct FieldStats : Counts<std::int64_t> {
    std::string shape;
    std::string name;
    std::int64_t games = 0;
    // Games by score, for exact percentiles.
    std::map<int, std::int64_t> scores;
    // Games by highest value reached, index = value.
    std::vector<std::int64_t> topValues;
    // Games by moves played: the survival curve.
    std::map<int, std::int64_t> lengths;

    // Merges the stats of this one game.
    void Add(const GameResult& game);
    void Merge(const FieldStats& other);
    bool operator==(const FieldStats&) const = default;
    // The smallest score at or above the given share of games (0..1).
    int ScorePercentile(double share) const;
    // The share of games that went on past `moves` moves.
    double Surviving(int moves) const;
};

struct Progress {
    std::int64_t done = 0;
    std::int64_t total = 0;
    double seconds = 0;
};

// Runs options.games games on every field; `progress` (may be empty) is called from the
// calling thread about twice a second.
std::vector<FieldStats> Run(const std::vector<SimField>& fields, const RunOptions& options,
                            const std::function<void(const Progress&)>& progress);

// The seed of game `game` on field number `field`.
std::uint64_t GameSeed(std::uint64_t runSeed, int field, std::int64_t game);

}  // namespace sim
