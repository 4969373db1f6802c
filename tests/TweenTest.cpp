// Tweens: run timing and OnFinished, directions, restarts, snaps, the inactive-object request,
// loops with their delay, ping-pong, what each variant writes, and the group-alpha show/hide.
// Frames are 1/16 s, exact in binary, so every time and curve value below is exact.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "fx/UITweenColor.h"
#include "fx/UITweenGroupAlpha.h"
#include "fx/UITweenPosition.h"
#include "fx/UITweenRectPosition.h"
#include "fx/UITweenRotation.h"
#include "fx/UITweenScale.h"
#include "fx/UITweenSprite.h"

using namespace engine;

namespace {

// Plays tweens on objects in a World that is stepped by hand, and compares the values they write
// with ones worked out from the default curve. The fixture owns the world, one object, a counter
// of finished runs and a log sink that turns any logged error into a failure. AddScale makes the
// scale tween that most timing tests use, and Frames moves time on. A default run lasts one second
// and takes 18 frames: 16 reach the end value, the 17th passes the duration, and the 18th fires
// OnFinished.
constexpr float kFrame = 1.0f / 16;
// The default curve 3s² − 2s³ at s = 1/4.
constexpr float kQuarter = 0.15625f;

using PlayMode = UITweenBase::PlayMode;
using BeginPlay = UITweenBase::BeginPlay;
using OnDisableAction = UITweenBase::OnDisableAction;

// Records the local scale each time its object is enabled, and the group's interactable flag
// each time it is disabled; added before a tween, it runs before the tween's own handling.
struct Witness : Component {
    std::vector<float> scaleAtEnable;
    std::vector<bool> interactableAtDisable;
    void OnEnable() override { scaleAtEnable.push_back(gameObject().LocalScale().x); }
    void OnDisable() override {
        if (auto* group = gameObject().GetComponent<CanvasGroup>())
            interactableAtDisable.push_back(group->interactable());
    }
};

class TweenTest : public ::testing::Test {
protected:
    std::vector<std::string> errors;
    // Installed before the world is created, so errors logged from its construction onwards are
    // caught as well. The sink that was there before is kept for TearDown to put back.
    LogSink previousSink = SetLogSink([this](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) errors.push_back(line);
    });
    World world;
    GameObject& obj = world.CreateObject("tweened");
    // Shared by all tweens made with AddScale, so it counts the ends of runs in the whole test and
    // not those of one tween.
    int finished = 0;

