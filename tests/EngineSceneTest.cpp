// Scene objects: lifecycle order, hierarchy, transforms, templates and destruction; the
// standing list of Updates and how long a world can stand still.
#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Prefs.h"
#include "engine/Task.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Checks the scene world by recording what it calls and in which order. Probe components append
// "tag:event" to the vector that journal points at, and the tests compare that vector with the
// expected sequence after calls to Step. Journal must point at a live vector before a Probe is
// added, because adding one can already call Awake; the fixture does this in SetUp. Small
// components further down destroy, enable or create objects from inside Start or Update, which
// shows how the world copes with a scene that changes while it is walked. The last parts cover
// idle times and readable class names.
std::vector<std::string>* journal = nullptr;

struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    // Writes through journal unchecked, so a Probe cannot be used while journal is null.
    void Note(const char* what) { journal->push_back(tag + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class SceneTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    // Declared after log and so destroyed first: a note made while the world is torn down still
    // has a vector to land in.
    World world;
    void SetUp() override { journal = &log; }
};

// Awake and OnEnable run inside AddComponent, while Start waits for the next Step and comes just
// before the first Update. Switching the object off and on repeats OnEnable but not Start.
TEST_F(SceneTest, LifecycleRunsAwakeEnableStartUpdateDisableDestroyInOrder) {
    auto& obj = world.CreateObject("o");
    obj.AddComponent<Probe>();
    EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start", "p:Update"}));
    log.clear();
    obj.SetActive(false);
    world.Step(0.016f);
    obj.SetActive(true);
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"p:OnDisable", "p:OnEnable", "p:Update"}));
    log.clear();
    world.Destroy(obj);
    EXPECT_EQ(world.RootCount(), 1u);  // still there until the end of the frame
    world.Step(0.016f);
    // A queued destruction leaves the object its Update in the current frame; OnDisable and
    // OnDestroy follow it.
    EXPECT_EQ(log, (std::vector<std::string>{"p:Update", "p:OnDisable", "p:OnDestroy"}));
    EXPECT_EQ(world.RootCount(), 0u);
}

// Without the scope, Awake would run in AddComponent, before the child exists. When the scope
// closes, the parent gets both its calls before the child gets its first.
TEST_F(SceneTest, ABuildScopeDelaysAwakeUntilTheWholeTreeIsWired) {
    {
        World::BuildScope scope(world);
        auto& a = world.CreateObject("a");
        a.AddComponent<Probe>("a");
        auto& b = world.CreateObject("b", &a);
        b.AddComponent<Probe>("b");
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));
}

// Being inactive holds back OnEnable, Start and Update but not Awake, so a component can prepare
// itself before it is first shown.
TEST_F(SceneTest, InactiveObjectsAreAwakeButNotEnabledOrStarted) {
    auto& obj = world.CreateObject("o");
    obj.SetActive(false);
    obj.AddComponent<Probe>();
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"p:Awake"}));
    obj.SetActive(true);
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start", "p:Update"}));
}

TEST_F(SceneTest, ActiveInHierarchyFollowsEveryAncestor) {
    auto& root = world.CreateObject("root");
    auto& mid = world.CreateObject("mid", &root);
    auto& leaf = world.CreateObject("leaf", &mid);
    mid.SetActive(false);
    // ActiveSelf is the object's own flag and ignores the parent that was switched off. Moving the
    // leaf out from under that parent is enough to make it active again.
    EXPECT_TRUE(leaf.ActiveSelf());
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    leaf.SetParent(&root);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
}

struct Thrower : Component {
    void Update() override { throw std::runtime_error("update failed"); }
};

