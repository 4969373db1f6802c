// The balance simulator: the bots' view of a turn agrees with the rules, runs replay the same
// whatever the thread count and sum up exactly their games, bonuses are paid for from what a
// game earned, and the tool rejects what it cannot run.
#include "BoardPicture.h"
#include "rules/Game.h"
#include "rules/Search.h"
#include "sim/Bot.h"
#include "sim/Report.h"
#include "sim/SimField.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <vector>

namespace {

// A small rule set for boards drawn by hand: values 1 to 12 with equal weights, groups of four
// merge and three cells spawn. There must be one probability per value, so a longer ladder needs
// both lists changed.
rules::Settings FourToMerge() {
    rules::Settings settings;
    for (int v = 1; v <= 12; ++v) settings.values.push_back(v);
    settings.probabilities.assign(12, 1.0f);
    settings.maxValue = 12;
    settings.identicCells = 4;
    settings.cellsToSpawn = 3;
    return settings;
}

// Every move the long way: one path search per cell and slot.
std::vector<sim::Move> MovesByPathSearch(const rules::Board& board) {
    // The order is part of the result: cells by row and column, and for each cell its targets by
    // row and column. The tests compare the lists element by element, so these loops must stay
    // nested this way.
    std::vector<sim::Move> moves;
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < board.Height(); ++j) {
            if (!board.HasCell(i, j)) continue;
            // An empty path means the slot cannot be reached. IsFree is asked first, which spares
            // a path search for holes and occupied slots.
            for (int k = 0; k < board.Width(); ++k)
                for (int l = 0; l < board.Height(); ++l)
                    if (board.IsFree(k, l) && !rules::FindPath(board, {i, j}, {k, l}).empty())
                        moves.push_back({{i, j}, {k, l}});
        }
    return moves;
}

// Collects what ForEachMove visits, in its own order and without sorting, so that a wrong order
// shows up in the comparison.
std::vector<sim::Move> MovesOf(const rules::Board& board) {
    std::vector<sim::Move> moves;
    sim::ForEachMove(board, [&](const sim::Move& move) {
        moves.push_back(move);
        return true;
    });
    return moves;
}

TEST(SimMoves, EveryMoveThePathSearchAllowsInBoardOrderAndNoOther) {
    // The wall of cells in row 2 splits the free slots in two regions; the 3 in the corner
    // touches only the lower one.
    const rules::Board board = picture::Board(R"(
        . . 1 . .
        . # 2 . .
        1 1 1 1 1
        . . . # 3
        . . . . .)");
    const std::vector<sim::Move> moves = MovesOf(board);
    EXPECT_EQ(moves, MovesByPathSearch(board)) << picture::Draw(board);
    // Two empty lists would also be equal, so the board must really offer moves.
    EXPECT_FALSE(moves.empty());
}

// Boards drawn by hand cover few shapes. Here the two lists are compared on each position of up to
// 40 greedy moves per field, and the game is then moved on by the bot.
TEST(SimMoves, ThePositionsOfRealGamesAgreeWithThePathSearch) {
    // Positions met in a few greedy games on every field, seeds printed by the test name.
    for (const sim::SimField& field : sim::ShippedFields({})) {
        rules::Game game(field.settings, field.board, 7);
        game.NewGame();
        auto bot = sim::MakeBot("greedy");
        rules::Random random(3);
        // The cap keeps the test short, as the slow list runs a path search for each pair of cell
        // and free slot.
        for (int move = 0; move < 40 && !game.IsOver(); ++move) {
            const std::vector<sim::Move> moves = MovesOf(game.GetBoard());
            ASSERT_EQ(moves, MovesByPathSearch(game.GetBoard()))
                << field.name << " move " << move << "\n"
                << picture::Draw(game.GetBoard());
            // The autoplay's move is the first of them.
            ASSERT_EQ(rules::FirstReachableMove(game.GetBoard()), moves.front()) << field.name;
            auto chosen = bot->Choose(game, random, std::nullopt);
            ASSERT_TRUE(chosen.has_value());
            ASSERT_TRUE(game.Move(chosen->from, chosen->to)) << field.name;
        }
    }
}