    // A handler that throws, or a frame task refused, is only logged by the scheduler.
    void TearDown() override {
        // The sink points into this fixture, so it must be taken out before the fixture's members
        // are destroyed; the world goes after this and logs to the previous sink.
        SetLogSink(std::move(previousSink));
        // The message is evaluated only when the check fails, so front is not called on an empty
        // list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    float ScaleX() const { return obj.LocalScale().x; }
    // Scales all three axes alike, which lets ScaleX stand for the whole. Without a target the
    // tween goes on the fixture's object. The counting handler is subscribed once, and by default
    // a finished run empties the list, so a later run of the same tween is not counted.
    UITweenScale& AddScale(float from, float to, GameObject* on = nullptr) {
        auto& tween = (on ? *on : obj).AddComponent<UITweenScale>();
        tween.from = {from, from, from};
        tween.to = {to, to, to};
        tween.OnFinished.Add([this] { ++finished; });
        return tween;
    }
};

TEST_F(TweenTest, DefaultRunStartsAtOnceAndFiresOnTheFrameAfterPassingTheDuration) {
    auto& tween = AddScale(0, 2);
    tween.PlayForward();
    // The start value is written inside PlayForward, before any frame has passed.
    EXPECT_FLOAT_EQ(ScaleX(), 0);
    EXPECT_EQ(obj.LocalScale(), Vec3(0, 0, 0));
    Frames(4);
    // Four frames are a quarter second, where the curve gives 3/16 - 2/64 = 0.15625, so the scale
    // is 0.3125.
    EXPECT_FLOAT_EQ(ScaleX(), 2 * kQuarter);
    Frames(12);  // t = 1 exactly: not yet past the duration
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    Frames(1);  // t = 1.0625: the last step
    EXPECT_EQ(finished, 0);
    Frames(1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(tween.OnFinished.Empty());
    EXPECT_TRUE(tween.isPlaying());  // cleared only by Stop
    Frames(20);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(ScaleX(), 2);
}

TEST_F(TweenTest, ReverseRunsFromToBackToFrom) {
    auto& tween = AddScale(1, 2);
    tween.PlayReverse();
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    Frames(4);
    EXPECT_FLOAT_EQ(ScaleX(), 2 - kQuarter);
    Frames(14);
    EXPECT_FLOAT_EQ(ScaleX(), 1);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, SecondPlayRestartsTheRunAndKeepsItsHandlers) {
    auto& tween = AddScale(0, 2);
    tween.PlayForward();
    Frames(8);
    EXPECT_FLOAT_EQ(ScaleX(), 1);
    tween.PlayForward();
    EXPECT_FLOAT_EQ(ScaleX(), 0);
    // Frame 18 since the first play, but only the tenth of the second run. A leftover first run
    // would have raised the counter here.
    Frames(10);  // the first run would have ended here
    EXPECT_EQ(finished, 0);
    EXPECT_LT(ScaleX(), 2);
    Frames(8);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, ResetSnapsWithoutEndingTheRun) {
    auto& tween = AddScale(0, 2);
    tween.PlayForward();
    Frames(8);
    tween.Reset(true);
    EXPECT_FLOAT_EQ(ScaleX(), 0);
    // Frame 9 of the run is s = 0.5625, where the curve is about 0.593 and the scale about 1.19.
    // Had the reset also turned back the time, the scale would be close to 0.
    Frames(1);  // the run goes on where it was
    EXPECT_GT(ScaleX(), 1);
    tween.Reset(false);  // now reverse: the start of the reverse direction is `to`
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    // 8 + 1 + 9 makes the usual 18 frames, so neither reset added to the length of the run.
    Frames(9);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(ScaleX(), 0);  // the run continued in the new direction, ending at from
}

TEST_F(TweenTest, StopShowsTheStartOfTheLastDirectionAndEndsTheRunSilently) {
    auto& tween = AddScale(1, 2);
    tween.PlayReverse();
    Frames(8);
    tween.Stop();
    // The last direction was reverse, whose start is `to`; the half-way value is not kept.
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    EXPECT_FALSE(tween.isPlaying());
    Frames(30);
    EXPECT_EQ(finished, 0);
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    EXPECT_EQ(tween.OnFinished.Count(), 1u);  // neither fired nor emptied
}

TEST_F(TweenTest, PlayOnAnInactiveObjectShowsTheValueActivatesAndRunsFromTheEnable) {
    auto& witness = obj.AddComponent<Witness>();
    auto& tween = AddScale(0.5f, 2);
    obj.SetActive(false);
    // Drops what was recorded when the witness joined an active object, so that the list holds
    // only the enable caused by the play below.
    witness.scaleAtEnable.clear();

    // The whole change happens inside this call: the end value is written, the object is
    // activated, and its enable starts the run that was asked for. No frame is needed before the
    // run's first value shows.
    tween.PlayReverse();
    EXPECT_TRUE(obj.ActiveSelf());
    // Value 1 of the reverse direction (from) was applied before the object came on.
    EXPECT_EQ(witness.scaleAtEnable, std::vector<float>{0.5f});
    EXPECT_FLOAT_EQ(ScaleX(), 2);  // the replayed request: a reverse run from `to`
    Frames(18);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(ScaleX(), 0.5f);
}

TEST_F(TweenTest, PlayOnEnableForwardReplacesARequestedReversePlay) {
    auto& tween = AddScale(0.5f, 2);
    // Set once the tween is already on an active object, so it first acts at the next enable,
    // which is the one PlayReverse brings about.
    tween.beginPlay = BeginPlay::ON_ENABLE_FORWARD;
    obj.SetActive(false);
    tween.PlayReverse();
    EXPECT_FLOAT_EQ(ScaleX(), 0.5f);
    Frames(4);
    // 0.5 + 1.5 * 0.15625 = 0.734375; a reverse run would stand at 1.765625 by now.
    EXPECT_FLOAT_EQ(ScaleX(), 0.5f + 1.5f * kQuarter);  // rising: forward
}

TEST_F(TweenTest, RequestUnderAnInactiveParentWaitsForTheRealEnable) {
    auto& parent = world.CreateObject("parent");
    auto& child = world.CreateObject("child", &parent);
    auto& tween = AddScale(0, 2, &child);
    parent.SetActive(false);
    tween.PlayForward();
    EXPECT_TRUE(child.ActiveSelf());
    // The child is active in itself but not in the hierarchy, so the request is only remembered
    // and no frame task is started.
    EXPECT_EQ(world.RunningTaskCount(), 0u);
    Frames(30);
    EXPECT_EQ(finished, 0);
    // This is the enable the request waited for; the 18 frames are counted from here and not from
    // the call to PlayForward.
    parent.SetActive(true);
    Frames(18);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(child.LocalScale().x, 2);
}

TEST_F(TweenTest, LoopWaitsTheDelayBeforeEveryCycleAndNeverFinishes) {
    auto& tween = AddScale(2, 3);
    tween.playMode = PlayMode::LOOP;
    tween.delay = 0.5f;
    tween.PlayForward();
    Frames(7);
    EXPECT_FLOAT_EQ(ScaleX(), 1);  // untouched during the delay
    Frames(1);                     // 0.5 s
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    Frames(16);
    EXPECT_FLOAT_EQ(ScaleX(), 3);
    // A period is 26 frames, 8 of delay and 18 of run. The first cycle began at frame 8, so the
    // next shows its start at frame 34; this stops at frame 33.
    Frames(2 + 7);  // the cycle ended and the next one is in its delay
    EXPECT_FLOAT_EQ(ScaleX(), 3);
    Frames(1);
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    Frames(100);
    EXPECT_EQ(finished, 0);
}

TEST_F(TweenTest, PingPongTurnsTheDirectionEveryCycle) {
    auto& tween = AddScale(1, 2);
    tween.playMode = PlayMode::PING_PONG;
    tween.PlayForward();
    Frames(4);
    EXPECT_FLOAT_EQ(ScaleX(), 1 + kQuarter);
    // 4 + 14 = 18: the next cycle begins in the same frame in which a single run would have fired
    // its handlers.
    Frames(14);  // the reverse cycle starts at `to`
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    Frames(4);
    EXPECT_FLOAT_EQ(ScaleX(), 2 - kQuarter);
    // Frame 40 is four frames into the third cycle, which runs forward again.
    Frames(18);
    EXPECT_FLOAT_EQ(ScaleX(), 1 + kQuarter);
    EXPECT_EQ(finished, 0);
}

TEST_F(TweenTest, OvershootingCurveMovesTheRectPastToWhileScaleStopsThere) {
    AnimationCurve overshoot({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}});
    auto& rect = obj.AddComponent<UITweenRectPosition>();
    rect.local = false;
    rect.to = {100, -50, 7};
    rect.curve = overshoot;
    auto& scale = AddScale(1, 2);
    scale.curve = overshoot;
    rect.PlayForward();
    scale.PlayForward();
    // At s = 0.5 the curve stands at its 1.2 key, so the rect reaches 100 * 1.2 = 120 and -50 *
    // 1.2 = -60. The scale would be 2.2 if it followed, but it is held at `to`.
    Frames(8);
    EXPECT_FLOAT_EQ(obj.AnchoredPosition().x, 120);
    EXPECT_FLOAT_EQ(obj.AnchoredPosition().y, -60);
    EXPECT_FLOAT_EQ(obj.LocalPosition().z, 0);  // z is not the rect's
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    Frames(8);
    EXPECT_EQ(obj.AnchoredPosition(), Vec2(100, -50));
}

TEST_F(TweenTest, EachVariantWritesItsOwnTransformValue) {
    // Moved, scaled and turned, so that world, local and anchored values differ; under a plain
    // parent a tween writing in the wrong space would still pass.
    auto& parent = world.CreateObject("parent");
    parent.SetLocalPosition({50, 10, 0});
    parent.SetLocalScale({2, 2, 1});
    parent.SetLocalEulerAngles({0, 0, 30});
    auto& worldPos = world.CreateObject("world", &parent);
    auto& relative = world.CreateObject("relative", &parent);
    auto& rect = world.CreateObject("rect", &parent);
    auto& turn = world.CreateObject("turn", &parent);
    relative.SetPosition({-20, 5, 0});
    rect.SetAnchoredPosition({10, 20});

    auto& a = worldPos.AddComponent<UITweenPosition>();
    // With local off, `to` is a point in the world, and the parent's transform must not show in
    // the result.
    a.local = false;
    a.to = {100, 0, 0};
    // With local left on, `to` is an offset from the starting point: -20 + 100 = 80 in x, while y
    // stays 5.
    auto& b = relative.AddComponent<UITweenPosition>();
    b.to = {100, 0, 0};
    auto& c = rect.AddComponent<UITweenRectPosition>();
    c.to = {100, 0, 0};
    auto& d = turn.AddComponent<UITweenRotation>();
    d.to = {0, 0, 400};  // no wrapping at 360
    for (UITweenBase* t : std::vector<UITweenBase*>{&a, &b, &c, &d}) t->PlayForward();
    Frames(18);

    EXPECT_NEAR(worldPos.Position().x, 100, 1e-3);
    EXPECT_NEAR(worldPos.Position().y, 0, 1e-3);
    EXPECT_NEAR(relative.Position().x, 80, 1e-3);  // from where it stood when the run began
    EXPECT_NEAR(relative.Position().y, 5, 1e-3);
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(110, 20));  // in the parent's space
    // The tween writes the world angle; under a parent turned by 30 that leaves 370 as the local
    // one.
    EXPECT_FLOAT_EQ(turn.EulerAngles().z, 400);
    EXPECT_FLOAT_EQ(turn.LocalEulerAngles().z, 370);
}

