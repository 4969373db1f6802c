// Weighted draws of spawn values, on a seeded generator.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/Probabilities.h"
#include "engine/Random.h"

namespace {

// One fixed seed makes a failed statistical check fail the same way on the next run.
constexpr std::uint64_t kSeed = 20240611;

// Share of each value over many draws.
std::map<int, double> Shares(engine::Random& rng, const std::vector<int>& values,
                             const std::vector<float>& weights, int draws) {
    // Every draw adds 1 / draws to its value, so the shares sum to about 1. A value that was never
    // drawn has no entry at all.
    std::map<int, double> shares;
    for (int v : Probabilities::GetRandomValues(rng, values, weights, draws))
        shares[v] += 1.0 / draws;
    return shares;
}

TEST(Probabilities, EachValueComesWithItsWeightOverTheTotal) {
    struct Case {
        std::vector<int> values;
        std::vector<float> weights;
        std::map<int, double> expected;
    };
    // Weights need not sum to 1: for 1, 1 and 2 the total is 4, which gives 1/4, 1/4 and 1/2. In
    // the last case value 4 has weight 0 and is left out of the expected shares.
    const Case cases[] = {
        {{1, 2, 3}, {1, 1, 2}, {{1, 0.25}, {2, 0.25}, {3, 0.5}}},
        {{1, 2}, {0.2f, 0.8f}, {{1, 0.2}, {2, 0.8}}},
        {{4, 5, 6}, {0, 3, 1}, {{5, 0.75}, {6, 0.25}}},
    };
    for (const Case& c : cases) {
        // A new generator for each case keeps its result independent of the cases before it.
        engine::Random rng(kSeed);
        SCOPED_TRACE("seed " + std::to_string(rng.SeedValue()));
        // 20000 draws: one standard deviation is at most 0.0036, the bound is over eight of them.
        std::map<int, double> shares = Shares(rng, c.values, c.weights, 20000);
        // Looking up a value that was never drawn adds it with a share of 0. Only expected values
        // are looked up, so this can't upset the loop below, which searches for values that should
        // not be there.
        for (auto [value, share] : c.expected)
            EXPECT_NEAR(shares[value], share, 0.03) << "value " << value;
        for (auto [value, share] : shares)
            EXPECT_TRUE(c.expected.count(value)) << "drew " << value << " with weight 0";
    }
}

TEST(Probabilities, ASingleValueIsAlwaysDrawn) {
    engine::Random rng(kSeed);
    SCOPED_TRACE("seed " + std::to_string(rng.SeedValue()));
    // This includes weight 0, where the total is 0 too and there is no share to work out.
    for (float weight : {0.0f, 0.01f, 5.0f})
        for (int v : Probabilities::GetRandomValues(rng, std::vector<int>{7},
                                                    std::vector<float>{weight}, 50))
            EXPECT_EQ(v, 7) << "weight " << weight;
}

TEST(Probabilities, ADrawOnABoundaryGoesToTheLowerPosition) {
    // Seeds and positions where the generator's unit draw lands exactly on 1 or on 0.
    struct Case {
        std::uint64_t seed;
        int skip;
        float unit;
        std::vector<float> weights;
    };
    // A position is taken when r is at most the end of its range. With weights 1 and 0 a draw of 1
    // gives r = 1, the end of the first range, so 10 is taken. With 0 and 1 a draw of 0 gives r =
    // 0, and 10 is taken although its weight is 0.
    const Case cases[] = {
        {56389, 613, 1.0f, {1, 0}},  // r = total = the end of the first range
        {13032, 585, 0.0f, {0, 1}},  // r = 0 = the end of an empty first range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        engine::Random rng(c.seed);
        for (int k = 0; k < c.skip; ++k) rng.Value();
        // The copy is drawn from instead of rng, which leaves rng just before the same number for
        // the call under test.
        engine::Random probe = rng;
        ASSERT_EQ(probe.Value(), c.unit) << "the generator's sequence changed; find a new seed";
        EXPECT_EQ(Probabilities::GetRandomValue(rng, std::vector<int>{10, 20}, c.weights), 10);
    }
}

TEST(Probabilities, ManyDrawsAreSingleDrawsInOrder) {
    const std::vector<int> values{1, 2, 3, 4};
    const std::vector<float> weights{1, 2, 3, 4};
    engine::Random a(kSeed), b(kSeed);
    std::vector<int> many = Probabilities::GetRandomValues(a, values, weights, 40);
    ASSERT_EQ(many.size(), 40u);
    // Both generators start from the same seed, so the match holds only if a draw within a batch
    // uses up as many random numbers as a single draw.
    for (int v : many) EXPECT_EQ(v, Probabilities::GetRandomValue(b, values, weights));
    // Asking for no draws is allowed and gives an empty list; only a negative count is refused, as
    // the next test shows.
    EXPECT_TRUE(Probabilities::GetRandomValues(a, values, weights, 0).empty());
}

TEST(Probabilities, EmptyOrMismatchedListsAreRefused) {
    engine::Random rng(kSeed);
    const std::vector<int> none;
    const std::vector<float> noWeights;
    EXPECT_THROW(Probabilities::GetRandomValue(rng, none, noWeights), std::invalid_argument);
    EXPECT_THROW(Probabilities::GetRandomValue(rng, std::vector<int>{1, 2}, std::vector<float>{1}),
                 std::invalid_argument);
    EXPECT_THROW(
        Probabilities::GetRandomValues(rng, std::vector<int>{1}, std::vector<float>{1, 1}, 3),
        std::invalid_argument);
    // Values and weights match here, so the count of -1 is the only reason left to refuse.
    EXPECT_THROW(
        Probabilities::GetRandomValues(rng, std::vector<int>{1}, std::vector<float>{1}, -1),
        std::invalid_argument);
}

}  // namespace