// The bots' shortcut must score what the rules score, for every legal move of real positions.
TEST(SimOutcome, PointsAndFreeSlotsAreWhatTheRulesMakeOfTheMove) {
    for (const char* name : {"Hexagon", "Rectangle", "Spiral"}) {
        const sim::SimField field = sim::SelectFields(sim::ShippedFields({}), name).front();
        rules::Game game(field.settings, field.board, 11);
        game.NewGame();
        auto bot = sim::MakeBot("greedy");
        rules::Random random(5);
        int merging = 0;
        for (int turn = 0; turn < 60 && !game.IsOver(); ++turn) {
            // One view serves all moves of the turn, so evaluating a move must leave nothing
            // behind that changes the result of the next.
            sim::TurnView view(game.GetBoard(), game.GetSettings());
            const int pairsBefore = sim::EqualPairs(game.GetBoard());
            for (const sim::Move& move : MovesOf(game.GetBoard())) {
                const sim::Outcome outcome = view.Evaluate(move);
                // Each move is played on a copy, so all of them start from the same position and
                // the real game advances only by the bot's choice below.
                rules::Game trial = game;
                const int before = trial.Score();
                trial.Move(move.from, move.to);
                // A merge of the arrival comes before any spawn (a spawned cell may merge too).
                const auto& events = trial.Events();
                // Gives the first spawn, or the end of the list if nothing spawned. The search for
                // a merge stops there, so a merge set off by a spawned cell is not taken for one
                // made by the move.
                const auto spawn = std::find_if(events.begin(), events.end(), [](const auto& e) {
                    return e.kind == rules::Event::Kind::Spawn;
                });
                const bool merged = std::any_of(events.begin(), spawn, [](const auto& e) {
                    return e.kind == rules::Event::Kind::Merge;
                });
                // A merging move spawns nothing, so its board is what the bot foresaw.
                ASSERT_EQ(outcome.merges, merged) << name << " turn " << turn;
                // After a move without a merge the rules spawn cells the bot cannot foresee, so
                // the board afterwards is no measure of its forecast.
                if (!merged) continue;
                ++merging;
                // The trial's score includes what the game had before, so the points of this move
                // are the difference.
                ASSERT_EQ(outcome.points, trial.Score() - before) << name << " turn " << turn;
                const rules::Board& after = trial.GetBoard();
                // Free slots are the field's slots less the cells standing on them; holes do not
                // count as slots.
                ASSERT_EQ(outcome.freeSlots, after.FieldCells() - after.CellsOnField());
                // PairsGained takes no move: it speaks of the one evaluated last, so it has to be
                // read before the next Evaluate.
                ASSERT_EQ(view.PairsGained(), sim::EqualPairs(after) - pairsBefore);
            }
            auto chosen = bot->Choose(game, random, std::nullopt);
            ASSERT_TRUE(chosen.has_value());
            game.Move(chosen->from, chosen->to);
        }
        // If no merging move came up, the checks after the `continue` would not have run at all
        // and the test would pass for nothing.
        EXPECT_GT(merging, 0) << name << ": no merging move was compared";
    }
}

TEST(SimOutcome, AMoveThatMergesNothingCountsThePairsItMakesAndBreaks) {
    // The 2 at (0,0) moving to (2,2) leaves one 2 beside it and joins two 2s at the target.
    const rules::Board board = picture::Board(R"(
        2 2 . .
        . . 2 .
        . 2 . .
        . . . .)");
    const rules::Settings settings = FourToMerge();
    sim::TurnView view(board, settings);
    // The move breaks one pair and makes two, a gain of 1. The cells joined at the target are
    // three, one short of a merge.
    const sim::Move move{{0, 0}, {2, 2}};
    const sim::Outcome outcome = view.Evaluate(move);
    EXPECT_FALSE(outcome.merges);
    EXPECT_EQ(outcome.points, 0);
    // Builds the expected board by hand instead of playing the move, because a real move would
    // also spawn cells and change the pairs.
    rules::Board after = board;
    after.Clear(move.from);
    after.Set(move.to, 2);
    EXPECT_EQ(view.PairsGained(), sim::EqualPairs(after) - sim::EqualPairs(board))
        << picture::Draw(after);
}