TEST_F(TweenTest, GroupAlphaShowThenHideRunsBothHandlersAtTheEndOfTheHide) {
    auto& group = obj.AddComponent<CanvasGroup>();
    auto& witness = obj.AddComponent<Witness>();
    auto& tween = obj.AddComponent<UITweenGroupAlpha>();
    tween.PlayForward();
    EXPECT_FLOAT_EQ(group.alpha(), 0);
    EXPECT_FALSE(group.interactable());
    Frames(8);
    EXPECT_FLOAT_EQ(group.alpha(), 0.5f);

    // The show is cut off half-way, so its end handler is still subscribed when the hide adds its
    // own. Both then wait for the end of this run.
    tween.PlayReverse();
    EXPECT_FLOAT_EQ(group.alpha(), 1);
    // Frame 17 writes the last alpha but runs no handlers, which is why the object is still active
    // here.
    Frames(17);
    EXPECT_TRUE(obj.ActiveSelf());
    EXPECT_FLOAT_EQ(group.alpha(), 0);
    EXPECT_FALSE(group.interactable());
    Frames(1);
    EXPECT_FALSE(obj.ActiveSelf());
    // The show's handler came first: the group was interactable when the hide switched off.
    EXPECT_EQ(witness.interactableAtDisable, std::vector<bool>{true});
    EXPECT_TRUE(tween.OnFinished.Empty());
}

