// Sharing: the share intent call by call through the recording bridge, the desktop bridge's
// clipboard and viewer, and the whole share picture made on the headless renderer.
#include "RecordingJavaBridge.h"
#include "RenderTestScene.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "services/DesktopJavaBridge.h"
#include "services/ScreenshotManager.h"
#include "services/ShareManager.h"
#include "progress/GameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace render_test;

namespace {

// Keeps the log lines for one test.
class ShareTest : public ::testing::Test {
protected:
    RecordingJavaBridge bridge;
    std::vector<std::string> logged;
    std::vector<std::string> errors;
    LogSink previousSink;

    ShareTest() {
        previousSink = SetLogSink([this](LogLevel level, const std::string& line) {
            logged.push_back(line);
            if (level == LogLevel::Error) errors.push_back(line);
        });
    }
    ~ShareTest() override { SetLogSink(std::move(previousSink)); }
    void TearDown() override {
        if (!errorsExpected)
            for (const std::string& line : errors) ADD_FAILURE() << "error logged: " << line;
    }
    bool Logged(const std::string& line) const {
        return std::find(logged.begin(), logged.end(), line) != logged.end();
    }

    bool errorsExpected = false;
};

TEST_F(ShareTest, TheIntentIsBuiltCallByCallAndCarriesThePictureOnlyWhenTheFileExists) {
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "file exists" : "no file");
        bridge = RecordingJavaBridge{};
        bridge.fileExists = exists;
        logged.clear();
        std::size_t callsAtCallback = 0;
        ShareManager::ShareImage(bridge, "/data/Screenshot.png", "Look!",
                                 [&] { callsAtCallback = bridge.calls.size(); });

        std::vector<std::string> expected = {
            "new android.content.Intent() -> #1",
            "static android.content.Intent.ACTION_SEND",
            "#1.setAction(\"android.intent.action.SEND\")",
            "#1.setType(\"image/*\")",
            "static android.content.Intent.EXTRA_TEXT",
            "#1.putExtra(\"android.intent.extra.TEXT\", \"Look!\n\")",
            "new java.io.File(\"/data/Screenshot.png\") -> #2",
            "android.net.Uri.fromFile(#2) -> #3",
            "#2.exists()",
        };
        if (exists) {
            expected.push_back("static android.content.Intent.EXTRA_STREAM");
            expected.push_back("#1.putExtra(\"android.intent.extra.STREAM\", #3)");
        }
        expected.push_back("currentActivity -> #4");
        expected.push_back("#4.startActivity(#1)");
        EXPECT_EQ(bridge.calls, expected);
        EXPECT_TRUE(Logged(exists ? "File exist : True" : "File exist : False"));
        EXPECT_EQ(callsAtCallback, expected.size());
    }
}

// A stand-in picture file in the folder; its path.
std::string PictureIn(const TempDir& dir, const std::string& name) {
    const std::string path = dir / name;
    EXPECT_TRUE(WriteFileAtomic(path, "png"));
    return path;
}

// A desktop has no share sheet: a viewer once opened over the game. The picture stays where it
// was saved, its path goes to the clipboard and the game is told where, to say so.
TEST_F(ShareTest, TheDesktopBridgeKeepsThePictureAndPutsItsPathOnTheClipboard) {
    TempDir dir;
    const std::string picture = PictureIn(dir, "my share.png");
    NullPlatform platform;
    DesktopJavaBridge desktop(platform);
    std::vector<std::string> told;
    desktop.onPictureSaved = [&told](const std::string& path) { told.push_back(path); };

    ShareManager::ShareImage(desktop, picture, "Look!");
    EXPECT_EQ(platform.clipboard, picture);
    EXPECT_TRUE(platform.openedUrls.empty()) << "a viewer was opened";
    EXPECT_EQ(told, std::vector<std::string>{picture});
    // The picture's link as the share carries it.
    EXPECT_EQ(DesktopJavaBridge::FileUrl(picture).rfind("file:///", 0), 0u);
    EXPECT_NE(DesktopJavaBridge::FileUrl(picture).find("/my%20share.png"), std::string::npos);

    // Without the file only the text goes.
    told.clear();
    ShareManager::ShareImage(desktop, dir / "missing.png", "Again");
    EXPECT_EQ(platform.clipboard, "Again\n");
    EXPECT_TRUE(platform.openedUrls.empty());
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(Logged("File exist : False"));

    EXPECT_THROW(desktop.NewObject("android.widget.Toast", {}), std::invalid_argument);
    EXPECT_THROW(desktop.Call(JavaObject{999}, "setType", {std::string("text/plain")}),
                 std::invalid_argument);
}

