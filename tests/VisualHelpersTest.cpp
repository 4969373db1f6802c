// The singleton base and the small scene helpers: sorting layers, pinned positions, the
// rotating texture matrix and the design-time shadow restyling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "fx/ComponentSetup.h"
#include "fx/LayerOrder.h"
#include "fx/LockPosition.h"
#include "services/MonoSingleton.h"
#include "fx/RotationMatrix.h"

using namespace engine;

namespace {

// Takes over the log sink for its lifetime and hands the former one back when destroyed. The sink
// holds this object's address, so the object must stay where it was built. The tests declare it
// before their World, so it is destroyed after it and still catches what the world logs while
// being torn down.
struct LogCapture {
    std::vector<std::pair<LogLevel, std::string>> lines;
    // Initialised after lines, in declaration order, so the vector already exists when the first
    // message arrives.
    LogSink previous = SetLogSink(
        [this](LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
    ~LogCapture() { SetLogSink(std::move(previous)); }
    int Count(LogLevel level) const {
        int n = 0;
        for (auto& l : lines) n += l.first == level;
        return n;
    }
};

// The tests read inits to tell whether a component was taken as the instance: 1 for the accepted
// one, 0 for a rejected duplicate.
struct Jukebox : MonoSingleton<Jukebox> {
    static constexpr const char* kTypeName = "Jukebox";
    int inits = 0;

protected:
    void Init() override { ++inits; }
};

TEST(MonoSingletonTest, InsCreatesExactlyOneNamedObjectAndReturnsItAgain) {
    World world;
    Jukebox& first = Jukebox::ins(world);
    EXPECT_EQ(world.RootCount(), 1u);
    EXPECT_EQ(first.gameObject().Name(), "Jukebox");
    EXPECT_TRUE(first.gameObject().KeptAcrossScenes());
    EXPECT_EQ(first.inits, 1);
    EXPECT_EQ(&Jukebox::ins(world), &first);
    EXPECT_EQ(world.RootCount(), 1u);
}

TEST(MonoSingletonTest, InsFindsAnInstanceAlreadyInTheScene) {
    World world;
    // Added directly rather than through ins, so the call below has to find it in the world;
    // creating one of its own would make the root count 2.
    auto& placed = world.CreateObject("placed").AddComponent<Jukebox>();
    EXPECT_EQ(&Jukebox::ins(world), &placed);
    EXPECT_EQ(world.RootCount(), 1u);
}

TEST(MonoSingletonTest, SecondComponentDestroysItsOwnObject) {
    World world;
    Jukebox& first = Jukebox::ins(world);
    auto& intruder = world.CreateObject("intruder");
    auto& second = intruder.AddComponent<Jukebox>();
    // Read before the step, because the step removes the intruder and the component with it.
    EXPECT_EQ(second.inits, 0);
    world.Step(0.05f);
    ASSERT_EQ(world.RootCount(), 1u);
    EXPECT_EQ(&world.Root(0), &first.gameObject());
    EXPECT_EQ(&Jukebox::ins(world), &first);
}

TEST(MonoSingletonTest, DestroyedInstanceIsReplacedOnTheNextUse) {
    World world;
    world.Destroy(Jukebox::ins(world).gameObject());
    world.Step(0.05f);
    EXPECT_EQ(world.RootCount(), 0u);
    Jukebox& fresh = Jukebox::ins(world);
    EXPECT_EQ(world.RootCount(), 1u);
    // A new component counts from 0, so 1 means Init ran for the replacement too.
    EXPECT_EQ(fresh.inits, 1);
    // An instance of a world that has gone is not handed out either.
    World other;
    // Both worlds are alive here and the first still holds its instance, so ins has to tell
    // instances apart by their world.
    EXPECT_EQ(&Jukebox::ins(other).world(), &other);
}

TEST(LayerOrderTest, SetsTheRendererSortingOnceActive) {
    World world;
    auto& obj = world.CreateObject("sparks");
    auto& renderer = obj.AddComponent<Renderer>();
    auto& order = obj.AddComponent<LayerOrder>();
    // Set after the component is added: the values must be picked up during the step, not at the
    // time of adding.
    order.sortingOrder = 7;
    order.sortingLayerName = "Effects";
    world.Step(0.05f);
    EXPECT_EQ(renderer.sortingOrder(), 7);
    EXPECT_EQ(renderer.sortingLayerName(), "Effects");
}

TEST(LayerOrderTest, WithoutRendererLogsTheObjectAndGoesOn) {
    LogCapture log;
    World world;
    world.CreateObject("bare").AddComponent<LayerOrder>();
    world.Step(0.05f);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Warning);
    EXPECT_EQ(log.lines[0].second, "No renderer on bare");
}

TEST(LockPositionTest, KeepsItsWorldPositionUnderAMovingParent) {
    World world;
    auto& parent = world.CreateObject("parent");
    auto& pinned = world.CreateObject("pinned", &parent);
    // The parent still stands at the origin, so this local position is also the world position,
    // and the first step runs before anything moves.
    pinned.SetLocalPosition({30, -10, 0});
    pinned.AddComponent<LockPosition>();
    world.Step(0.05f);
    for (int frame = 1; frame <= 5; ++frame) {
        // By the fifth frame the parent is at (200, -75) and turned by 100 degrees, which would
        // carry an ordinary child far from (30, -10).
        parent.SetLocalPosition({frame * 40.0f, frame * -15.0f, 0});
        parent.SetLocalEulerAngles({0, 0, frame * 20.0f});
        world.Step(0.05f);
        EXPECT_NEAR(pinned.Position().x, 30, 1e-3) << frame;
        EXPECT_NEAR(pinned.Position().y, -10, 1e-3) << frame;
    }
}

TEST(RotationMatrixTest, TurnsTextureCoordinatesAboutThePivot) {
    World world;
    auto& obj = world.CreateObject("background");
    auto& image = obj.AddComponent<Image>();
    auto& rotation = obj.AddComponent<RotationMatrix>();
    rotation.time = 9;  // 9 × 10 = 90 degrees
    world.Step(0.05f);
    const Mat4* m = image.material().GetMatrix("_Rotation");
    ASSERT_TRUE(m);
    // The point lies 0.5 to the right of the pivot (0.5, 0.5); a quarter turn puts it 0.5 above,
    // at (0.5, 1).
    Vec3 p = m->MultiplyPoint({1, 0.5f, 0});
    EXPECT_NEAR(p.x, 0.5f, 1e-6);
    EXPECT_NEAR(p.y, 1.0f, 1e-6);
    // The pivot must map to itself. A quarter turn about the origin would send it to (-0.5, 0.5)
    // instead.
    Vec3 centre = m->MultiplyPoint({0.5f, 0.5f, 0});
    EXPECT_NEAR(centre.x, 0.5f, 1e-6);
    EXPECT_NEAR(centre.y, 0.5f, 1e-6);

    rotation.texPivot = {0, 0};  // rewritten every frame from the current fields
    // Now 9 × 20 = 180 degrees about the corner, so (1, 0) lands on (-1, 0). This relies on the
    // steps leaving time at 9.
    rotation.rotationSpeed = 20;
    world.Step(0.05f);
    p = image.material().GetMatrix("_Rotation")->MultiplyPoint({1, 0, 0});
    EXPECT_NEAR(p.x, -1.0f, 1e-6);
    EXPECT_NEAR(p.y, 0.0f, 1e-6);
}

TEST(RotationMatrixTest, WithoutImageReportsOnceAndSwitchesOff) {
    LogCapture log;
    World world;
    auto& rotation = world.CreateObject("plain").AddComponent<RotationMatrix>();
    // A component that stayed enabled would get five chances to repeat the error.
    for (int i = 0; i < 5; ++i) world.Step(0.05f);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_FALSE(rotation.Enabled());
}

TEST(ComponentSetupTest, AddShadowsRestylesTheShadowsOfTextsInTheSubtree) {
    LogCapture log;
    World world;
    auto& root = world.CreateObject("screen");
    auto& tool = root.AddComponent<ComponentSetup>();
    tool.shadowColor = Color(0.2f, 0.1f, 0, 1);
    tool.shadowDistance = {3, -4};

    auto& title = world.CreateObject("title", &root);
    title.AddComponent<Text>();
    auto& titleShadow = title.AddComponent<Shadow>();
    auto& hidden = world.CreateObject("hidden", &root);
    hidden.AddComponent<Text>();
    auto& hiddenShadow = hidden.AddComponent<Shadow>();
    // An inactive object must be restyled like the others.
    hidden.SetActive(false);
    // A text two levels down with no shadow: nothing to restyle, but it still counts in the total
    // logged below.
    world.CreateObject("plain", &title).AddComponent<Text>();
    auto& icon = world.CreateObject("icon", &root);
    icon.AddComponent<Image>();
    auto& iconShadow = icon.AddComponent<Shadow>();
    auto& outside = world.CreateObject("outside");
    outside.AddComponent<Text>();
    auto& outsideShadow = outside.AddComponent<Shadow>();

    // Called without any world step, so the restyling cannot depend on the frame loop.
    tool.AddShadows(root);
    for (Shadow* s : {&titleShadow, &hiddenShadow}) {
        EXPECT_EQ(s->effectColor(), Color(0.2f, 0.1f, 0, 1));
        EXPECT_EQ(s->effectDistance(), Vec2(3, -4));
    }
    // Neither shadow was given a distance, so (1, -1) is the default: the icon has no Text, and
    // the other object is outside the subtree.
    for (Shadow* s : {&iconShadow, &outsideShadow}) EXPECT_EQ(s->effectDistance(), Vec2(1, -1));
    ASSERT_EQ(log.lines.size(), 1u);
    // The number logged is that of the texts found under root, three with title, hidden and plain,
    // not that of the two shadows changed.
    EXPECT_EQ(log.lines[0], std::make_pair(LogLevel::Error, std::string("3")));
}

}  // namespace
