// One game at a time per thread; each thread sums its own games and the sums are merged at the
// end, so nothing is shared while games run but the next game's number.
#include "sim/Simulator.h"

#include "progress/GameConfig.h"
#include "rules/Game.h"
#include "rules/Hash.h"
#include "rules/Turn.h"
#include "sim/Bot.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace sim {
namespace {

using rules::Mix;

int FreeSlots(const rules::Board& board) { return board.FieldCells() - board.CellsOnField(); }

// Starting from 0 keeps the result from going negative, which FieldStats::Add relies on when it
// uses the value as an index.
int HighestValue(const rules::Board& board) {
    int top = 0;
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < board.Height(); ++j) top = std::max(top, board.Value(i, j));
    return top;
}

}  // namespace

Economy ShippedEconomy() {
    return {.bonuses = false,
            .startCoins = 0,
            .undoStartPrice = GameConfig::undoTurnStartPrice,
            .undoDeltaPrice = GameConfig::undoTurnDeltaPrice,
            .hammerStartPrice = GameConfig::clearCellsStartPrice,
            .hammerDeltaPrice = GameConfig::clearCellsDeltaPrice,
            .continuePrice = GameConfig::continueForCoinsPrice,
            .continuesPerGame = GameConfig::continueForAdsCount};
}

// The field number sits from bit 40 up and the game number below it, so two pairs can't share an
// input while game numbers stay under 2^40. Field 2, game 5 gives 2 * 2^40 + 5 before mixing.
std::uint64_t GameSeed(std::uint64_t runSeed, int field, std::int64_t game) {
    return Mix(Mix(runSeed) ^
               Mix(static_cast<std::uint64_t>(field) << 40 ^ static_cast<std::uint64_t>(game)));
}

GameResult PlayGame(const SimField& field, const std::string& botName, std::uint64_t seed,
                    const Economy& economy, int maxMoves, const SearchOptions& search) {
    rules::Game game(field.settings, field.board, seed);
    // The bot draws from its own generator, so how many numbers it takes doesn't shift the one
    // seeded for the game.
    rules::Random botRandom(Mix(seed));
    std::unique_ptr<Bot> bot = MakeBot(botName, search);
    game.NewGame();

    GameResult result;
    int coins = economy.startCoins;
    int undoLevel = 0;
    int hammerLevel = 0;
    const int spawnCount = field.settings.cellsToSpawn;
    // Adds up the events the game holds right now, so it has to run once after each step that
    // makes new ones. It isn't called after Undo: what a taken-back move added to the result stays
    // counted.
    auto note = [&] {
        for (const rules::Event& e : game.Events()) {
            if (e.kind == rules::Event::Kind::Merge) ++result.merges;
            if (e.kind == rules::Event::Kind::Combo) ++result.combos;
        }
        result.topValue = std::max(result.topValue, HighestValue(game.GetBoard()));
    };
    // Spends as soon as the coins suffice, so callers put it last in their conditions; any test
    // after it could fail with the coins already gone.
    auto pay = [&](int price) {
        if (coins < price) return false;
        coins -= price;
        result.coinsSpent += price;
        return true;
    };
    note();

    Excluded undone;
    bool hammered = false;
    while (result.moves < maxMoves) {
        // The balance is worked out afresh on each pass from the totals: 0 at the start, 120
        // earned and 50 spent leaves 70.
        coins = economy.startCoins + game.CoinsEarned() - result.coinsSpent;
        if (game.IsOver()) {
            // A lost game goes on after a paid second chance, as often as the game allows.
            if (economy.bonuses && result.continues < economy.continuesPerGame &&
                pay(economy.continuePrice)) {
                // Passes that play no move don't bring maxMoves nearer; this count is what bounds
                // the second chances.
                ++result.continues;
                game.SecondChance();
                note();
                continue;
            }
            break;
        }
        const rules::Board& board = game.GetBoard();
        // The hammer when the bonus tip would come up: two turns of free slots or fewer.
        if (economy.bonuses && !economy.secondChanceOnly && !hammered && board.CellsOnField() > 1 &&
            rules::BonusTipDue(board, spawnCount) &&
            pay(economy.hammerStartPrice + hammerLevel * economy.hammerDeltaPrice)) {
            // Raises the next price: with a start price of 100 and a delta of 50, hammers cost
            // 100, 150, then 200 within one game.
            ++hammerLevel;
            ++result.hammers;
            // Allows one hammer between two moves. Without the flag the loop could go on buying
            // hammers without playing while the tip stayed due.
            hammered = true;
            game.Hammer(spawnCount);
            note();
            continue;
        }
        // While a move has just been taken back, undone names it for the bot to leave out;
        // otherwise it is empty. No choice ends the game here without marking it as cut short.
        std::optional<Move> move = bot->Choose(game, botRandom, undone);
        if (!move) break;
        const int scoreBefore = game.Score();
        game.Move(move->from, move->to);
        // A move counts even if it is undone below, so undoing can't keep the loop running past
        // maxMoves.
        ++result.moves;
        hammered = false;
        note();
        // A move that merged nothing and left one turn of free slots or fewer is taken back
        // once, and another move tried, when the undo is affordable.
        const bool risky = game.Score() == scoreBefore && FreeSlots(game.GetBoard()) <= spawnCount;
        // Here undone still holds the move taken back on the previous pass, so its replacement
        // can't be undone as well. That keeps it to one undo per turn.
        if (economy.bonuses && !economy.secondChanceOnly && !undone && risky &&
            pay(economy.undoStartPrice + undoLevel * economy.undoDeltaPrice)) {
            ++undoLevel;
            ++result.undos;
            game.Undo();
            undone = move;
            continue;
        }
        // The move stands, so the next choice is unrestricted and may be undone again.
        undone.reset();
    }
    // A game lost on exactly the last allowed move is over, not cut short, and counts 0 here.
    result.cutShort = result.moves >= maxMoves && !game.IsOver() ? 1 : 0;
    result.score = game.Score();
    result.coinsEarned = game.CoinsEarned();
    return result;
}

