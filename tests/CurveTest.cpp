// Keyframe curves: the default smooth step, clamping at the ends, tangents and key order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/Curve.h"

using engine::AnimationCurve;
using engine::Keyframe;

TEST(CurveTest, DefaultCurveIsTheSmoothStepAndHoldsItsEnds) {
    AnimationCurve curve;
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.7, 0.9, 1.0}) {
        double expected = 3 * t * t - 2 * t * t * t;
        EXPECT_NEAR(curve.Evaluate(static_cast<float>(t)), expected, 1e-6) << "t = " << t;
    }
    EXPECT_EQ(curve.Evaluate(-3.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(1.0625f), 1.0f);
    EXPECT_EQ(curve.Evaluate(50.0f), 1.0f);
}

TEST(CurveTest, TangentsShapeTheSegment) {
    // Slope 1 at both ends of (0,0)-(1,1) is the straight line; slope 2 at the start bends it
    // above the line near 0 and the Hermite value at 0.5 is 0.5 + (2 - 1) / 8.
    EXPECT_NEAR(AnimationCurve::Linear().Evaluate(0.3f), 0.3f, 1e-6);
    AnimationCurve steep({{0, 0, 0, 2}, {1, 1, 1, 0}});
    EXPECT_NEAR(steep.Evaluate(0.5f), 0.625f, 1e-6);
    // Tangents are slopes per unit of time: a key span of 2 scales them with the span.
    AnimationCurve wide({{0, 0, 0, 1}, {2, 2, 1, 0}});
    EXPECT_NEAR(wide.Evaluate(0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(AnimationCurve::Linear(0, 10, 4, 2).Evaluate(1.0f), 8.0f, 1e-5);
}

TEST(CurveTest, PassesThroughEveryKeyOfAnOvershootingCurve) {
    AnimationCurve overshoot({{1, 1, 0, 0}, {0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}});  // out of order
    EXPECT_FLOAT_EQ(overshoot.Evaluate(0.5f), 1.2f);
    EXPECT_FLOAT_EQ(overshoot.Evaluate(1.0f), 1.0f);
    EXPECT_GT(overshoot.Evaluate(0.75f), 1.0f);
    EXPECT_LT(overshoot.Evaluate(0.75f), 1.2f);
    // Between keys with flat tangents the value stays inside the two key values.
    EXPECT_GT(overshoot.Evaluate(0.25f), 0.0f);
    EXPECT_LT(overshoot.Evaluate(0.25f), 1.2f);
}

TEST(CurveTest, InfiniteTangentHoldsTheKeyValueUntilTheNextKey) {
    float inf = std::numeric_limits<float>::infinity();
    AnimationCurve step({{0, 3, 0, inf}, {1, 7, 0, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 3.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 7.0f);
}

TEST(CurveTest, AddKeyKeepsTimeOrderAndRefusesATakenTime) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(0.5f, 2.0f), 1);
    EXPECT_EQ(curve.AddKey(0.5f, 9.0f), -1);
    EXPECT_EQ(curve.AddKey(std::numeric_limits<float>::quiet_NaN(), 1.0f), -1);
    ASSERT_EQ(curve.keys().size(), 3u);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 2.0f);
    EXPECT_THROW(AnimationCurve({{0, 0}, {0, 1}}), std::invalid_argument);
}

TEST(CurveTest, CurvesWithoutSegmentsStayDefined) {
    EXPECT_EQ(AnimationCurve(std::vector<Keyframe>{}).Evaluate(0.5f), 0.0f);
    AnimationCurve single({{2, 4, 0, 0}});
    EXPECT_EQ(single.Evaluate(-1.0f), 4.0f);
    EXPECT_EQ(single.Evaluate(9.0f), 4.0f);
    EXPECT_TRUE(std::isnan(AnimationCurve().Evaluate(std::numeric_limits<float>::quiet_NaN())));
}
