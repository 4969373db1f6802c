// Tap routing: the topmost element takes the tap, canvas groups pass taps through or make
// buttons unresponsive, and the canvas keeps its shape on any window.
#include <gtest/gtest.h>

#include "engine/Random.h"
#include "engine/Ui.h"
#include "engine/World.h"

#include <vector>

using namespace engine;

namespace {

// Sends taps, presses and releases through a World and counts the clicks that come out at the
// buttons. A test builds its scene with MakeButton or by hand; later objects lie on top of earlier
// ones. TapCanvas then turns a canvas point into a pixel, queues it and runs one frame, so the
// counters can be read as soon as it returns. The canvas origin is the middle of the window with y
// upwards. One test changes a random scene again and again and compares HitTest with a plain
// recursive walk, WalkHits.
class InputTest : public ::testing::Test {
protected:
    NullPlatform platform;  // 720 x 1280: one pixel per canvas unit
    // Holds the address of `platform`, which is declared above it so that it is built first and
    // destroyed last. Tests may change the window size through `platform` afterwards.
    World world{&platform};

    // The Image gives the object something for a tap to hit, and the Button turns the hit into a
    // click. `clicks` is captured by reference, so the counter must live as long as the button can
    // still be clicked.
    Button& MakeButton(const std::string& name, Vec2 at, Vec2 size, GameObject* parent,
                       int& clicks) {
        auto& o = world.CreateObject(name, parent);
        o.SetAnchoredPosition(at);
        o.SetSize(size);
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        b.onClick.Add([&clicks] { ++clicks; });
        return b;
    }
    // Queuing alone calls no listener; the Step that follows handles the input. Without it the
    // counters would still hold their old values when the test reads them.
    void TapCanvas(Vec2 canvasPoint) {
        world.QueueTap(world.CanvasToScreen(canvasPoint));
        world.Step(1.0f / 60);
    }
};

// "under" covers x from -100 to 100 and "over" covers x from 0 to 100, y from -50 to 50. The point
// (60, 10) lies in both and goes to the later one; (-80, 0) lies in "under" alone.
TEST_F(InputTest, TheTopmostElementTakesTheTap) {
    int under = 0, over = 0;
    MakeButton("under", {0, 0}, {200, 200}, nullptr, under);
    MakeButton("over", {50, 0}, {100, 100}, nullptr, over);
    TapCanvas({60, 10});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    TapCanvas({-80, 0});
    EXPECT_EQ(under, 1);
}

// The blocker comes after the button and fills the whole 720 x 1280 canvas. The second half
// repeats the same tap with the blocker inactive, which shows that the blocker alone kept the
// click away.
TEST_F(InputTest, AnImageWithoutButtonOnTopSwallowsTheTap) {
    int clicks = 0;
    MakeButton("button", {0, 0}, {100, 100}, nullptr, clicks);
    auto& blocker = world.CreateObject("lockImage");
    blocker.SetSize({720, 1280});
    blocker.AddComponent<Image>();
    TapCanvas({0, 0});
    EXPECT_EQ(clicks, 0);
    blocker.SetActive(false);
    TapCanvas({0, 0});
    EXPECT_EQ(clicks, 1);
}

// "hint" lies over "board" at the tapped point and would win. With blocksRaycasts off on its
// parent's group it drops out of the hit test, so the tap falls to "board" instead of being lost.
TEST_F(InputTest, AGroupThatDoesNotBlockTapsLetsThemThrough) {
    int board = 0, overlay = 0;
    MakeButton("board", {0, 0}, {300, 300}, nullptr, board);
    auto& layer = world.CreateObject("hud");
    auto& group = layer.AddComponent<CanvasGroup>();
    MakeButton("hint", {0, 0}, {100, 100}, &layer, overlay);
    group.SetBlocksRaycasts(false);
    TapCanvas({0, 0});
    EXPECT_EQ(board, 1);
    EXPECT_EQ(overlay, 0);
}

// Being non-interactable differs from not blocking taps: "undo" is still the hit, so "board"
// beneath gets nothing, but its click is withheld. The nested group has settings of its own and
// must not shield the button from the outer one. Switching the outer group back on makes the same
// tap count.
TEST_F(InputTest, AButtonInsideANonInteractableGroupDoesNotRespondNorPassTheTapOn) {
    int board = 0, inner = 0;
    MakeButton("board", {0, 0}, {300, 300}, nullptr, board);
    auto& layer = world.CreateObject("inGameButtons");
    auto& outer = layer.AddComponent<CanvasGroup>();
    auto& nested = world.CreateObject("nested", &layer);
    nested.AddComponent<CanvasGroup>();
    MakeButton("undo", {0, 0}, {100, 100}, &nested, inner);
    outer.SetInteractable(false);
    TapCanvas({0, 0});
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(board, 0);
    outer.SetInteractable(true);
    TapCanvas({0, 0});
    EXPECT_EQ(inner, 1);
}

// The label covers its parent exactly and is drawn after it, so the label's Image is what the tap
// hits. The click then has to be looked for up the hierarchy, where the Button sits.
TEST_F(InputTest, ATapOnAChildWithoutButtonReachesTheButtonAbove) {
    int clicks = 0;
    auto& b = MakeButton("Mode_Hexagon", {0, 0}, {200, 80}, nullptr, clicks);
    auto& label = world.CreateObject("label", &b.gameObject());
    label.SetSize({200, 80});
    label.AddComponent<Image>();
    TapCanvas({10, 10});
    EXPECT_EQ(clicks, 1);
}

// The rect reaches 20 units sideways and 23 up from its centre, so (19, 22) is inside the rect and
// only the hexagon shape rejects it. The second tap at (15, 0) shows that the tile still responds
// within the hexagon.
TEST_F(InputTest, HexagonHitShapeIgnoresTheRectCorners) {
    int clicks = 0;
    auto& b = MakeButton("tile", {0, 0}, {40, 46}, nullptr, clicks);
    b.gameObject().GetComponent<Image>()->SetHitShape(Image::HitShape::Hexagon);
    TapCanvas({19, 22});  // the rect's corner, outside the hexagon
    EXPECT_EQ(clicks, 0);
    TapCanvas({15, 0});
    EXPECT_EQ(clicks, 1);
}

// The local position (50, 0) is doubled to (100, 0) and then turned by 90 degrees to (0, 100). The
// first tap goes where the cell would be if the rotation were ignored, so it must miss.
TEST_F(InputTest, HitTestingFollowsRotationAndScaleOfParents) {
    int clicks = 0;
    auto& holder = world.CreateObject("holder");
    holder.SetLocalEulerAngles({0, 0, 90});
    holder.SetLocalScale({2, 2, 1});
    MakeButton("cell", {50, 0}, {20, 20}, &holder, clicks);  // lands at (0, 100) on the canvas
    TapCanvas({100, 0});
    EXPECT_EQ(clicks, 0);
    TapCanvas({0, 100});
    EXPECT_EQ(clicks, 1);
}

// The throwing listener stands between two that count. Both counters reach 1 only if the exception
// is caught around the single listener, and TapCanvas returns normally as well.
TEST_F(InputTest, AThrowingClickListenerDoesNotStopTheNextOne) {
    int clicks = 0;
    auto& b = MakeButton("b", {0, 0}, {100, 100}, nullptr, clicks);
    b.onClick.Add([] { throw std::runtime_error("listener"); });
    int after = 0;
    b.onClick.Add([&] { ++after; });
    TapCanvas({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(after, 1);
}

// A button once fired as the finger went down: a press that slid off it still fired, as no
// phone's button does.
TEST_F(InputTest, AButtonFiresOnReleaseInsideItAndAPressThatSlidesOffDoesNothing) {
    // One input event. Steps with `nextFrame` false pile up in the queue, so a press and its
    // release can fall into the same frame.
    struct Step {
        bool press;
        Vec2 at;
        bool nextFrame;  // the frame runs before the next step
    };
    struct Case {
        const char* name;
        // True for buttons that answer to the press itself, as the cells in the table do; false
        // for those that wait for the release.
        bool fireOnPress;
        std::vector<Step> steps;
        int clicks;         // in the end
        int clicksAtPress;  // after the frame of the press
    };
    // The button is 200 x 200 around the origin, so it ends at 100 on each side. `alsoInside` is
    // another point within it: a finger may move between press and release as long as it is lifted
    // inside.
    const Vec2 inside{0, 0}, alsoInside{40, -30}, outside{300, 300};
    // For "two taps" all four events share one frame, so both clicks are already there after the
    // first frame. "Held over frames" has 0 clicks after the press frame and 1 after the release
    // frame. A cell that fires on press keeps its 1 click when the finger slides off and gets no
    // second one from a release inside.
    const std::vector<Case> cases = {
        {"tap", false, {{true, inside, false}, {false, inside, true}}, 1, 1},
        {"held over frames, lifted inside",
         false,
         {{true, inside, true}, {false, alsoInside, true}},
         1,
         0},
        {"slid off", false, {{true, inside, true}, {false, outside, true}}, 0, 0},
        {"slid on from outside", false, {{true, outside, true}, {false, inside, true}}, 0, 0},
        {"pressed and never lifted", false, {{true, inside, true}}, 0, 0},
        {"two taps",
         false,
         {{true, inside, false},
          {false, inside, false},
          {true, inside, false},
          {false, inside, true}},
         2,
         2},
        {"a cell on press, slid off", true, {{true, inside, true}, {false, outside, true}}, 1, 1},
        {"a cell tapped", true, {{true, inside, false}, {false, inside, true}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own per case, because "pressed and never lifted" leaves a press open that
        // would otherwise leak into the next case.
        World fresh{&platform};
        int clicks = 0;
        GameObject& o = fresh.CreateObject("button");
        o.SetSize({200, 200});
        o.AddComponent<Image>();
        auto& button = o.AddComponent<Button>();
        button.fireOnPress = c.fireOnPress;
        button.onClick.Add([&clicks] { ++clicks; });
        // -1 means that no frame has run yet. The first frame replaces it with the click count,
        // which is 0 or more, so later frames leave it alone.
        int atPress = -1;
        for (const Step& step : c.steps) {
            const Vec2 pixel = fresh.CanvasToScreen(step.at);
            if (step.press)
                fresh.QueuePress(pixel);
            else
                fresh.QueueRelease(pixel);
            // Skipping the frame here leaves the event in the queue, to be handled together with
            // the next one.
            if (!step.nextFrame) continue;
            fresh.Step(1.0f / 60);
            if (atPress < 0) atPress = clicks;
        }
        EXPECT_EQ(atPress, c.clicksAtPress);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// Three releases that must not click, in one world and on one button. The steps build on each
// other: each part first undoes what blocked the button in the part before, so that only its own
// reason can hold the click back.
TEST_F(InputTest, AButtonThatGoesOrIsCoveredBeforeTheReleaseDoesNotFire) {
    int clicks = 0;
    Button& button = MakeButton("button", {0, 0}, {200, 200}, nullptr, clicks);
    world.QueuePress(world.CanvasToScreen({0, 0}));
    world.Step(1.0f / 60);
    // Created after the button and as large as the canvas, so the release lands on the cover
    // although the press landed on the button.
    auto& cover = world.CreateObject("popup");
    cover.SetSize({720, 1280});
    cover.AddComponent<Image>();
    world.QueueRelease(world.CanvasToScreen({0, 0}));
    world.Step(1.0f / 60);
    EXPECT_EQ(clicks, 0) << "covered by a popup between press and release";

    // The press of the first part is used up by its release, so the second part needs a new one.
    cover.SetActive(false);
    world.QueuePress(world.CanvasToScreen({0, 0}));
    world.Step(1.0f / 60);
    button.gameObject().SetActive(false);
    world.QueueRelease(world.CanvasToScreen({0, 0}));
    world.Step(1.0f / 60);
    // Active again, so that in the last part nothing but the missing press can explain why no
    // click comes.
    button.gameObject().SetActive(true);
    EXPECT_EQ(clicks, 0) << "hidden between press and release";

    world.QueueRelease(world.CanvasToScreen({0, 0}));
    world.Step(1.0f / 60);
    EXPECT_EQ(clicks, 0) << "a release with no press";
}

namespace {

// The topmost live tap target under the point by a walk over every object, last hit winning:
// what the world's hit test must find however it prunes and wherever it stops.
void WalkHits(const GameObject& o, Vec2 point, bool blocks, Graphic*& hit) {
    // An inactive object takes its whole subtree out, so the children need no look either.
    if (!o.ActiveInHierarchy()) return;
    // A disabled group has no say. `blocks` can only go from true to false on the way down, so a
    // child's group cannot undo an ancestor's. It is passed by value and thus leaves siblings
    // untouched.
    if (auto* group = o.GetComponent<CanvasGroup>(); group && group->Enabled())
        blocks = blocks && group->blocksRaycasts();
    // Raycast works in the object's own space, so the canvas point goes through the inverse of the
    // world matrix, which takes in the rotation and scale of all parents.
    const Vec2 local = o.WorldMatrix().Inverse().Apply(point);
    // No early exit: a later component of the same object lies above an earlier one and overwrites
    // `hit`.
    for (std::size_t i = 0; i < o.ComponentCount(); ++i)
        if (auto* g = dynamic_cast<Graphic*>(&o.ComponentAt(i));
            g && blocks && g->IsActiveAndEnabled() && g->raycastTarget() && g->Raycast(local))
            hit = g;
    // Children come after the parent's own components and in sibling order, and `hit` is shared
    // through the whole recursion, so the last writer is the topmost target.
    for (std::size_t i = 0; i < o.ChildCount(); ++i) WalkHits(o.Child(i), point, blocks, hit);
}

}  // namespace

// Starts with 60 objects, then runs 40 rounds of 6 changes and 50 points, comparing 2000 hits in
// all. Changing the scene between the queries matters: whatever the hit test remembers about it
// must follow each kind of change below.
TEST_F(InputTest, TheHitTestFindsWhatAWalkOverEveryObjectFinds) {
    constexpr std::uint64_t kSeed = 77;
    Random rng(kSeed);
    // The upper bound is excluded: pick(4) gives 0 to 3, which is why a container's size can be
    // passed to get a valid index.
    auto pick = [&](int n) { return rng.Range(0, n); };
    std::vector<GameObject*> objects;
    auto any = [&]() -> GameObject& {
        return *objects[static_cast<std::size_t>(pick(static_cast<int>(objects.size())))];
    };
    auto addObject = [&] {
        // The empty check must come first, since any() needs at least one object to pick from.
        // Otherwise one object in four becomes a root.
        GameObject* parent = objects.empty() || pick(4) == 0 ? nullptr : &any();
        auto& o = world.CreateObject("o", parent);
        o.SetAnchoredPosition({rng.Range(-250.0f, 250.0f), rng.Range(-400.0f, 400.0f)});
        o.SetSize({rng.Range(20.0f, 300.0f), rng.Range(20.0f, 300.0f)});
        const float turns[] = {0, 0, 30, -90};
        o.SetLocalEulerAngles({0, 0, turns[pick(4)]});
        const float scales[] = {1, 1, 0.5f, 2};
        o.SetLocalScale({scales[pick(4)], scales[pick(4)], 1});
        switch (pick(5)) {
            case 0:
                o.AddComponent<Text>();
                break;
            case 1:
                o.AddComponent<CanvasGroup>().SetBlocksRaycasts(pick(2) == 0);
                o.AddComponent<Image>();
                break;
            case 2:
                break;  // holds nothing to tap itself
            default: {
                auto& image = o.AddComponent<Image>();
                image.SetHitShape(static_cast<Image::HitShape>(pick(3)));
                // A second Image that takes no taps on the same object. The hit test has to pass
                // over it and still find the first one.
                if (pick(2) == 0) o.AddComponent<Image>().SetRaycastTarget(false);
                break;
            }
        }
        objects.push_back(&o);
    };
    for (int i = 0; i < 60; ++i) addObject();
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 6; ++k) {
            GameObject& o = any();
            // Some objects were built without components, and the changes below need one to act
            // on, so such an object gets an Image here.
            Component& c = o.ComponentCount() ? o.ComponentAt(0) : o.AddComponent<Image>();
            switch (pick(7)) {
                case 0:
                    o.SetActive(!o.ActiveSelf());
                    break;
                case 1:
                    c.SetEnabled(!c.Enabled());
                    break;
                case 2:
                    // The first component may be a CanvasGroup, for which the cast gives null and
                    // the change is skipped. The next case does the same the other way round.
                    if (auto* g = dynamic_cast<Graphic*>(&c)) g->SetRaycastTarget(!g->raycastTarget());
                    break;
                case 3:
                    if (auto* group = dynamic_cast<CanvasGroup*>(&c))
                        group->SetBlocksRaycasts(!group->blocksRaycasts());
                    break;
                case 4: {
                    GameObject* parent = pick(5) == 0 ? nullptr : &any();
                    // An object cannot go under itself or its own descendant; SetParent throws on
                    // such a cycle and would end the test.
                    if (parent != &o && !(parent && parent->IsDescendantOf(o)))
                        o.SetParent(parent, pick(2) == 0);
                    break;
                }
                case 5:
                    o.SetSiblingIndex(static_cast<std::size_t>(pick(5)));
                    break;
                default:
                    addObject();
                    break;
            }
        }
        for (int p = 0; p < 50; ++p) {
            // The fixture's window is 720 x 1280, so the points are spread over the whole canvas.
            const Vec2 pixel{rng.Range(0.0f, 720.0f), rng.Range(0.0f, 1280.0f)};
            Graphic* expected = nullptr;
            // Roots are walked in order with one shared `expected`, so a later root covers an
            // earlier one. It stays null when nothing is hit, and HitTest must then return null
            // too.
            for (std::size_t r = 0; r < world.RootCount(); ++r)
                WalkHits(world.Root(r), world.ScreenToCanvas(pixel), true, expected);
            // An assertion rather than an expectation, so the run stops at the first difference.
            // The round and the seed are enough to reach the same scene again.
            ASSERT_EQ(world.HitTest(pixel), expected)
                << "round " << round << " at " << pixel.x << "," << pixel.y << ", seed " << kSeed;
        }
    }
}

// The canvas is 720 x 1280 and must fit whole: 1920 / 720 is about 2.67 and 1080 / 1280 is
// 0.84375, so the smaller one, the height's, is used. The canvas is then 607.5 pixels wide and
// centred, which puts its left edge at 960 - 303.75 = 656.25. Screen y grows downwards, so the
// canvas top at 640 maps to 0.
TEST_F(InputTest, TheCanvasKeepsItsShapeInAWideWindow) {
    platform.width = 1920;
    platform.height = 1080;
    EXPECT_FLOAT_EQ(world.CanvasScale(), 1080.0f / 1280.0f);
    Vec2 topLeft = world.CanvasToScreen({-360, 640});
    EXPECT_NEAR(topLeft.x, 960 - 360 * 1080.0f / 1280.0f, 1e-3);
    EXPECT_NEAR(topLeft.y, 0, 1e-3);
    Vec2 back = world.ScreenToCanvas(topLeft);
    EXPECT_NEAR(back.x, -360, 1e-3);
    EXPECT_NEAR(back.y, 640, 1e-3);
}

// The first Step turns the queued key into a pressed state that lasts until the next Step, which
// clears it without a call from the test.
TEST_F(InputTest, TheBackKeyIsDownForExactlyOneFrame) {
    world.QueueBack();
    world.Step(1.0f / 60);
    EXPECT_TRUE(world.BackPressed());
    world.Step(1.0f / 60);
    EXPECT_FALSE(world.BackPressed());
}

}  // namespace