TEST(SimBots, GreedyTakesTheMergeFirstTakesTheFirstMove) {
    // Three 1s wait for a fourth; only the 1 at (3,3) can complete them at (1,1).
    const rules::Board board = picture::Board(R"(
        1 . . .
        1 . . .
        1 . . .
        . . . 1)");
    rules::Game game(FourToMerge(), board, 1);
    SaveProgress saved;
    // Restores the same position as in the picture. The three next cells match the three the
    // settings spawn, and the two must be changed together.
    saved.cells = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 3, 1}};
    saved.nextCells = {1, 1, 1};
    game.Restore(saved);
    rules::Random random(1);
    const auto greedy = sim::MakeBot("greedy")->Choose(game, random, std::nullopt);
    ASSERT_TRUE(greedy.has_value());
    // Greedy's answer is judged by what it achieves, not by its squares, so the test holds for any
    // target that completes the group.
    const sim::Outcome outcome =
        sim::TurnView(game.GetBoard(), game.GetSettings()).Evaluate(*greedy);
    EXPECT_TRUE(outcome.merges);
    EXPECT_EQ(outcome.points, 1);
    const auto first = sim::MakeBot("first")->Choose(game, random, std::nullopt);
    ASSERT_TRUE(first.has_value());
    // The first cell in board order is at (0,0) and its first free slot is (0,1). No merge is
    // looked for.
    EXPECT_EQ(*first, (sim::Move{{0, 0}, {0, 1}}));
    // A move just undone is not chosen again.
    const auto other = sim::MakeBot("first")->Choose(game, random, first);
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(*other, *first);
}

TEST(SimBots, EveryBotFinishesGamesWithLegalMovesAndTheSmarterScoreMore) {
    const sim::SimField field = sim::SelectFields(sim::ShippedFields({}), "Hexagon").front();
    std::map<std::string, int> median;
    for (const std::string& bot : sim::BotNames()) {
        sim::RunOptions options;
        options.bot = bot;
        // The bots that look ahead cost far more time per move, so they play 2 or 4 games where
        // the others play 60. Their medians are rougher for it.
        options.games = bot == "lookahead2" || bot == "search" ? 2 : bot == "lookahead" ? 4 : 60;
        options.search.nodes = 60;
        options.seed = 42;
        const sim::FieldStats stats = sim::Run({field}, options, nullptr).front();
        EXPECT_EQ(stats.games, options.games) << bot;
        // No game may hit the limit on moves, since a game cut off would put a score into the
        // median that is not final.
        EXPECT_EQ(stats.cutShort, 0) << bot;
        median[bot] = stats.ScorePercentile(0.5);
    }
    // Fixed seeds, so these are the same every run; they fail if a bot stops looking ahead.
    EXPECT_GT(median["greedy"], 2 * median["random"]);
    EXPECT_GT(median["greedy"], median["first"]);
    EXPECT_GT(median["lookahead"], median["random"]);
}

TEST(SimRun, TheFiguresDependOnTheSeedAndNotOnTheThreads) {
    const std::vector<sim::SimField> fields = sim::ShippedFields({});
    sim::RunOptions options;
    options.bot = "random";
    options.games = 40;
    options.seed = 9;
    // The first two runs differ in the number of threads alone, the last two in the seed alone, so
    // a difference can be put down to one cause.
    options.threads = 1;
    const auto one = sim::Run(fields, options, nullptr);
    options.threads = 5;
    const auto five = sim::Run(fields, options, nullptr);
    options.seed = 10;
    const auto other = sim::Run(fields, options, nullptr);
    ASSERT_EQ(one.size(), fields.size());
    for (std::size_t f = 0; f < fields.size(); ++f) {
        EXPECT_TRUE(one[f] == five[f]) << fields[f].name;
        // A new seed that gave the same scores would mean that it does not reach the games.
        EXPECT_NE(one[f].scores, other[f].scores) << fields[f].name;
    }
}