// The throwing object comes first, so an exception that escaped would stop the Probe's Update. The
// thrower is not switched off after a failure: two frames give two log lines.
TEST_F(SceneTest, AThrowingUpdateIsLoggedAndOtherComponentsStillUpdate) {
    std::vector<std::string> lines;
    auto previous = SetLogSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
    world.CreateObject("bad").AddComponent<Thrower>();
    world.CreateObject("good").AddComponent<Probe>();
    world.Step(0.016f);
    world.Step(0.016f);
    SetLogSink(std::move(previous));
    EXPECT_EQ(std::count(log.begin(), log.end(), "p:Update"), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("bad"), std::string::npos);
    EXPECT_NE(lines[0].find("update failed"), std::string::npos);
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPlacementOrTheLocalOne) {
    auto& a = world.CreateObject("a");
    a.SetLocalPosition({100, 50});
    a.SetLocalScale({2, 2, 1});
    a.SetLocalEulerAngles({0, 0, 90});
    auto& b = world.CreateObject("b");
    b.SetLocalPosition({10, 0});

    // Keeping the world placement means solving for new local values. From (10, 0), taking off
    // (100, 50) gives (-90, -50), turning back by 90 degrees gives (-50, 90), and halving gives a
    // local position of (-25, 45). The local scale becomes 0.5, so that the world scale stays 1.
    b.SetParent(&a, true);
    EXPECT_NEAR(b.Position().x, 10, 1e-4);
    EXPECT_NEAR(b.Position().y, 0, 1e-4);
    EXPECT_NEAR(b.LossyScale().x, 1, 1e-5);

    auto& c = world.CreateObject("c");
    c.SetLocalPosition({10, 0});
    c.SetParent(&a, false);
    // (10, 0) scaled by 2 and turned by 90 degrees, then moved by (100, 50).
    EXPECT_NEAR(c.Position().x, 100, 1e-3);
    EXPECT_NEAR(c.Position().y, 70, 1e-3);
}

TEST_F(SceneTest, SettingTheWorldPositionUnderATransformedParent) {
    auto& parent = world.CreateObject("parent");
    parent.SetLocalEulerAngles({0, 0, -90});
    parent.SetLocalScale({0.5f, 0.5f, 1});
    auto& child = world.CreateObject("child", &parent);
    // The world position has to go through the inverse of the parent's transform. (30, -40) turned
    // back by 90 degrees is (40, 30), and dividing by the scale of 0.5 gives the local position
    // (80, 60).
    child.SetPosition({30, -40});
    EXPECT_NEAR(child.Position().x, 30, 1e-3);
    EXPECT_NEAR(child.Position().y, -40, 1e-3);
}

TEST_F(SceneTest, LookAtTurnsTheUpAxisTowardsTheTarget) {
    auto& line = world.CreateObject("line");
    line.LookAt2D({10, 0});
    // ApplyVector turns a direction without moving it. Up, (0, 1), ends as (1, 0), a turn of -90
    // degrees about z; the distance of 10 to the target plays no part.
    Vec2 up = line.WorldMatrix().ApplyVector({0, 1});
    EXPECT_NEAR(up.x, 1, 1e-5);
    EXPECT_NEAR(up.y, 0, 1e-5);
}

// Accepting this would make a cycle cut off from the roots, and a recursive walk through it would
// not end.
TEST_F(SceneTest, ParentingUnderOwnDescendantIsRefused) {
    auto& a = world.CreateObject("a");
    auto& b = world.CreateObject("b", &a);
    EXPECT_THROW(a.SetParent(&b), std::invalid_argument);
}

TEST_F(SceneTest, InstantiateMakesIndependentCopiesFromATemplate) {
    // A template is a function that builds a fresh tree. It creates its object without a parent,
    // and Instantiate places the result under the holder.
    Template tmpl = [](World& w) -> GameObject& {
        auto& o = w.CreateObject("cell");
        o.AddComponent<Probe>("copy");
        w.CreateObject("label", &o);
        return o;
    };
    auto& holder = world.CreateObject("holder");
    auto& one = world.Instantiate(tmpl, &holder);
    auto& two = world.Instantiate(tmpl, &holder);
    EXPECT_NE(&one, &two);
    // Counts direct children, so the two labels one level down do not add to it.
    EXPECT_EQ(holder.ChildCount(), 2u);
    EXPECT_NE(one.FindDescendant("label"), nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "copy:Awake"), 2);
}

TEST_F(SceneTest, FindObjectOfTypeSkipsInactiveUnlessAsked) {
    auto& obj = world.CreateObject("o");
    auto& probe = obj.AddComponent<Probe>();
    obj.SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Probe>(true), &probe);
}