// Turns the game into stats of one game and merges those, so single games and whole threads are
// added up by the same code.
void FieldStats::Add(const GameResult& game) {
    if (game.topValue < 0) throw std::invalid_argument("FieldStats: a negative top value");
    FieldStats one;
    one.games = 1;
    one.scores[game.score] = 1;
    one.lengths[game.moves] = 1;
    // The index is the value: a top value of 3 becomes {0, 0, 0, 1}.
    one.topValues.assign(static_cast<std::size_t>(game.topValue) + 1, 0);
    one.topValues.back() = 1;
    one.AddCounts(game);
    Merge(one);
}

// Only adds, so the order of merging doesn't change the sums. Shape and name are left alone; Run
// fills them in.
void FieldStats::Merge(const FieldStats& other) {
    games += other.games;
    for (auto [score, count] : other.scores) scores[score] += count;
    for (auto [moves, count] : other.lengths) lengths[moves] += count;
    // Grows only, so a shorter list from the other side drops no counts already held here.
    if (topValues.size() < other.topValues.size()) topValues.resize(other.topValues.size(), 0);
    for (std::size_t v = 0; v < other.topValues.size(); ++v) topValues[v] += other.topValues[v];
    AddCounts(other);
}

// Walks the scores upwards until the running count passes a zero-based rank, rounded down. With 4
// games a share of 0.5 gives 1.5, so rank 1: the second lowest score. No interpolation is done, so
// the result is a score some game had.
int FieldStats::ScorePercentile(double share) const {
    if (games == 0) return 0;
    const auto rank = static_cast<std::int64_t>(share * static_cast<double>(games - 1));
    std::int64_t seen = 0;
    for (auto [score, count] : scores) {
        seen += count;
        if (seen > rank) return score;
    }
    return scores.rbegin()->first;
}

