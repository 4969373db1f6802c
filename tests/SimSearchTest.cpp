// The searching bot: only legal moves, the same game from the same seed and node budget however
// many threads play, greedy's choice at depth 1, and the evaluation's features counted on small
// boards.
#include "BoardPicture.h"
#include "rules/Game.h"
#include "rules/Search.h"
#include "sim/Bot.h"
#include "rules/Evaluation.h"
#include "sim/SimField.h"
#include "sim/Simulator.h"
#include "sim/bots/Bots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Collects the legal moves in the order they are visited. The visitor returns true to be given the
// next one.
std::vector<sim::Move> MovesOf(const rules::Board& board) {
    std::vector<sim::Move> moves;
    sim::ForEachMove(board, [&](const sim::Move& move) {
        moves.push_back(move);
        return true;
    });
    return moves;
}

// SelectFields throws for a name it does not know, so a misspelt field ends the test instead of
// reaching front() on an empty list.
sim::SimField Field(const char* name) {
    return sim::SelectFields(sim::ShippedFields({}), name).front();
}

// A narrow search that is cheap enough to run thousands of times. Options not set here keep their
// defaults, so a test that needs a certain depth must set it itself.
sim::SearchOptions Small(std::int64_t nodes) {
    sim::SearchOptions options;
    options.nodes = nodes;
    options.rootWidth = 4;
    options.width = 2;
    options.samples = 2;
    return options;
}

// Plays two seeds on each of four fields and checks the bot's choice against the full list of
// legal moves before it is played.
TEST(SimSearch, OnlyLegalMovesOverThousandsOfPositions) {
    int positions = 0;
    for (const char* name : {"Hexagon", "Spiral", "Flower", "Ring"}) {
        const sim::SimField field = Field(name);
        for (std::uint64_t seed : {3u, 4u}) {
            rules::Game game(field.settings, field.board, seed);
            game.NewGame();
            sim::SearchBot bot(Small(12));
            rules::Random random(seed);
            // The count runs on across fields and seeds, so 2500 caps the whole test, not one
            // game. Once it is reached, the remaining games are set up but not played.
            while (!game.IsOver() && positions < 2500) {
                const std::vector<sim::Move> legal = MovesOf(game.GetBoard());
                // Every few moves the first legal move is ruled out, as after an undo.
                const sim::Excluded excluded = positions % 5 == 0 && !legal.empty()
                                                   ? sim::Excluded(legal.front())
                                                   : std::nullopt;
                const auto chosen = bot.Choose(game, random, excluded);
                ++positions;
                // Giving no move is right in two cases: there is no legal move, or the single
                // legal one is ruled out. Such a game cannot go on, so the loop leaves it.
                if (!chosen) {
                    ASSERT_LE(legal.size(), excluded ? 1u : 0u) << name;
                    break;
                }
                ASSERT_NE(std::find(legal.begin(), legal.end(), *chosen), legal.end())
                    << name << " seed " << seed << "\n"
                    << picture::Draw(game.GetBoard());
                ASSERT_FALSE(excluded && *chosen == *excluded) << name;
                ASSERT_TRUE(game.Move(chosen->from, chosen->to));
            }
        }
    }
    // Without this the test could pass on a handful of positions if games began to end early.
    EXPECT_GE(positions, 2000);
}

// At depth 1 there is nothing to look ahead to, so the search must agree with greedy exactly,
// including which of several equal moves it takes.
TEST(SimSearch, DepthOnePicksGreedysMoveInEveryPosition) {
    sim::SearchOptions options;
    options.depth = 1;
    for (const char* name : {"Hexagon", "Rectangle", "Twins"}) {
        const sim::SimField field = Field(name);
        rules::Game game(field.settings, field.board, 21);
        game.NewGame();
        sim::SearchBot search(options);
        auto greedy = sim::MakeBot("greedy");
        auto random = sim::MakeBot("random");
        // The random bot draws from a stream of its own. Whatever the two compared bots take from
        // the other generator cannot change the positions that are visited.
        rules::Random stream(2), ignored(0);
        for (int move = 0; move < 120 && !game.IsOver(); ++move) {
            const auto first = rules::FirstReachableMove(game.GetBoard());
            // Each position is asked twice, once with a free choice and once with the first
            // reachable move ruled out, so both bots must also treat an exclusion alike.
            for (const sim::Excluded& excluded : {sim::Excluded(), sim::Excluded(first)}) {
                const auto expected = greedy->Choose(game, ignored, excluded);
                EXPECT_EQ(search.Choose(game, ignored, excluded), expected)
                    << name << " move " << move << "\n"
                    << picture::Draw(game.GetBoard());
            }
            // Random moves lead to positions greedy would not make for itself.
            const auto next = random->Choose(game, stream, std::nullopt);
            ASSERT_TRUE(next);
            game.Move(next->from, next->to);
        }
    }
}