// Runs the games on three threads, plays the same ones again one by one, and checks that the run's
// figures are exactly their totals.
TEST(SimRun, AFieldsSumsAreItsGamesAddedUp) {
    const sim::SimField field = sim::SelectFields(sim::ShippedFields({}), "Spiral").front();
    sim::RunOptions options;
    options.games = 8;
    options.seed = 3;
    options.threads = 3;
    options.economy.bonuses = true;
    options.economy.startCoins = 5000;
    // Short enough that some games are cut off, so every count has something to add.
    options.maxMoves = 400;
    const sim::FieldStats stats = sim::Run({field}, options, nullptr).front();

    // Pairs the count of a single game with the sum it feeds, through pointers to members, so one
    // loop checks them all. A new count needs one more row here.
    const struct {
        const char* name;
        int sim::GameResult::*game;
        std::int64_t sim::FieldStats::*sum;
    } counts[] = {
        {"moves", &sim::GameResult::moves, &sim::FieldStats::moves},
        {"merges", &sim::GameResult::merges, &sim::FieldStats::merges},
        {"combos", &sim::GameResult::combos, &sim::FieldStats::combos},
        {"coinsEarned", &sim::GameResult::coinsEarned, &sim::FieldStats::coinsEarned},
        {"coinsSpent", &sim::GameResult::coinsSpent, &sim::FieldStats::coinsSpent},
        {"undos", &sim::GameResult::undos, &sim::FieldStats::undos},
        {"hammers", &sim::GameResult::hammers, &sim::FieldStats::hammers},
        {"continues", &sim::GameResult::continues, &sim::FieldStats::continues},
        {"cutShort", &sim::GameResult::cutShort, &sim::FieldStats::cutShort},
    };
    std::vector<sim::GameResult> games;
    // Plays each game again from the seed the run gave it. The 0 is the field's place in the list,
    // which holds just this one, and g is the game's number.
    for (int g = 0; g < options.games; ++g)
        games.push_back(sim::PlayGame(field, options.bot, sim::GameSeed(options.seed, 0, g),
                                      options.economy, options.maxMoves));
    for (const auto& c : counts) {
        std::int64_t expected = 0;
        for (const sim::GameResult& game : games) expected += game.*c.game;
        // A sum of zero would match even if the count were not added up at all. If this fails
        // after a change of rules, choose options under which the event happens again.
        EXPECT_GT(expected, 0) << c.name << ": the games should count some";
        EXPECT_EQ(stats.*c.sum, expected) << c.name;
    }
    EXPECT_EQ(stats.games, options.games);
    std::map<int, std::int64_t> scores;
    std::vector<std::int64_t> topValues;
    // Scores are counted in a map by score, top values in a vector indexed by value. The vector
    // only grows: a top value of 7 needs 8 entries, and a later 5 leaves the length alone.
    for (const sim::GameResult& game : games) {
        ++scores[game.score];
        topValues.resize(std::max(topValues.size(), static_cast<std::size_t>(game.topValue) + 1));
        ++topValues[static_cast<std::size_t>(game.topValue)];
    }
    EXPECT_EQ(stats.scores, scores);
    // Vectors are equal only if their lengths are too, so the run must also end its list at the
    // highest value reached.
    EXPECT_EQ(stats.topValues, topValues);
}

TEST(SimRun, BonusesArePaidOnlyWithCoinsTheGameHas) {
    const sim::SimField field = sim::SelectFields(sim::ShippedFields({}), "Spiral").front();
    // Takes the shipped prices and limits and changes only the starting coins and the switch for
    // bonuses.
    sim::Economy rich = sim::ShippedEconomy();
    rich.bonuses = true;
    rich.startCoins = 5000;
    int bought = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        // This game gets no extra starting coins, so what it earns is the most it may spend.
        const sim::GameResult poor = sim::PlayGame(
            field, "greedy", seed,
            [] {
                sim::Economy e = sim::ShippedEconomy();
                e.bonuses = true;
                return e;
            }(),
            100000);
        EXPECT_LE(poor.coinsSpent, poor.coinsEarned) << "seed " << seed;
        const sim::GameResult game = sim::PlayGame(field, "greedy", seed, rich, 100000);
        // A game that earned 300 coins, for example, may spend up to 5300 here.
        EXPECT_LE(game.coinsSpent, rich.startCoins + game.coinsEarned) << "seed " << seed;
        EXPECT_LE(game.continues, rich.continuesPerGame);
        // Counts only the purchases of the games with coins to start with, which are the ones
        // expected to buy.
        bought += game.undos + game.hammers + game.continues;
    }
    // The limits above also hold for games that buy nothing, so at least one purchase must have
    // been made for them to mean something.
    EXPECT_GT(bought, 0);
}