// After the Step the plain references obj and probe dangle, while the weak reference can still be
// asked. Get answers null for a destroyed target and Require throws.
TEST_F(SceneTest, AWeakRefTellsADestroyedObjectFromALiveOne) {
    auto& obj = world.CreateObject("o");
    auto& probe = obj.AddComponent<Probe>();
    WeakRef<Probe> ref(&probe);
    EXPECT_EQ(ref.Get(), &probe);
    world.Destroy(obj);
    world.Step(0.016f);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_THROW(ref.Require("probe"), std::runtime_error);
}

TEST_F(SceneTest, ClearSceneKeepsObjectsMarkedToSurvive) {
    world.CreateObject("level");
    auto& kept = world.CreateObject("manager");
    kept.KeepAcrossScenes();
    world.ClearScene();
    // The check comes after a full frame, so that removals queued for its end have happened too.
    world.Step(0.016f);
    ASSERT_EQ(world.RootCount(), 1u);
    EXPECT_EQ(world.Root(0).Name(), "manager");
}

TEST_F(SceneTest, DestroyAfterADelay) {
    auto& obj = world.CreateObject("fx");
    world.Destroy(obj, 0.5f);
    // 20 steps of 0.02 make 0.4 seconds, short of the 0.5 delay. Six more make 0.52. The counts
    // stay clear of the 25th step, where rounding would decide.
    for (int i = 0; i < 20; ++i) world.Step(0.02f);
    EXPECT_EQ(world.RootCount(), 1u);
    for (int i = 0; i < 6; ++i) world.Step(0.02f);
    EXPECT_EQ(world.RootCount(), 0u);
}

}  // namespace

// --- The standing list of Updates and how long the world can stand still ---

namespace {

// Frees another object in the middle of the Update pass. The pointer is cleared before the call,
// so it fires once and does not keep the address of a freed object.
struct Destroyer : Component {
    GameObject* victim = nullptr;
    void Update() override {
        if (victim) world().DestroyImmediate(*std::exchange(victim, nullptr));
    }
};

// Activates another object from inside the Update pass, once.
struct Switcher : Component {
    GameObject* target = nullptr;
    void Update() override {
        if (target) std::exchange(target, nullptr)->SetActive(true);
    }
};

// Has an Update but tells the world through IdleSeconds how long that Update will have nothing to
// do.
struct Timer : Component {
    double idle = 0;
    void Update() override {}
    double IdleSeconds() const override { return idle; }
};

// Lets an object carry a component, and so coroutines or delayed calls, without an Update that
// would keep the world busy.
struct NoUpdate : Component {};

// An Update without a word on idling: it may change anything, every frame.
struct Spinner : Component {
    int frames = 0;
    void Update() override { ++frames; }
};

// Does not finish by itself: it asks for the next frame again and again, so its owner is due every
// frame.
Task Frames() {
    for (;;) co_await NextFrame{};
}

Task Sleep(float seconds) { co_await WaitForSeconds(seconds); }

}  // namespace

// The killer was created first, so its Update runs before the doomed one. The pass must notice
// that an entry still ahead of it is gone, or it would call into freed memory.
TEST_F(SceneTest, AnUpdateThatFreesALaterComponentAtOnceSkipsItsUpdate) {
    auto& killer = world.CreateObject("killer").AddComponent<Destroyer>();
    GameObject& doomed = world.CreateObject("doomed");
    doomed.AddComponent<Probe>("doomed");
    // Gets both Starts out of the way, so that the frame under test contains Updates alone.
    world.Step(0.016f);
    log.clear();
    killer.victim = &doomed;
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"doomed:OnDisable", "doomed:OnDestroy"}));
    EXPECT_EQ(world.RootCount(), 1u);
}

struct StartDestroyer : Component {
    GameObject* victim = nullptr;
    void Start() override {
        if (victim) world().DestroyImmediate(*std::exchange(victim, nullptr));
    }
};

// The same hazard in the Start pass: both components wait for their first Start when the earlier
// one frees the later. The second Step shows that no stale entry is left for the next frame.
TEST_F(SceneTest, AStartThatFreesALaterObjectAtOnceSkipsItsStart) {
    auto& killer = world.CreateObject("killer").AddComponent<StartDestroyer>();
    GameObject& doomed = world.CreateObject("doomed");
    doomed.AddComponent<Probe>("doomed");
    killer.victim = &doomed;
    log.clear();
    world.Step(0.016f);
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"doomed:OnDisable", "doomed:OnDestroy"}));
    EXPECT_EQ(world.RootCount(), 1u);
}