// One thread gives the reference, then three threads must give equal figures. Three games on two
// fields make six to share out, so the threads have something to divide.
TEST(SimSearch, TheSameSeedAndNodeBudgetPlayTheSameGamesOnAnyThreadCount) {
    const std::vector<sim::SimField> fields = {Field("Flower"), Field("Spiral")};
    sim::RunOptions options;
    options.bot = "search";
    options.games = 3;
    options.seed = 5;
    options.search = Small(40);
    // Openings are enough to tell games apart, and keep the test short under the sanitizers.
    options.maxMoves = 60;
    options.threads = 1;
    const std::vector<sim::FieldStats> one = sim::Run(fields, options, nullptr);
    options.threads = 3;
    EXPECT_EQ(sim::Run(fields, options, nullptr), one);
    // The seed reaches the bot's own draws as well as the game's.
    options.seed = 6;
    EXPECT_NE(sim::Run(fields, options, nullptr), one);
}

TEST(SimSearch, ABudgetOrShapeNoSearchCanUseIsRefused) {
    // Applies one change to the default options, so a refusal can come from that change alone.
    auto with = [](auto change) {
        sim::SearchOptions options;
        change(options);
        return options;
    };
    EXPECT_THROW(sim::SearchBot(with([](auto& o) { o.nodes = 0; })), std::invalid_argument);
    EXPECT_THROW(sim::SearchBot(with([](auto& o) { o.depth = 0; })), std::invalid_argument);
    EXPECT_THROW(sim::SearchBot(with([](auto& o) { o.samples = 0; })), std::invalid_argument);
    // Zero nodes is accepted here because a time budget takes its place; the same zero without one
    // is refused above.
    EXPECT_NO_THROW(sim::SearchBot(with([](auto& o) {
        o.nodes = 0;
        o.micros = 500;
    })));
}

TEST(SimEvaluation, CountsTheFeaturesOfSmallBoards) {
    struct Case {
        const char* name;
        const char* board;
        // Features a case leaves out keep their defaults. Three 1s in a row make two equal pairs,
        // a column of 1, 2, 1 makes two ladder pairs, and free slots split into two regions count
        // as one pocket.
        sim::Features expected;
    };
    // Four to merge: a group of three beside a free slot is one cell short.
    const Case cases[] = {
        {"an empty board", ". . .\n. . .", {.freeSlots = 6}},
        {"three 1s beside free slots",
         "1 1 1\n. . .",
         {.freeSlots = 3, .nearMerges = 1, .equalPairs = 2}},
        {"a fourth 1 elsewhere can complete them",
         "1 1 1 . .\n. . . . 1",
         {.freeSlots = 6, .nearMerges = 1, .readyMerges = 1, .equalPairs = 2}},
        {"three 1s walled in have no room to grow",
         "1 1 1\n2 3 2",
         {.nearMerges = 0, .equalPairs = 2, .ladderPairs = 4}},
        {"a wall of cells cuts the free slots in two",
         ". 1 .\n. 2 .\n. 1 .",
         {.freeSlots = 6, .ladderPairs = 2, .pockets = 1}},
        {"holes are not free slots", ". # .\n# 1 #", {.freeSlots = 2, .pockets = 1}},
    };
    // One evaluator measures boards of different sizes in turn, so anything left over from an
    // earlier board would spoil a later count.
    sim::Evaluator evaluator;
    for (const Case& c : cases)
        EXPECT_EQ(evaluator.Measure(picture::Board(c.board), 4), c.expected) << c.name;
}

TEST(SimEvaluation, WeightsAreReadOverTheDefaultsAndBadOnesRefused) {
    // Two weights are named and a third is compared with its default, which shows that the text
    // changes what it names and leaves the rest.
    const sim::EvalWeights w = sim::ParseWeights("free=2.5,loss=-10");
    EXPECT_EQ(w.freeSlots, 2.5);
    EXPECT_EQ(w.loss, -10);
    EXPECT_EQ(w.nearMerges, sim::EvalWeights().nearMerges);
    // In turn: an unknown name, a name without a value, an empty value, a value that is no number,
    // and an empty entry between two commas.
    for (const char* bad : {"speed=1", "free", "free=", "free=fast", "free=1,,near=2"})
        EXPECT_THROW(sim::ParseWeights(bad), std::invalid_argument) << bad;
}

}  // namespace