// A platform with a share sheet (a browser's), recording what it was handed.
class SharingPlatform : public NullPlatform {
public:
    std::vector<std::pair<std::string, std::string>> shared;  // picture path, message
    bool ShareImage(const std::string& imagePath, const std::string& text) override {
        shared.emplace_back(imagePath, text);
        return true;
    }
};

TEST_F(ShareTest, APlatformShareSheetGetsThePictureAndTheMessageInOneGo) {
    TempDir dir;
    const std::string picture = PictureIn(dir, "Screenshot.png");
    SharingPlatform platform;
    DesktopJavaBridge desktop(platform);

    ShareManager::ShareImage(desktop, picture, "Look!");
    ASSERT_EQ(platform.shared.size(), 1u);
    EXPECT_EQ(platform.shared[0].first, picture);
    EXPECT_EQ(platform.shared[0].second, "Look!\n");
    // The sheet takes the place of the clipboard and the viewer.
    EXPECT_TRUE(platform.clipboard.empty());
    EXPECT_TRUE(platform.openedUrls.empty());

    // Without the picture there is nothing for the sheet: the message goes to the clipboard.
    ShareManager::ShareImage(desktop, dir / "missing.png", "Again");
    EXPECT_EQ(platform.shared.size(), 1u);
    EXPECT_EQ(platform.clipboard, "Again\n");
}

// --- The share picture ---

// A 720 x 1280 screen: a green board on grey, a red button in the HUD and a hint that starts
// hidden; the share canvas with the frozen board, the caption at the top and the score at the
// bottom, drawn into 720 x 720 pixels (0.5625 pixels per canvas unit).
class ScreenshotTest : public ShareTest {
protected:
    HeadlessScene scene{720, 1280, kGrey};
    TempDir dir;
    ScreenshotManager* manager = nullptr;
    GameObject* hud = nullptr;
    GameObject* hint = nullptr;
    GameObject* canvas = nullptr;
    int screenshots = 0;
    int lastPictureWidth = 0;

    ScreenshotTest() {
        scene.platform.dataPath = dir.Path();
        GameData::UsePreferences(&scene.world.Prefs());
        // A game that has just made the field's best.
        GameData::score = GameData::topScore = 815;
        GameData::SetIsBestScore(1);
        World::BuildScope scope(scene.world);
        scene.AddImage("Board", nullptr, {0, 0}, {400, 400}, kGreen);
        hud = &scene.AddImage("Hud", nullptr, {0, 500}, {200, 100}, kRed).gameObject();
        hint = &scene.Object("Hint");
        hint->SetActive(false);

        canvas = &scene.Object("ShareCanvas", nullptr, {0, 0}, {1280, 1280});
        auto& field = scene.Object("Field", canvas).AddComponent<RawImage>();
        auto& caption = scene.AddText("Caption", canvas, {0, 500}, {1000, 200}, "", 80);
        auto& score = scene.AddText("Score", canvas, {0, -500}, {600, 160}, "", 120);
        canvas->SetActive(false);

        manager = &scene.Object("ScreenshotManager").AddComponent<ScreenshotManager>();
        manager->renderer = &scene.renderer;
        manager->backend = scene.backend.get();
        manager->javaBridge = &bridge;
        manager->canvas = canvas;
        manager->inactive = {hud, hint};
        manager->shareText = &caption;
        manager->scoreText = &score;
        manager->fieldTexture = &field;
        manager->OnScreenshot.Add([this](std::shared_ptr<Texture> picture) {
            ++screenshots;
            lastPictureWidth = picture ? picture->Width() : -1;
        });
    }
    ~ScreenshotTest() override {
        GameData::score = GameData::topScore = 0;
        GameData::UsePreferences(nullptr);
    }