// OnEnable runs at once, inside SetActive. The Starts of this frame are over by then, and a
// component does not get an Update before its Start, so both wait for the next frame.
TEST_F(SceneTest, AComponentSwitchedOnByAnUpdateStartsAndUpdatesFromTheNextFrame) {
    auto& switcher = world.CreateObject("switcher").AddComponent<Switcher>();
    GameObject& later = world.CreateObject("later");
    later.AddComponent<Probe>("later");
    later.SetActive(false);
    world.Step(0.016f);
    log.clear();
    switcher.target = &later;
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"later:OnEnable"}));
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"later:OnEnable", "later:Start", "later:Update"}));
}

TEST_F(SceneTest, UpdatesFollowTheHierarchyAfterItChanges) {
    GameObject& a = world.CreateObject("a");
    a.AddComponent<Probe>("a");
    GameObject& b = world.CreateObject("b");
    b.AddComponent<Probe>("b");
    world.Step(0.016f);
    log.clear();
    // Both changes must reach the stored update order. First b moves ahead of a among the roots,
    // then a becomes a child of b and follows as part of its subtree. The expected order is b, a
    // in both frames.
    b.SetSiblingIndex(0);
    world.Step(0.016f);
    a.SetParent(&b);
    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"b:Update", "a:Update", "b:Update", "a:Update"}));
}

namespace {

// Notes each Update in the order the world runs them.
struct Ticker : Component {
    // Update uses this unchecked, so it has to be set before the first Step.
    std::vector<const Component*>* ran = nullptr;
    void Update() override { ran->push_back(this); }
};

// Every live Ticker in hierarchy order: what a walk over the whole scene would update.
void WalkTickers(const GameObject& o, std::vector<const Component*>& out) {
    // An inactive object makes its whole subtree inactive, so the walk can stop here.
    if (!o.ActiveInHierarchy()) return;
    for (std::size_t i = 0; i < o.ComponentCount(); ++i)
        if (auto* t = dynamic_cast<const Ticker*>(&o.ComponentAt(i)); t && t->IsActiveAndEnabled())
            out.push_back(t);
    // An object's own components come before those of its children, depth first.
    for (std::size_t i = 0; i < o.ChildCount(); ++i) WalkTickers(o.Child(i), out);
}

// Runs `onStart` from its Start, to change the scene while the world starts components.
struct Starter : Component {
    std::function<void()> onStart;
    // An empty std::function throws when called, so onStart must be set before the Step that
    // starts this component.
    void Start() override { onStart(); }
};

}  // namespace