TEST_F(TweenTest, GroupAlphaWithoutCanvasGroupSwitchesItselfOff) {
    auto& tween = obj.AddComponent<UITweenGroupAlpha>();
    // The missing group is noticed as soon as the component is added, so the later play finds it
    // disabled and starts nothing.
    EXPECT_FALSE(tween.Enabled());
    tween.PlayForward();
    EXPECT_EQ(world.RunningTaskCount(), 0u);
    EXPECT_TRUE(obj.ActiveSelf());
    EXPECT_FALSE(tween.interactable());
}

TEST_F(TweenTest, ColorTintsTheGraphicsThatWereActiveAtTheEnable) {
    auto& image = obj.AddComponent<Image>();
    auto& label = world.CreateObject("label", &obj).AddComponent<Text>();
    auto& hidden = world.CreateObject("hidden", &obj);
    auto& hiddenImage = hidden.AddComponent<Image>();
    // Has to come before the tween is added: the graphics are gathered at its enable, and this
    // image would otherwise be tinted with the rest.
    hidden.SetActive(false);
    auto& tween = obj.AddComponent<UITweenColor>();
    tween.to = Color(1, 0, 0, 0);
    tween.PlayForward();
    Frames(8);
    EXPECT_FLOAT_EQ(image.color().g, 0.5f);
    Frames(10);
    EXPECT_EQ(image.color(), Color(1, 0, 0, 0));
    EXPECT_EQ(label.color(), Color(1, 0, 0, 0));
    EXPECT_EQ(hiddenImage.color(), Color(1, 1, 1, 1));
}