TEST(SimRun, PercentilesOfAKnownSpread) {
    sim::FieldStats stats;
    // Each score from 1 to 100 occurs once, so a rank can be read off the score. The expected
    // values fit a rank of the share times 99, rounded down: 0.5 gives 49, and counted from 0 that
    // is the score 50.
    for (int score = 1; score <= 100; ++score) {
        sim::GameResult game;
        game.score = score;
        stats.Add(game);
    }
    EXPECT_EQ(stats.ScorePercentile(0.1), 10);
    EXPECT_EQ(stats.ScorePercentile(0.5), 50);
    EXPECT_EQ(stats.ScorePercentile(0.9), 90);
    EXPECT_EQ(stats.ScorePercentile(1.0), 100);
}

TEST(SimOptions, WhatNoGameCouldRunWithIsRefusedWithItsName) {
    struct Case {
        // The option as typed on the command line. It must appear in the message, so that the user
        // learns which one was wrong.
        const char* what;
        sim::Overrides overrides;
    };
    const std::vector<Case> cases = {
        {"--weights", {.weights = std::vector<float>{}}},
        {"--weights", {.weights = std::vector<float>{0.0f, 0.0f}}},
        {"--weights", {.weights = std::vector<float>{1.0f, -1.0f}}},
        {"--top", {.topValue = 1}},
        {"--identic", {.identicCells = 1}},
        {"--spawn", {.cellsToSpawn = 0}},
    };
    // Each case sets a single override, so the error can only concern that one. Reaching
    // ADD_FAILURE means that the value was accepted.
    for (const Case& c : cases) {
        try {
            sim::ShippedFields(c.overrides);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(sim::SelectFields(sim::ShippedFields({}), "Moon"), std::invalid_argument);
    // Fields are found by their display name whatever the case of its letters, while the record
    // also carries the name of its shape.
    EXPECT_EQ(sim::SelectFields(sim::ShippedFields({}), "spiral").front().shape, "CustomField_6");
    EXPECT_THROW(sim::MakeBot("clever"), std::invalid_argument);
}

TEST(SimOptions, ALongerLadderAndOtherNumbersReachTheRules) {
    const sim::SimField field =
        sim::SelectFields(
            sim::ShippedFields({.identicCells = 3, .topValue = 14, .cellsToSpawn = 5}), "Hexagon")
            .front();
    EXPECT_EQ(field.settings.identicCells, 3);
    EXPECT_EQ(field.settings.maxValue, 14);
    // A longer ladder must lengthen both lists: a value without a probability, or the reverse,
    // would put them out of step.
    EXPECT_EQ(field.settings.values.size(), 14u);
    EXPECT_EQ(field.settings.probabilities.size(), 14u);
    EXPECT_EQ(field.settings.cellsToSpawn, 5);
}

TEST(SimReport, TheJsonAndCsvCarryEveryField) {
    sim::RunOptions options;
    options.bot = "first";
    options.games = 3;
    const auto stats = sim::Run(sim::ShippedFields({}), options, nullptr);
    std::ostringstream jsonOut, csvOut;
    sim::WriteJson(jsonOut, stats, options);
    sim::WriteCsv(csvOut, stats);
    const std::string json = jsonOut.str(), csv = csvOut.str();
    // A row of the CSV starts with shape, name and number of games, so the 3 searched for here is
    // the number set in the options above.
    for (const sim::FieldStats& s : stats) {
        EXPECT_NE(json.find("\"" + s.shape + "\""), std::string::npos) << s.shape;
        EXPECT_NE(csv.find(s.shape + "," + s.name + ",3,"), std::string::npos) << s.shape;
    }
    // One line for each field and one for the header, the last of them also ended by a line break.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), static_cast<long>(stats.size()) + 1);
}

}  // namespace
