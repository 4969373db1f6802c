// The merge animation: cells flow along the links, a receiving cell waits for all of its
// incoming cells, the end is reported once, the effect turns by the direction table, the
// glow goes after a quarter of the slide; and the explosion copy removes itself.
#include "RigTest.h"
#include "fx/CellExplosionAnimation.h"
#include "fx/CellMergeAnimation.h"
#include "fx/UITweenRectPosition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small boards, links cells by hand into a merge tree that ends in one centre cell, starts
// the centre and steps simulated time to watch the slides. In each merge test the links are made
// before the start, since the number of tails awaited is checked right after it. Completion is
// seen through the centre's finish event, which adds to a counter shared by the fixture's helpers.
// The direction table reuses the same helpers with parameters, while the explosion test runs on
// the plain board fixture and follows one instantiated copy until it is gone.
class MergeAnimation : public BoardTest {
protected:
    // Adds up over every Start in one test, so a test that runs two merges expects 2.
    int finished = 0;

    CellMergeAnimation& Anim(int i, int j) { return At(i, j)->mergeAnimation(); }
    // The tween sits on the cell's own game object; tests set its duration and delay before Start.
    static UITweenRectPosition& Slide(CellMergeAnimation& anim) {
        return anim.gameObject().RequireComponent<UITweenRectPosition>();
    }
    // The active trail object stands for "this cell is moving now".
    static bool Sliding(CellMergeAnimation& anim) { return anim.trail->ActiveSelf(); }
    // `from` flows into `to`.
    static void Link(CellMergeAnimation& from, CellMergeAnimation& to) {
        // Both ends of the link are needed: the source knows its target and the target lists its
        // sources. Both are expected to be cleared once the merge is over.
        from.mergeToCell = &to;
        to.prevCells.push_back(&from);
    }
    // The handler goes in before InitMerge, so no finish can be missed. The event is expected to
    // be empty after a merge, so each handler counts one merge and has to be added again for the
    // next.
    void Start(CellMergeAnimation& centre) {
        centre.OnMergeFinished.Add([this] { ++finished; });
        centre.InitMerge();
    }
};

TEST_F(MergeAnimation, AGroupOfTwoSlidesIntoTheCentreAndReportsOnce) {
    Build("1 1 .");
    CellMergeAnimation& centre = Anim(0, 0);
    CellMergeAnimation& outer = Anim(0, 1);
    Link(outer, centre);
    Start(centre);
    // No frame has run yet, so these states must be set within InitMerge itself.
    EXPECT_TRUE(Sliding(outer));
    EXPECT_FALSE(outer.main->Enabled());
    EXPECT_FALSE(centre.text->Enabled());
    EXPECT_TRUE(outer.FX->ActiveSelf());
    EXPECT_EQ(centre.tailsAwaited(), 1);

    // The extra 0.1 s leaves room for the frame on which the slide ends.
    RunFor(Slide(outer).duration + 0.1f);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(centre.text->Enabled());
    EXPECT_TRUE(centre.OnMergeFinished.Empty());
    EXPECT_EQ(outer.mergeToCell, nullptr);
    EXPECT_TRUE(centre.prevCells.empty());
    EXPECT_FALSE(outer.FX->ActiveSelf());
    EXPECT_LT(
        (outer.gameObject().AnchoredPosition() - centre.gameObject().AnchoredPosition()).Length(),
        1e-3f);
    // A further second shows that the finish isn't reported again.
    RunFor(1);
    EXPECT_EQ(finished, 1);
}