// Sets the progress directly, to probe the index thresholds exactly.
struct SpriteProbe : UITweenSprite {
    void Show(float value, bool forward) {
        _value = value;
        _playForward = forward;
        ApplyValue();
    }
};

TEST_F(TweenTest, SpriteIndexFollowsTheProgressInBothDirections) {
    auto& image = obj.AddComponent<Image>();
    auto& tween = obj.AddComponent<SpriteProbe>();  // takes the image on its enable
    for (int i = 0; i < 4; ++i) {
        auto s = std::make_shared<Sprite>();
        s->name = std::to_string(i);
        tween.sprites.push_back(s);
    }
    struct Case {
        float progress;
        const char* shown;
    };
    // With four sprites the picture changes at 1/3, 2/3 and 1. The values 0.333 and 0.999 lie just
    // below a change and still show the earlier sprite. Direction has no say: the same progress
    // gives the same sprite both ways.
    const Case cases[] = {{0, "0"},        {0.333f, "0"}, {1.0f / 3, "1"}, {0.5f, "1"},
                          {2.0f / 3, "2"}, {0.999f, "2"}, {1, "3"}};
    for (bool forward : {true, false})
        for (const Case& c : cases) {
            tween.Show(c.progress, forward);
            ASSERT_TRUE(image.sprite());
            EXPECT_EQ(image.sprite()->name, c.shown)
                << c.progress << (forward ? " forward" : " reverse");
        }

    tween.sprites[3] = nullptr;  // an empty frame hides the image while it is shown
    tween.Show(1, true);
    EXPECT_FALSE(image.Enabled());
    tween.Show(0, true);
    EXPECT_TRUE(image.Enabled());
    // Progress beyond 1, as an overshooting curve could give, is refused and not shown as the last
    // sprite.
    EXPECT_THROW(tween.Show(1.2f, true), std::out_of_range);
}

// One row for each way a run can be cut short. The run goes from 0 to 2 and is cut at s = 0.5,
// where the curve is 0.5, so an untouched scale stands at 1.
struct DisableCase {
    const char* name;
    PlayMode mode;
    OnDisableAction action;
    float shown;  // scale after the object was switched off halfway
};

class TweenDisableTest : public TweenTest, public ::testing::WithParamInterface<DisableCase> {};

TEST_P(TweenDisableTest, DeactivationEndsTheRunAndAppliesTheDisableAction) {
    auto& tween = AddScale(0, 2);
    tween.playMode = GetParam().mode;
    tween.onDisableAction = GetParam().action;
    tween.PlayForward();
    Frames(8);
    obj.SetActive(false);
    EXPECT_FLOAT_EQ(ScaleX(), GetParam().shown);
    obj.SetActive(true);
    // More than two full runs long, so a run that resumed or restarted on the enable would show in
    // the scale or in the counter.
    Frames(40);
    EXPECT_EQ(finished, 0);
    EXPECT_FLOAT_EQ(ScaleX(), GetParam().shown);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Actions, TweenDisableTest,
    ::testing::Values(DisableCase{"OnceNone", PlayMode::ONCE, OnDisableAction::NONE, 1},
                      DisableCase{"OnceToBeginning", PlayMode::ONCE,
                                  OnDisableAction::RESET_TO_BEGINNING, 0},
                      DisableCase{"OnceToEnd", PlayMode::ONCE, OnDisableAction::RESET_TO_END, 2},
                      // No frame task can run there: a loop snaps too.
                      DisableCase{"LoopToEnd", PlayMode::LOOP, OnDisableAction::RESET_TO_END, 2}),
    [](const ::testing::TestParamInfo<DisableCase>& info) { return info.param.name; });

