// Offscreen pictures and the screen as a whole: a subtree drawn into a picture of its own
// size, the screen captured, the canvas letterboxed into any window shape, PNG files.
#include "RenderTestScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace render_test;

namespace {

// A game filling the canvas in green and a share card (a red square of 200 units) kept off
// the screen.
struct ShareScene : HeadlessScene {
    ShareScene() : HeadlessScene(360, 640, kBlue) {
        AddImage("game", nullptr, {0, 0}, {720, 1280}, kGreen);
        share = &Object("share");
        AddImage("card", share, {0, 0}, {200, 200}, kRed);
        renderer.KeepOffScreen(*share);
    }
    GameObject* share;
};

TEST(RenderTargetTest, ASubtreeIsDrawnAloneIntoAPictureOfTheAskedSize) {
    ShareScene scene;
    scene.Frame();
    // 300 x 300 pixels: the canvas fits by its height, 300 / 1280 pixels a unit, so the card
    // covers 47 pixels around the centre.
    PixelBuffer picture = scene.renderer.RenderToTexture(*scene.share, 300, 300, kWhite);
    ASSERT_EQ(picture.width, 300);
    ASSERT_EQ(picture.height, 300);
    EXPECT_PIXEL(picture, 150, 150, kRed);
    EXPECT_PIXEL(picture, 128, 150, kRed);
    EXPECT_PIXEL(picture, 120, 150, kWhite);  // the game root is not in the picture
    EXPECT_PIXEL(picture, 150, 10, kWhite);

    // The screen is drawn again afterwards, at its own size, without the card.
    EXPECT_EQ(scene.backend->OutputWidth(), 360);
    PixelBuffer frame = scene.Frame();
    EXPECT_PIXEL(frame, 180, 320, kGreen);
    scene.renderer.ShowOnScreen(*scene.share);
    EXPECT_PIXEL(scene.Frame(), 180, 320, kRed);
}

TEST(RenderTargetTest, AnInactiveSubtreeGivesOnlyTheBackground) {
    ShareScene scene;
    scene.share->SetActive(false);
    PixelBuffer picture = scene.renderer.RenderToTexture(*scene.share, 64, 32, kWhite);
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 32);
    EXPECT_PIXEL(picture, 32, 16, kWhite);
}

TEST(RenderTargetTest, BadPictureSizesAreRefused) {
    ShareScene scene;
    EXPECT_THROW(scene.renderer.RenderToTexture(*scene.share, 0, 100, kWhite),
                 std::invalid_argument);
    EXPECT_THROW(scene.renderer.RenderToTexture(*scene.share, 100, -1, kWhite),
                 std::invalid_argument);
}

TEST(RenderTargetTest, CapturingTheScreenGivesWhatTheScreenShows) {
    ShareScene scene;
    scene.AddText("score", nullptr, {0, 300}, {400, 100}, "815", 60, kWhite);
    scene.renderer.ShowOnScreen(*scene.share);
    PixelBuffer frame = scene.Frame();
    PixelBuffer captured = scene.renderer.CaptureScreen();
    ASSERT_EQ(captured.width, frame.width);
    ASSERT_EQ(captured.height, frame.height);
    EXPECT_EQ(captured.rgba, frame.rgba);
}

struct LetterboxCase {
    std::string name;
    int width, height;
    // Screen columns (or rows) just inside and just outside the canvas on each side.
    bool horizontal;
    int firstInside, lastInside;
};

void PrintTo(const LetterboxCase& c, std::ostream* os) { *os << c.name; }

class LetterboxTest : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTest, TheCanvasKeepsItsShapeCentredOnTheScreen) {
    const LetterboxCase& c = GetParam();
    HeadlessScene scene(c.width, c.height, kBlue);
    scene.AddImage("canvas", nullptr, {0, 0}, {720, 1280}, kRed);
    PixelBuffer frame = scene.Frame();
    auto at = [&](int along, int across) {
        return c.horizontal ? PixelAt(frame, along, across) : PixelAt(frame, across, along);
    };
    int middle = (c.horizontal ? c.height : c.width) / 2;
    int last = (c.horizontal ? c.height : c.width) - 1;
    for (int across : {0, middle, last}) {
        SCOPED_TRACE(testing::Message() << "across " << across);
        EXPECT_TRUE(Near(at(c.firstInside, across), Bytes(kRed)));
        EXPECT_TRUE(Near(at(c.lastInside, across), Bytes(kRed)));
        EXPECT_TRUE(Near(at(c.firstInside - 2, across), Bytes(kBlue)));
        EXPECT_TRUE(Near(at(c.lastInside + 2, across), Bytes(kBlue)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SceneRenderer, LetterboxTest,
    ::testing::Values(
        // 720 / 1280 pixels a unit: the canvas is 405 pixels wide, from 437.5 to 842.5.
        LetterboxCase{"WideWindow", 1280, 720, true, 438, 841},
        // One pixel a unit: 1280 rows from 160 to 1440.
        LetterboxCase{"TallPhone", 720, 1600, false, 160, 1439},
        // 0.5 pixels a unit: 640 rows from 80 to 720.
        LetterboxCase{"TallerHalfSize", 360, 800, false, 80, 719}),
    [](const auto& info) { return info.param.name; });

TEST(RenderTargetTest, APngFileHoldsThePictureExactly) {
    TempDir dir;
    ShareScene scene;
    scene.AddText("score", nullptr, {0, 300}, {400, 100}, "815", 60, kWhite.WithAlpha(0.5f));
    PixelBuffer picture = scene.renderer.RenderToTexture(*scene.share, 120, 90, Color{0, 0, 0, 0});
    const std::string path = dir / "Screenshot.png";
    ASSERT_TRUE(scene.backend->SavePng(picture, path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    auto loaded = sdl::SdlRenderBackend::LoadPng(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->width, 120);
    EXPECT_EQ(loaded->height, 90);
    EXPECT_EQ(loaded->rgba, picture.rgba);

    // A second picture replaces the first.
    PixelBuffer screen = scene.Frame();
    ASSERT_TRUE(scene.backend->SavePng(screen, path));
    loaded = sdl::SdlRenderBackend::LoadPng(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->width, 360);
    EXPECT_EQ(loaded->rgba, screen.rgba);
}

TEST(RenderTargetTest, AnEmptyPictureOrAnUnwritableFolderFailsWithoutAFile) {
    TempDir dir;
    ShareScene scene;
    EXPECT_FALSE(scene.backend->SavePng(PixelBuffer{}, dir / "empty.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
    EXPECT_FALSE(scene.backend->SavePng(scene.Frame(), dir / "missing/folder/x.png"));
    EXPECT_FALSE(sdl::SdlRenderBackend::LoadPng(dir / "missing.png").has_value());
}

}  // namespace
