// Scene objects: lifecycle order, hierarchy, transforms, templates and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"

using namespace engine;

namespace {

std::vector<std::string>* journal = nullptr;

struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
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
    World world;
    void SetUp() override { journal = &log; }
};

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
    EXPECT_EQ(log, (std::vector<std::string>{"p:Update", "p:OnDisable", "p:OnDestroy"}));
    EXPECT_EQ(world.RootCount(), 0u);
}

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
    EXPECT_TRUE(leaf.ActiveSelf());
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    leaf.SetParent(&root);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
}

struct Thrower : Component {
    void Update() override { throw std::runtime_error("update failed"); }
};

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
    child.SetPosition({30, -40});
    EXPECT_NEAR(child.Position().x, 30, 1e-3);
    EXPECT_NEAR(child.Position().y, -40, 1e-3);
}

TEST_F(SceneTest, LookAtTurnsTheUpAxisTowardsTheTarget) {
    auto& line = world.CreateObject("line");
    line.LookAt2D({10, 0});
    Vec2 up = line.WorldMatrix().ApplyVector({0, 1});
    EXPECT_NEAR(up.x, 1, 1e-5);
    EXPECT_NEAR(up.y, 0, 1e-5);
}

TEST_F(SceneTest, ParentingUnderOwnDescendantIsRefused) {
    auto& a = world.CreateObject("a");
    auto& b = world.CreateObject("b", &a);
    EXPECT_THROW(a.SetParent(&b), std::invalid_argument);
}

TEST_F(SceneTest, InstantiateMakesIndependentCopiesFromATemplate) {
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
    world.Step(0.016f);
    ASSERT_EQ(world.RootCount(), 1u);
    EXPECT_EQ(world.Root(0).Name(), "manager");
}

TEST_F(SceneTest, DestroyAfterADelay) {
    auto& obj = world.CreateObject("fx");
    world.Destroy(obj, 0.5f);
    for (int i = 0; i < 20; ++i) world.Step(0.02f);
    EXPECT_EQ(world.RootCount(), 1u);
    for (int i = 0; i < 6; ++i) world.Step(0.02f);
    EXPECT_EQ(world.RootCount(), 0u);
}

}  // namespace