TEST_F(TweenTest, SwitchingOffOnlyTheComponentLeavesTheRunRunning) {
    auto& tween = AddScale(0, 2);
    tween.PlayForward();
    Frames(8);
    // Unlike switching off the object, this leaves the frame task alive: 8 + 10 frames complete
    // the run, handlers included.
    tween.SetEnabled(false);
    Frames(10);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(ScaleX(), 2);
}

TEST_F(TweenTest, DelayBelowEightSmallestFloatsCountsAsNone) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        float delay;
        bool startsAtOnce;
    };
    // The size of the delay counts and not its sign, so -7 steps is no delay either. From 8 steps
    // upward the delay is real, however short.
    for (Case c : {Case{0, true}, Case{7 * tiny, true}, Case{-7 * tiny, true},
                   Case{8 * tiny, false}, Case{1e-6f, false}}) {
        auto& holder = world.CreateObject("holder");
        auto& tween = AddScale(0, 2, &holder);
        tween.delay = c.delay;
        tween.PlayForward();
        // A new object has scale 1, so a 0 here means that the start value was written inside
        // PlayForward.
        EXPECT_EQ(holder.LocalScale().x == 0, c.startsAtOnce) << c.delay;
        Frames(1);
        // Without a delay one frame is s = 1/16, where the curve is 3/256 - 2/4096 =
        // 0.01123046875. With one, this frame only ends the delay and shows the start value.
        EXPECT_FLOAT_EQ(holder.LocalScale().x, c.startsAtOnce ? 2 * 0.01123046875f : 0) << c.delay;
    }
}

TEST_F(TweenTest, HandlerMayPlayTheSameTweenAgain) {
    auto& tween = AddScale(1, 2);
    // The counter has to stay subscribed to see the second end as well.
    tween.autoClearCallbacks = false;
    tween.OnFinished.Add([&] {
        // AddScale's counter was added first and has already run, so this holds at the first end
        // only; at the second it is 2 and the tween is left to rest.
        if (finished == 1) tween.PlayReverse();
    });
    tween.PlayForward();
    Frames(18);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    Frames(18);
    EXPECT_EQ(finished, 2);
    EXPECT_FLOAT_EQ(ScaleX(), 1);
}

// The board's pattern: a member handler that takes itself off when it runs.
struct Cell : Component {
    UITweenScale* tween = nullptr;
    int stops = 0;
    // Changes the handler list while that list is being run, which OnFinished has to bear. Remove
    // finds the entry by the same object and method that were given to Add.
    void OnStopAnim() {
        ++stops;
        tween->OnFinished.Remove(this, &Cell::OnStopAnim);
    }
};

TEST_F(TweenTest, HandlerThatRemovesItselfRunsOncePerSubscription) {
    auto& tween = obj.AddComponent<UITweenScale>();
    auto& cell = obj.AddComponent<Cell>();
    cell.tween = &tween;
    // With automatic clearing off, the list can become empty only through the handler's own
    // Remove.
    tween.autoClearCallbacks = false;
    tween.OnFinished.Add(&cell, &Cell::OnStopAnim);
    tween.PlayForward(false);
    Frames(18);
    tween.PlayReverse(false);
    Frames(18);
    EXPECT_EQ(cell.stops, 1);
    EXPECT_TRUE(tween.OnFinished.Empty());
}

TEST_F(TweenTest, HandlerThatDestroysTheObjectEndsTheRunSafely) {
    auto& tween = AddScale(0, 2);
    // The object and its tween are gone once this has run, so the rest of the test uses only the
    // world and the counter and touches neither reference.
    tween.OnFinished.Add([this] { world.DestroyImmediate(obj); });
    tween.PlayForward();
    Frames(18);
    EXPECT_EQ(world.RootCount(), 0u);
    EXPECT_EQ(finished, 1);
    // Further frames must find no task left working on the destroyed tween; an error logged here
    // would fail TearDown.
    Frames(2);
}

TEST_F(TweenTest, ZeroDurationShowsTheEndAtOnce) {
    auto& tween = AddScale(0, 2);
    tween.duration = 0;
    // Progress cannot be time divided by duration here, so the end value is written straight away.
    // The first frame is already past the duration and counts as the last step, and the second
    // fires the handlers.
    tween.PlayForward();
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    Frames(1);
    EXPECT_EQ(finished, 0);
    Frames(1);
    EXPECT_EQ(finished, 1);
}

}  // namespace