TEST_F(MergeAnimation, ACentreWithThreeNeighboursCompletesOnlyOnTheThirdArrival) {
    Build(R"(. 1 .
             1 1 .
             . 1 .)");
    CellMergeAnimation& centre = Anim(1, 1);
    CellMergeAnimation* incoming[] = {&Anim(0, 1), &Anim(2, 1), &Anim(1, 0)};
    const float durations[] = {0.1f, 0.2f, 0.3f};
    // Staggered durations make the arrivals distinguishable: they fall at about 0.1, 0.2 and 0.3
    // s.
    for (int k = 0; k < 3; ++k) {
        Slide(*incoming[k]).duration = durations[k];
        Link(*incoming[k], centre);
    }
    Start(centre);
    for (CellMergeAnimation* cell : incoming) EXPECT_TRUE(Sliding(*cell)) << "all slide at once";

    // At 0.15 s one of three has arrived, leaving 2; at 0.25 s two have, leaving 1; at 0.35 s the
    // last one lands and the merge finishes.
    RunFor(0.15f);
    EXPECT_EQ(centre.tailsAwaited(), 2);
    RunFor(0.1f);
    EXPECT_EQ(centre.tailsAwaited(), 1);
    EXPECT_EQ(finished, 0);
    RunFor(0.1f);
    EXPECT_EQ(finished, 1);
}

TEST_F(MergeAnimation, AChainFlowsOuterToMiddleToCentreInTheMiddlesOwnColour) {
    // The outer and middle cells hold different values, so their face colours differ and the
    // trail's colour shows which cell it was taken from.
    Build("3 2 1");
    CellMergeAnimation& centre = Anim(0, 0);
    CellMergeAnimation& middle = Anim(0, 1);
    CellMergeAnimation& outer = Anim(0, 2);
    Link(middle, centre);
    Link(outer, middle);
    Start(centre);
    EXPECT_TRUE(Sliding(outer));
    EXPECT_FALSE(Sliding(middle)) << "the middle waits for the outer cell";
    EXPECT_TRUE(middle.main->Enabled());

    // The middle starts on the outer cell's arrival, not at a fixed time, so the test waits for
    // the condition.
    ASSERT_TRUE(RunUntil([&] { return Sliding(middle); }));
    EXPECT_EQ(outer.mergeToCell, nullptr);
    const engine::Color face = middle.main->color();
    EXPECT_EQ(middle.trail->GetComponent<engine::Image>()->color(), face);
    EXPECT_EQ(middle.particles->startColor, face);
    EXPECT_NE(face, outer.main->color());
    EXPECT_EQ(finished, 0);

    ASSERT_TRUE(RunUntil([&] { return finished > 0; }));
    RunFor(0.5f);
    EXPECT_EQ(finished, 1);
}

TEST_F(MergeAnimation, TheGlowGoesAfterAQuarterOfTheSlideWhateverTheDelay) {
    Build("1 1 .");
    CellMergeAnimation& centre = Anim(0, 0);
    CellMergeAnimation& outer = Anim(0, 1);
    Slide(outer).duration = 0.4f;
    // A delay longer than the quarter separates the two readings: counted from the start the glow
    // ends at 0.1 s, counted from the delayed slide it would last until 0.3 s.
    Slide(outer).delay = 0.2f;
    Link(outer, centre);
    Start(centre);
    EXPECT_TRUE(outer.smooth->ActiveSelf());
    Frames(5);  // 0.083 s
    EXPECT_TRUE(outer.smooth->ActiveSelf());
    Frames(2);  // 0.117 s, past 0.4 × 0.25 and before the delayed slide has moved
    EXPECT_FALSE(outer.smooth->ActiveSelf());
    EXPECT_EQ(finished, 0);
}

// One row of the table: the sliding cell's slot, the slot it flows into, and the expected
// direction and z rotation. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct DirectionCase {
    const char* name;
    GameController::Coords own, target;
    MergeDirection direction;
    float degrees;
};

class MergeDirectionTable : public MergeAnimation,
                            public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(MergeDirectionTable, TurnsTheEffectBySixtyDegreesPerDirection) {
    const DirectionCase& c = GetParam();
    // Three values of i and four of j, enough for the largest slot used in the table, {2, 3}.
    Build(R"(. . . .
             . . . .
             . . . .)");
    Place(c.own.i, c.own.j, 1);
    Place(c.target.i, c.target.j, 1);
    CellMergeAnimation& own = Anim(c.own.i, c.own.j);
    Link(own, Anim(c.target.i, c.target.j));
    Start(Anim(c.target.i, c.target.j));
    EXPECT_EQ(own.mergeDirection(), c.direction);
    EXPECT_FLOAT_EQ(own.FX->LocalEulerAngles().z, c.degrees);
}

