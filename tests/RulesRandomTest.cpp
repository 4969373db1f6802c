// The gameplay stream: a seed replays its sequence, the integer range is uniform and keeps
// within its bounds, an empty range gives its lower bound, the float range keeps within both
// ends, and weighted draws on it follow the weights.
#include "rules/Probabilities.h"
#include "rules/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 20261224;

TEST(RulesRandom, ASeedReplaysItsSequenceAndAnotherSeedDoesNot) {
    rules::Random a(kSeed), b(kSeed), c(kSeed + 1);
    int same = 0;
    for (int k = 0; k < 100; ++k) {
        const std::uint64_t x = a.Next();
        EXPECT_EQ(x, b.Next());
        same += x == c.Next();
    }
    EXPECT_EQ(same, 0);
    a.Seed(kSeed);
    rules::Random fresh(kSeed);
    EXPECT_EQ(a.Range(0, 1000), fresh.Range(0, 1000)) << "seeding again starts over";
}

TEST(RulesRandom, IntegerRangeIsUniformWithinItsBounds) {
    rules::Random random(kSeed);
    SCOPED_TRACE("seed " + std::to_string(kSeed));
    std::map<int, int> counts;
    const int draws = 60000;
    for (int k = 0; k < draws; ++k) ++counts[random.Range(-2, 4)];
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts.begin()->first, -2);
    EXPECT_EQ(counts.rbegin()->first, 3) << "the upper bound is excluded";
    // One standard deviation is about 0.0015; the bound is over six of them.
    for (auto [value, count] : counts)
        EXPECT_NEAR(static_cast<double>(count) / draws, 1.0 / 6, 0.01) << value;
    EXPECT_EQ(random.Range(3, 3), 3);
    EXPECT_EQ(random.Range(5, 2), 5);
    for (int k = 0; k < 1000; ++k) {
        const int wide = random.Range(-2000000000, 2000000000);
        EXPECT_GE(wide, -2000000000);
        EXPECT_LT(wide, 2000000000);
    }
}

TEST(RulesRandom, FloatRangeKeepsWithinBothEndsAndWeightedDrawsFollowTheWeights) {
    rules::Random random(kSeed);
    float low = 1, high = 0;
    for (int k = 0; k < 20000; ++k) {
        const float f = random.Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        low = std::min(low, f), high = std::max(high, f);
    }
    EXPECT_LT(low, 0.001f);
    EXPECT_GT(high, 0.999f);
    std::map<int, double> shares;
    const int draws = 20000;
    for (int v : Probabilities::GetRandomValues(random, std::vector<int>{1, 2, 3},
                                                std::vector<float>{1, 1, 2}, draws))
        shares[v] += 1.0 / draws;
    EXPECT_NEAR(shares[1], 0.25, 0.03);
    EXPECT_NEAR(shares[3], 0.5, 0.03);
}

}  // namespace