// Makes random changes to a scene and compares the Updates the world runs with a plain recursive
// walk. The world may keep its list between frames, but the outcome must match a fresh walk every
// time.
TEST_F(SceneTest, TheStandingListUpdatesInTheOrderOfAWalkOverTheWholeScene) {
    // A fixed seed makes a failure repeat with the same sequence of changes.
    constexpr std::uint64_t kSeed = 20261225;
    Random rng(kSeed);
    std::vector<const Component*> ran;
    std::vector<GameObject*> objects;  // neither destroyed nor queued for it
    // Range leaves out its upper bound, which is what lets the size serve as the limit for an
    // index.
    auto any = [&]() -> GameObject& {
        return *objects[static_cast<std::size_t>(rng.Range(0, static_cast<int>(objects.size())))];
    };
    auto addObject = [&] {
        // The empty check comes first because any() needs at least one object. After that, about
        // one object in four becomes a root.
        GameObject* parent = objects.empty() || rng.Range(0, 4) == 0 ? nullptr : &any();
        GameObject& o = world.CreateObject("o" + std::to_string(objects.size()), parent);
        // Updaters mixed with components that have none, several to an object.
        for (int k = rng.Range(1, 4); k > 0; --k) {
            if (rng.Range(0, 3) == 0)
                o.AddComponent<NoUpdate>();
            else
                o.AddComponent<Ticker>().ran = &ran;
        }
        objects.push_back(&o);
    };
    // Drops the whole subtree from the candidates, since destroying an object takes its
    // descendants along. It has to run before the destruction, while the parent links can still be
    // followed.
    auto forget = [&](GameObject& gone) {
        std::erase_if(objects,
                      [&](GameObject* o) { return o == &gone || o->IsDescendantOf(gone); });
    };
    for (int i = 0; i < 12; ++i) addObject();
    for (int step = 0; step < 600; ++step) {
        GameObject& o = any();
        switch (rng.Range(0, 8)) {
            case 0:
            case 1:
                addObject();
                break;
            case 2:
                o.SetActive(!o.ActiveSelf());
                break;
            case 3: {
                // There is a component to pick because addObject gives an object at least one.
                Component& c = o.ComponentAt(
                    static_cast<std::size_t>(rng.Range(0, static_cast<int>(o.ComponentCount()))));
                c.SetEnabled(!c.Enabled());
                break;
            }
            case 4: {
                GameObject* parent = rng.Range(0, 5) == 0 ? nullptr : &any();
                // SetParent throws for an object's own descendant, so such picks are skipped, as
                // is the object itself.
                if (parent != &o && !(parent && parent->IsDescendantOf(o)))
                    o.SetParent(parent, rng.Range(0, 2) == 0);
                break;
            }
            case 5:
                // The index can lie past the last sibling, so that case is exercised too.
                o.SetSiblingIndex(static_cast<std::size_t>(rng.Range(0, 6)));
                break;
            case 6:
                // Keeps destruction from starting on a scene that is already small.
                if (objects.size() > 6) {
                    forget(o);
                    // Mixes both ways out: one removes the object now, the other leaves it in the
                    // scene until the end of the next frame.
                    if (rng.Range(0, 2) == 0)
                        world.DestroyImmediate(o);
                    else
                        world.Destroy(o);
                }
                break;
            default:
                o.SetAsLastSibling();
                break;
        }
        // Lets up to three changes pile up before a frame, so the list is also checked after
        // several edits at once.
        if (step % 3 != 0) continue;
        // Walked before the frame: what it destroys at its end still updates in it.
        std::vector<const Component*> walked;
        for (std::size_t r = 0; r < world.RootCount(); ++r) WalkTickers(world.Root(r), walked);
        ran.clear();
        world.Step(0.016f);
        // Compares addresses in order, so a missing, doubled or misplaced Update fails alike.
        // Stopping at the first mismatch keeps the step number useful.
        ASSERT_EQ(ran, walked) << "after step " << step << ", seed " << kSeed;
    }
}