// With equal i, the parity of the target's j decides between left and right: {1, 2} to {1, 3} is
// TOP_LEFT, but {1, 1} to {1, 2} is TOP_RIGHT.
INSTANTIATE_TEST_SUITE_P(
    Board, MergeDirectionTable,
    ::testing::Values(
        DirectionCase{"SameRowILarger", {1, 2}, {2, 2}, MergeDirection::LEFT, 300},
        DirectionCase{"SameRowISmaller", {2, 2}, {1, 2}, MergeDirection::RIGHT, 120},
        DirectionCase{"NextRowOddTarget", {1, 2}, {1, 3}, MergeDirection::TOP_LEFT, 60},
        DirectionCase{"NextRowEvenTarget", {1, 1}, {1, 2}, MergeDirection::TOP_RIGHT, 0},
        DirectionCase{"NextRowISmaller", {1, 1}, {0, 2}, MergeDirection::TOP_LEFT, 60},
        DirectionCase{"NextRowILarger", {1, 2}, {2, 3}, MergeDirection::TOP_RIGHT, 0},
        DirectionCase{"PreviousRowOddTarget", {1, 2}, {1, 1}, MergeDirection::BOTTOM_LEFT, 180},
        DirectionCase{"PreviousRowEvenTarget", {1, 1}, {1, 0}, MergeDirection::BOTTOM_RIGHT, 240}),
    [](const ::testing::TestParamInfo<DirectionCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(MergeAnimation, AnUndefinedDirectionIsLoggedAndKeepsThePreviousTurn) {
    Build(R"(. . . .
             . . . .
             . . . .)");
    Place(1, 2, 1);
    Place(2, 2, 1);
    Link(Anim(1, 2), Anim(2, 2));
    Start(Anim(2, 2));
    // The first merge must end before the same cell is linked again; it also leaves LEFT behind as
    // the direction to keep.
    RunFor(0.5f);
    ASSERT_EQ(Anim(1, 2).mergeDirection(), MergeDirection::LEFT);

    AllowError("direction is undefined");
    Place(0, 0, 1);
    Link(Anim(1, 2), Anim(0, 0));
    Start(Anim(0, 0));
    // The logged pair is target minus own: 0 - 1 and 0 - 2.
    EXPECT_TRUE(Logged("direction is undefined: (-1; -2)"));
    EXPECT_EQ(Anim(1, 2).mergeDirection(), MergeDirection::LEFT);
    EXPECT_FLOAT_EQ(Anim(1, 2).FX->LocalEulerAngles().z, 300);
    RunFor(0.5f);
    EXPECT_EQ(finished, 2) << "the merge goes on";
}

TEST_F(BoardTest, AnExplosionCopyTremblesBurstsAndRemovesItself) {
    engine::GameObject& copy = world.Instantiate(board->explosion, holder);
    auto& explosion = copy.RequireComponent<CellExplosionAnimation>();
    // The weak reference turns false when the copy is destroyed, so its removal can be tested
    // without touching the dead object.
    engine::WeakRef<engine::GameObject> alive(&copy);
    const float createdAt = world.Time();
    world.Step(kStep);
    EXPECT_FALSE(explosion.particles->gameObject().ActiveSelf());
    EXPECT_TRUE(explosion.trembling->isPlaying());

    ASSERT_TRUE(RunUntil([&] { return explosion.particles->gameObject().ActiveSelf(); }));
    EXPECT_FALSE(explosion.FX->ActiveSelf());
    const float burstAt = world.Time();
    EXPECT_NEAR(burstAt - createdAt, explosion.trembling->duration, 3 * kStep);

    // Read before the wait, because the component is gone once the copy has removed itself. The
    // sum covers the emission time plus the life of a particle emitted at its very end.
    const float afterBurst = explosion.particles->duration + explosion.particles->startLifetime;
    ASSERT_TRUE(RunUntil([&] { return !alive; }));
    EXPECT_NEAR(world.Time() - burstAt, afterBurst, 2 * kStep);
}

}  // namespace