    // Frames until the share request went out; false when it never did.
    bool RunUntilShared(std::size_t callsBefore) {
        for (int frame = 0; frame < 10; ++frame) {
            scene.Frame();
            if (bridge.calls.size() > callsBefore) return true;
        }
        return false;
    }
    bool ShareRuns() {
        std::size_t before = bridge.calls.size();
        manager->SetScreen();
        return RunUntilShared(before);
    }
    std::string SharedText() const {
        for (const std::string& call : bridge.calls)
            if (call.rfind("#1.putExtra(\"android.intent.extra.TEXT\"", 0) == 0) return call;
        return {};
    }
    // Pixels near white (the texts' colour) in a block of the picture.
    static int WhitePixels(const PixelBuffer& p, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgba c = PixelAt(p, x, y);
                count += c.r > 230 && c.g > 230 && c.b > 230;
            }
        return count;
    }
};

TEST_F(ScreenshotTest, ASharedPictureShowsTheBoardCaptionAndBestScoreAndIsSavedAsPng) {
    scene.Frame();
    ASSERT_TRUE(ShareRuns());

    const std::string path = dir / "Screenshot.png";
    EXPECT_EQ(manager->_screenshotPath, path);
    auto bytes = ReadFile(path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto picture = sdl::SdlRenderBackend::LoadPng(path);
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->width, 720);
    ASSERT_EQ(picture->height, 720);

    // The frozen board fills the middle; the caption (canvas y 500 -> row 79) and the score
    // (row 641) are drawn in white over it; a corner without text has none.
    EXPECT_PIXEL(*picture, 360, 360, kGreen);
    EXPECT_GT(WhitePixels(*picture, 160, 30, 560, 130), 500);
    EXPECT_GT(WhitePixels(*picture, 260, 600, 460, 690), 500);
    EXPECT_EQ(WhitePixels(*picture, 0, 250, 100, 470), 0);
    EXPECT_EQ(manager->scoreText->text(), "815");
    EXPECT_EQ(manager->shareText->text(), "I've got\na new record!");

    EXPECT_EQ(SharedText(),
              "#1.putExtra(\"android.intent.extra.TEXT\", \"I've scored 815 points in Vexalon! "
              "Can you beat it?\n\")");
    EXPECT_NE(std::find(bridge.calls.begin(), bridge.calls.end(),
                        "new java.io.File(\"" + path + "\") -> #2"),
              bridge.calls.end());
}

TEST_F(ScreenshotTest, ContentGivenForAShareReplacesTheRecordsCaptionScoreAndMessage) {
    scene.Frame();
    bool daily = true;
    manager->content = [&daily]() -> std::optional<ShareContent> {
        if (!daily) return std::nullopt;
        return ShareContent{"Daily 2027-01-03", 1234, "Vexalon daily 2027-01-03 \u00b7 Square"};
    };
    ASSERT_TRUE(ShareRuns());
    EXPECT_EQ(manager->shareText->text(), "Daily 2027-01-03");
    EXPECT_EQ(manager->scoreText->text(), "1234");
    EXPECT_EQ(SharedText(),
              "#1.putExtra(\"android.intent.extra.TEXT\", \"Vexalon daily "
              "2027-01-03 \u00b7 Square\n\")");

    // Nothing given: the record's share, as without a provider.
    daily = false;
    bridge.calls.clear();
    ASSERT_TRUE(ShareRuns());
    EXPECT_EQ(manager->shareText->text(), "I've got\na new record!");
    EXPECT_EQ(manager->scoreText->text(), "815");
    // The bridge numbers its objects on from the first share.
    EXPECT_NE(std::find_if(bridge.calls.begin(), bridge.calls.end(),
                           [](const std::string& call) {
                               return call.find("I've scored 815 points in Vexalon!") !=
                                      std::string::npos;
                           }),
              bridge.calls.end());
}