// What a Start switches on joins the Start walk under way only where that walk, over the
// scene as it was when it began, would still meet it; the rest starts in the next frame.
TEST(SceneStartWalk, WhatAStartSwitchesOnStartsWhereAWalkOverTheSceneWouldMeetIt) {
    struct Case {
        const char* name;
        // Builds the scene; returns what the starter does from its Start.
        std::function<std::function<void()>(World&)> build;
        // Journal entries expected in the frame where the starter's Start runs, and in the one
        // after it.
        std::vector<std::string> firstFrame, secondFrame;
    };
    auto disabledProbe = [](World& w, const char* name) -> Probe& {
        auto& p = w.CreateObject(name).AddComponent<Probe>(name);
        // Adding the component has already run Awake and OnEnable; switching it off before a frame
        // leaves its Start still to come.
        p.SetEnabled(false);
        return p;
    };
    const std::vector<Case> cases = {
        {"a disabled component later in the scene",
         [&](World& w) -> std::function<void()> {
             // The starter comes first, so the walk has yet to reach the later component. That one
             // sits on an active object and existed when the walk began, so it starts and updates
             // in the same frame.
             w.CreateObject("starter").AddComponent<Starter>();
             Probe& later = disabledProbe(w, "later");
             return [&later] { later.SetEnabled(true); };
         },
         {"later:OnEnable", "later:Start", "later:Update"},
         {"later:Update"}},
        {"a disabled component earlier in the scene",
         [&](World& w) -> std::function<void()> {
             // The walk has already passed this place when the component is enabled, so its Start
             // waits a frame.
             Probe& earlier = disabledProbe(w, "earlier");
             w.CreateObject("starter").AddComponent<Starter>();
             return [&earlier] { earlier.SetEnabled(true); };
         },
         {"earlier:OnEnable"},
         {"earlier:Start", "earlier:Update"}},
        {"a component under an object that was inactive",
         [&](World& w) -> std::function<void()> {
             w.CreateObject("starter").AddComponent<Starter>();
             GameObject& later = w.CreateObject("later");
             // A walk skips what lies under an inactive object. Activating it midway does not
             // bring it into a walk already begun, although it stands later in the scene.
             later.SetActive(false);
             later.AddComponent<Probe>("later");
             return [&later] { later.SetActive(true); };
         },
         {"later:OnEnable"},
         {"later:Start", "later:Update"}},
        {"a component made by the Start",
         [&](World& w) -> std::function<void()> {
             w.CreateObject("starter").AddComponent<Starter>();
             GameObject& later = w.CreateObject("later");
             // The component did not exist when the walk began. Awake and OnEnable still run at
             // once, inside AddComponent.
             return [&later] { later.AddComponent<Probe>("later"); };
         },
         {"later:Awake", "later:OnEnable"},
         {"later:Start", "later:Update"}},
        {"a started component, switched off and on again later in the scene",
         [&](World& w) -> std::function<void()> {
             Probe& later = w.CreateObject("later").AddComponent<Probe>("later");
             // Gives the component its Start in advance, so none is owed later and it can update
             // in the very frame that enables it. The starter is created after this Step because
             // its onStart is not set yet.
             w.Step(0.016f);
             later.SetEnabled(false);
             w.CreateObject("starter").AddComponent<Starter>().gameObject().SetSiblingIndex(0);
             return [&later] {
                 // Toggling the object logs nothing, as the component itself is still disabled.
                 // SetEnabled then yields the single OnEnable.
                 later.gameObject().SetActive(false);
                 later.gameObject().SetActive(true);
                 later.SetEnabled(true);
             };
         },
         {"later:OnEnable", "later:Update"},
         {"later:Update"}},
    };
    std::vector<std::string> log;
    journal = &log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        auto action = c.build(world);
        // The action exists only once the scene is built, so it is handed to the starter
        // afterwards, before the first measured frame.
        for (Starter* s : world.FindObjectsOfType<Starter>(true)) s->onStart = action;
        log.clear();  // what building logged is not the point
        world.Step(0.016f);
        EXPECT_EQ(log, c.firstFrame);
        log.clear();
        world.Step(0.016f);
        EXPECT_EQ(log, c.secondFrame);
    }
    // The worlds lived inside the loop and are gone, so no Probe is left to write through the null
    // pointer.
    journal = nullptr;
}

struct IdleCase {
    const char* name;
    std::function<void(World&)> setUp;
    double seconds;  // what IdleSeconds says after one more frame
};

// Makes the test library print a case by its name in failure messages instead of dumping its
// bytes.
std::ostream& operator<<(std::ostream& out, const IdleCase& c) { return out << c.name; }

class WorldIdleTest : public ::testing::TestWithParam<IdleCase> {};

// The single frame takes the clock from 0 to 0.5, so waits set up beforehand have half a second
// less to go.
TEST_P(WorldIdleTest, TellsHowLongNothingCanChange) {
    World world;
    GetParam().setUp(world);
    world.Step(0.5f);
    const double idle = world.IdleSeconds();
    // Infinity minus infinity is NaN, which no tolerance can bound, so the infinite cases are
    // checked by kind.
    if (std::isinf(GetParam().seconds))
        EXPECT_TRUE(std::isinf(idle)) << idle;
    else
        EXPECT_NEAR(idle, GetParam().seconds, 1e-4);
}

