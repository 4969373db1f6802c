// Tap routing: the topmost element takes the tap, canvas groups pass taps through or make
// buttons unresponsive, and the canvas keeps its shape on any window.
#include <gtest/gtest.h>

#include "engine/Ui.h"
#include "engine/World.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
protected:
    NullPlatform platform;  // 720 x 1280: one pixel per canvas unit
    World world{&platform};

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
    void TapCanvas(Vec2 canvasPoint) {
        world.QueueTap(world.CanvasToScreen(canvasPoint));
        world.Step(1.0f / 60);
    }
};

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

TEST_F(InputTest, ATapOnAChildWithoutButtonReachesTheButtonAbove) {
    int clicks = 0;
    auto& b = MakeButton("Mode_Hexagon", {0, 0}, {200, 80}, nullptr, clicks);
    auto& label = world.CreateObject("label", &b.gameObject());
    label.SetSize({200, 80});
    label.AddComponent<Image>();
    TapCanvas({10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, HexagonHitShapeIgnoresTheRectCorners) {
    int clicks = 0;
    auto& b = MakeButton("tile", {0, 0}, {40, 46}, nullptr, clicks);
    b.gameObject().GetComponent<Image>()->SetHitShape(Image::HitShape::Hexagon);
    TapCanvas({19, 22});  // the rect's corner, outside the hexagon
    EXPECT_EQ(clicks, 0);
    TapCanvas({15, 0});
    EXPECT_EQ(clicks, 1);
}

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

TEST_F(InputTest, TheBackKeyIsDownForExactlyOneFrame) {
    world.QueueBack();
    world.Step(1.0f / 60);
    EXPECT_TRUE(world.BackPressed());
    world.Step(1.0f / 60);
    EXPECT_FALSE(world.BackPressed());
}

}  // namespace