// upper_bound skips games of exactly this length. With 2 games of 10 moves and 3 of 20,
// Surviving(10) is 3 / 5 = 0.6.
double FieldStats::Surviving(int moves) const {
    if (games == 0) return 0;
    std::int64_t past = 0;
    for (auto it = lengths.upper_bound(moves); it != lengths.end(); ++it) past += it->second;
    return static_cast<double>(past) / static_cast<double>(games);
}

std::vector<FieldStats> Run(const std::vector<SimField>& fields, const RunOptions& options,
                            const std::function<void(const Progress&)>& progress) {
    if (options.games < 1) throw std::invalid_argument("--games must be at least 1");
    if (options.threads < 1) throw std::invalid_argument("--threads must be at least 1");
    if (options.shards < 1 || options.shard < 1 || options.shard > options.shards)
        throw std::invalid_argument("--shard takes K/N with 1 <= K <= N");
    MakeBot(options.bot, options.search);  // an unknown name fails before any thread starts

    // This shard's games of a field: shard - 1, then every shards-th after it.
    const std::int64_t perField =
        (options.games - (options.shard - 1) + options.shards - 1) / options.shards;
    // The division above rounds up, so uneven runs split without gaps: 10 games over 3 shards give
    // 4, 3 and 3. A shard beyond the number of games gets 0, and the work loop then ends before it
    // divides by perField.
    const std::int64_t total = perField * static_cast<std::int64_t>(fields.size());
    std::atomic<std::int64_t> next{0};
    std::atomic<std::int64_t> done{0};
    // One row per thread and one entry per field, so adding a result needs no lock.
    std::vector<std::vector<FieldStats>> sums(static_cast<std::size_t>(options.threads),
                                              std::vector<FieldStats>(fields.size()));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(options.threads));

    // Exceptions are kept in the thread's own slot, since one that escaped a std::thread would end
    // the program.
    auto work = [&](std::size_t thread) {
        try {
            // The atomic increment hands each number to one thread. Fast threads simply take more,
            // across field borders.
            for (std::int64_t k = next++; k < total; k = next++) {
                // Numbers run through one field after another. For shard 2 of 3 with 3 games per
                // field, k = 7 is field 2, index 1, and so game 1 * 3 + 1 = 4 of the whole run.
                const auto f = static_cast<std::size_t>(k / perField);
                const std::int64_t g = k % perField * options.shards + (options.shard - 1);
                sums[thread][f].Add(PlayGame(fields[f], options.bot,
                                             GameSeed(options.seed, static_cast<int>(f), g),
                                             options.economy, options.maxMoves, options.search));
                ++done;
            }
        } catch (...) {
            failures[thread] = std::current_exception();
            // Leaves nothing to hand out, so the other threads stop after the game they are
            // playing.
            next = total;
        }
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    // Starts at 1 because slot 0 is played below, by the reporter thread or by the calling thread
    // itself.
    for (int t = 1; t < options.threads; ++t)
        threads.emplace_back(work, static_cast<std::size_t>(t));
    if (progress) {
        // The calling thread reports while the others play, then joins in with the rest.
        std::thread reporter([&] { work(0); });
        while (done < total) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            progress({done.load(), total, seconds});
            if (std::any_of(failures.begin(), failures.end(), [](auto& e) { return e != nullptr; }))
                break;
        }
        reporter.join();
    } else {
        work(0);
    }
    // The sums and failures are read for the result only after every thread has finished.
    for (std::thread& t : threads) t.join();
    // The lowest slot's failure is the one passed on, and no partial sums are returned.
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);

    std::vector<FieldStats> result(fields.size());
    for (std::size_t f = 0; f < fields.size(); ++f) {
        result[f].shape = fields[f].shape;
        result[f].name = fields[f].name;
        // Which thread played a game doesn't matter after this addition, so the figures are the
        // same for any thread count.
        for (const auto& thread : sums) result[f].Merge(thread[f]);
    }
    return result;
}

}  // namespace sim