// A delayed call at 3 has 2.5 left after the frame, and a destruction due at 1 has 0.5. The timer
// keeps its 7 because it reports a fixed number. A switched-off timer does not count, or its
// default of 0 would show instead of infinity. The unsaved preference still has its full delay,
// which therefore starts with the frame's tick and not with SetInt. Case names use underscores
// because they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Scenes, WorldIdleTest,
    ::testing::Values(
        IdleCase{"empty", [](World&) {}, std::numeric_limits<double>::infinity()},
        IdleCase{"components_without_an_update",
                 [](World& w) { w.CreateObject("o").AddComponent<NoUpdate>(); },
                 std::numeric_limits<double>::infinity()},
        IdleCase{"an_update_of_its_own",
                 [](World& w) { w.CreateObject("o").AddComponent<Spinner>(); }, 0},
        IdleCase{"a_timer_in_an_update",
                 [](World& w) { w.CreateObject("o").AddComponent<Timer>().idle = 7; }, 7},
        IdleCase{"a_timer_switched_off",
                 [](World& w) { w.CreateObject("o").AddComponent<Timer>().SetEnabled(false); },
                 std::numeric_limits<double>::infinity()},
        IdleCase{"a_task_every_frame",
                 [](World& w) {
                     // The component is just an owner for the coroutine; having no Update, it adds
                     // nothing to the answer.
                     auto& c = w.CreateObject("o").AddComponent<NoUpdate>();
                     c.StartCoroutine(Frames());
                 },
                 0},
        IdleCase{"a_task_asleep",
                 [](World& w) {
                     auto& c = w.CreateObject("o").AddComponent<NoUpdate>();
                     c.StartCoroutine(Sleep(2));  // from time 0; the frame brings it to 0.5
                 },
                 1.5},
        IdleCase{"a_delayed_call",
                 [](World& w) {
                     w.CreateObject("o").AddComponent<NoUpdate>().Invoke("later", 3, [] {});
                 },
                 2.5},
        IdleCase{"a_timed_destruction", [](World& w) { w.Destroy(w.CreateObject("o"), 1); }, 0.5},
        IdleCase{"an_unsaved_preference", [](World& w) { w.Prefs().SetInt("k", 1); },
                 PreferenceStore::kFlushDelaySeconds}),
    [](const ::testing::TestParamInfo<IdleCase>& info) { return info.param.name; });

TEST_F(SceneTest, AQueuedTapOrANewObjectWakesAStillWorld) {
    world.CreateObject("o").AddComponent<NoUpdate>();
    // The first frame uses up the pending Start, after which nothing is left to do.
    world.Step(0.016f);
    world.Step(0.016f);
    ASSERT_TRUE(std::isinf(world.IdleSeconds()));
    world.QueueTap({3, 3});
    // A waiting tap needs a frame right away. The next Step consumes it and the world is still
    // again.
    EXPECT_EQ(world.IdleSeconds(), 0);
    world.Step(0.016f);
    EXPECT_TRUE(std::isinf(world.IdleSeconds()));
    world.CreateObject("new").AddComponent<NoUpdate>();
    EXPECT_EQ(world.IdleSeconds(), 0);  // it waits for its Start
}

namespace {
namespace shelf {
struct Crate {};
}  // namespace shelf
template <class T>
struct Boxed {};
}  // namespace

// Log lines name a component's class; the reader covers what components are and leaves
// anything else as typeid wrote it.
TEST(ReadableTypeName, ReadsPlainAndNestedClassNamesAndLeavesTheRestAsTheyAre) {
    // A class inside a function has a mangled form that the reader does not take apart, so its
    // name must come back unchanged.
    struct Local {};
    // The names follow the mangling used by GCC and Clang: a length before each identifier, with N
    // and E around a nested name. In "N6engine9ImageE" the 9 asks for more characters than the six
    // that remain. Input that does not parse to its very end is returned whole, not half
    // translated.
    const struct {
        std::string mangled;
        std::string readable;
    } cases[] = {
        {typeid(Component).name(), "engine::Component"},
        {typeid(World).name(), "engine::World"},
        {typeid(Probe).name(), "(anonymous namespace)::Probe"},
        {typeid(shelf::Crate).name(), "(anonymous namespace)::shelf::Crate"},
        {typeid(std::exception).name(), "std::exception"},
        {"7Counter", "Counter"},
        {typeid(Boxed<int>).name(), typeid(Boxed<int>).name()},
        {typeid(Local).name(), typeid(Local).name()},
        {"N6engine5ImageE", "engine::Image"},
        {"N6engine5Image", "N6engine5Image"},    // no end
        {"N6engine9ImageE", "N6engine9ImageE"},  // a length past the end
        {"7Counterx", "7Counterx"},              // more after the name
        {"", ""},
        {"NE", "NE"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadableTypeName(c.mangled), c.readable) << c.mangled;
}

// The object's name, a slash and the readable class name together let a log line point at one
// component in the scene.
TEST_F(SceneTest, ADebugNameIsTheObjectAndTheComponentsClass) {
    auto& obj = world.CreateObject("crate");
    EXPECT_EQ(obj.AddComponent<Probe>().DebugName(), "crate/(anonymous namespace)::Probe");
}