TEST_F(ScreenshotTest, TheBoardIsFrozenWithoutTheHiddenObjectsAndAllOfThemComeBack) {
    scene.Frame();
    manager->SetScreen();
    EXPECT_FALSE(hud->ActiveSelf());
    EXPECT_FALSE(hint->ActiveSelf());
    EXPECT_TRUE(canvas->ActiveSelf());
    // The share canvas is drawn only into the picture: the caption's place on the screen
    // stays as plain as the hidden button left it.
    PixelBuffer during = scene.Frame();
    EXPECT_EQ(WhitePixels(during, 0, 40, 720, 240), 0);
    ASSERT_TRUE(RunUntilShared(0));

    ASSERT_NE(manager->mainTexture, nullptr);
    ASSERT_EQ(manager->mainTexture->Width(), 720);
    ASSERT_EQ(manager->mainTexture->Height(), 1280);
    Vec2 hudPixel = scene.Screen({0, 500});
    EXPECT_PIXEL(manager->mainTexture->Pixels(), static_cast<int>(hudPixel.x),
                 static_cast<int>(hudPixel.y), kGrey);
    EXPECT_EQ(manager->fieldTexture->gameObject().Size(), (Vec2{1080, 1920}));

    // The hint was hidden before the share and is shown after it, like the rest.
    EXPECT_TRUE(hud->ActiveSelf());
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_FALSE(canvas->ActiveSelf());
}

TEST_F(ScreenshotTest, OnScreenshotHearsOfOneShareOnly) {
    scene.Frame();
    ASSERT_TRUE(ShareRuns());
    EXPECT_EQ(screenshots, 1);
    EXPECT_EQ(lastPictureWidth, 720);
    ASSERT_TRUE(ShareRuns());
    EXPECT_EQ(screenshots, 1);
}

TEST_F(ScreenshotTest, APictureThatCannotBeSavedBringsTheHiddenObjectsBackWithoutSharing) {
    errorsExpected = true;
    scene.platform.dataPath = dir / "no such folder";
    scene.Frame();
    manager->SetScreen();
    EXPECT_FALSE(RunUntilShared(0));
    EXPECT_TRUE(hud->ActiveSelf());
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_FALSE(canvas->ActiveSelf());
    EXPECT_EQ(screenshots, 0);
    EXPECT_FALSE(errors.empty());
}

TEST_F(ScreenshotTest, ABridgeTakenAwayDuringTheShareSharesNothingAndHidesNothing) {
    errorsExpected = true;
    scene.Frame();
    manager->SetScreen();
    manager->javaBridge = nullptr;
    EXPECT_FALSE(RunUntilShared(0));
    EXPECT_TRUE(hud->ActiveSelf());
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_FALSE(canvas->ActiveSelf());
    EXPECT_FALSE(errors.empty());
}

TEST_F(ScreenshotTest, WithoutARendererOrABridgeNothingIsHidden) {
    const struct {
        const char* missing;
        std::function<void(ScreenshotManager&)> take;
    } cases[] = {
        {"renderer", [](ScreenshotManager& m) { m.renderer = nullptr; }},
        {"bridge", [](ScreenshotManager& m) { m.javaBridge = nullptr; }},
    };
    scene.Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        ScreenshotManager& m = *manager;
        engine::SceneRenderer* renderer = m.renderer;
        c.take(m);
        EXPECT_THROW(m.SetScreen(), std::logic_error);
        EXPECT_TRUE(hud->ActiveSelf());
        EXPECT_FALSE(canvas->ActiveSelf());
        EXPECT_TRUE(bridge.calls.empty());
        m.renderer = renderer;
        m.javaBridge = &bridge;
    }
}

}  // namespace

// "I've got a new record! 1" once followed a score of 1: the card says so only for a best made
// in this game, above the field's earlier one and the designers' minimum.
TEST_F(ScreenshotTest, TheCardCallsItARecordOnlyForARecordWorthTheWord) {
    struct Case {
        const char* what;
        int score, best, bestsThisGame;
        bool record;
    };
    const Case cases[] = {
        {"a first game's score of 1", 1, 1, 1, false},
        {"a best just under the minimum", 499, 499, 1, false},
        {"a best at the minimum", 500, 500, 1, true},
        {"a high best made in this game", 815, 815, 2, true},
        {"a game below the field's best", 300, 815, 0, false},
        {"a best from an earlier game", 815, 815, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData::score = c.score;
        GameData::topScore = c.best;
        GameData::SetIsBestScore(c.bestsThisGame);
        ASSERT_TRUE(ShareRuns());
        EXPECT_EQ(manager->shareText->text(), c.record ? manager->text : "");
        EXPECT_EQ(manager->scoreText->text(), std::to_string(c.best));
    }
}
