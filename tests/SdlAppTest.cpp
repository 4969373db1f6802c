// The SDL shell: device events reach the world as taps, the back key and app notifications;
// the loop ends on quit from either side; the platform's data folder and links; a window on an
// X display of the test's own.
#include "RenderTestScene.h"
#include "VirtualDisplay.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlPlatform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace render_test;
using engine::sdl::SdlApp;
using engine::sdl::SdlAppOptions;

namespace {

// Writes every notification down as one word in the order of arrival, so a test can compare a
// whole history, including its order and any repeats, with a single list.
class Recorder : public Component {
public:
    std::vector<std::string> events;
    // Counted down once per frame. A value of 3 becomes 2, 1 and then 0, so the request comes in
    // the third frame. The default of -1 moves away from zero and so asks for nothing.
    int quitAfterFrames = -1;  // asks the platform to quit in that frame

protected:
    void Update() override {
        // The key is polled once per frame, so a frame adds at most one "back", however many key
        // events it took in.
        if (world().BackPressed()) events.push_back("back");
        if (--quitAfterFrames == 0) world().GetPlatform().Quit();
    }
    void OnApplicationPause(bool paused) override { events.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { events.push_back(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { events.push_back("quit"); }
};

// SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
// failure. A failed assertion leaves this helper but not the test that called it.
void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// The last argument is the mouse's id. SDL gives the mouse events it makes out of touches a
// reserved id, which lets a test imitate them.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // SDL reports touches as fractions of the window, so the pixel is divided by the fixture's
    // size of 360 by 640. Pixel (230, 270) becomes about (0.64, 0.42). Another window size would
    // need other divisors.
    e.tfinger.x = x / 360;
    e.tfinger.y = y / 640;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

class HeadlessAppTest : public ::testing::Test {
protected:
    // The order of these members matters: the folder must exist before the app is given its path
    // and must outlast it, and the references below are taken from the finished app.
    TempDir dir;
    SdlApp app{SdlAppOptions{.headless = true, .width = 360, .height = 640, .dataDir = dir.Path()}};
    World& world = app.GetWorld();
    Recorder& recorder = world.CreateObject("recorder").AddComponent<Recorder>();
    int clicks = 0;

    // A button of 100 units at canvas (100, 100): screen pixels 205..255 by 245..295.
    void AddButton() {
        // A canvas unit is half a pixel at this size, measured from the middle with y pointing up.
        // The button's centre is therefore at 180 + 50 = 230 across and 320 - 50 = 270 down, the
        // pixel used in the cases.
        GameObject& o = world.CreateObject("button");
        o.SetAnchoredPosition({100, 100});
        o.AddComponent<Image>();
        o.AddComponent<Button>().onClick.Add([this] { ++clicks; });
    }
};

// A click is a press and a release: the button fires when the release lands on it too.
TEST_F(HeadlessAppTest, ClicksAndTouchesBecomeTapsAtTheirPixel) {
    AddButton();
    struct Case {
        const char* name;
        SDL_Event press, release;
        bool taps;
    };
    // The mouse id comes after the button in the helper's arguments, so the echo rows have to
    // spell out the left button as well.
    const Uint8 left = SDL_BUTTON_LEFT;
    const Case cases[] = {
        {"left click on the button", Mouse(SDL_MOUSEBUTTONDOWN, 230, 270),
         Mouse(SDL_MOUSEBUTTONUP, 230, 270), true},
        {"left click beside it", Mouse(SDL_MOUSEBUTTONDOWN, 260, 270),
         Mouse(SDL_MOUSEBUTTONUP, 260, 270), false},
        {"pressed on it, released beside it", Mouse(SDL_MOUSEBUTTONDOWN, 230, 270),
         Mouse(SDL_MOUSEBUTTONUP, 260, 270), false},
        {"right click", Mouse(SDL_MOUSEBUTTONDOWN, 230, 270, SDL_BUTTON_RIGHT),
         Mouse(SDL_MOUSEBUTTONUP, 230, 270, SDL_BUTTON_RIGHT), false},
        {"mouse echo of a touch", Mouse(SDL_MOUSEBUTTONDOWN, 230, 270, left, SDL_TOUCH_MOUSEID),
         Mouse(SDL_MOUSEBUTTONUP, 230, 270, left, SDL_TOUCH_MOUSEID), false},
        {"finger", Finger(SDL_FINGERDOWN, 230, 270), Finger(SDL_FINGERUP, 230, 270), true},
        {"finger slid off", Finger(SDL_FINGERDOWN, 230, 270), Finger(SDL_FINGERUP, 260, 270),
         false},
    };
    // Press and release get a frame each, so a button that fired too early would be caught between
    // the two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int before = clicks;
        Push(c.press);
        app.StepFrames(1);
        EXPECT_EQ(clicks, before) << "fired on the press";
        Push(c.release);
        app.StepFrames(1);
        EXPECT_EQ(clicks - before, c.taps ? 1 : 0);
    }
    // Three left presses and two fingers reached the world, on the button or not; the right
    // button and the echo did not.
    EXPECT_EQ(app.PressCount(), 5);
    // Tap delivers the press and the release together, so one frame is enough. It is the third
    // click after the left click and the finger, and the sixth press.
    app.Tap(world.CanvasToScreen({100, 100}));
    app.StepFrames(1);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(app.PressCount(), 6);
}

TEST_F(HeadlessAppTest, KeysAndWindowEventsBecomeBackPauseAndFocus) {
    // Escape and the Android back key both count as back, in separate frames so that each leaves
    // its own entry. The space bar shares a frame with the second and must add nothing.
    Push(Key(SDLK_ESCAPE));
    app.StepFrames(1);
    Push(Key(SDLK_AC_BACK));
    Push(Key(SDLK_SPACE));
    app.StepFrames(1);
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    app.StepFrames(1);
    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));  // restored again (from maximised): no resume
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    Push(background);
    app.StepFrames(1);
    // Resumes directly through the app, with no event and no further frame, which accounts for the
    // last entry in the list.
    app.Pause(false);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"back", "back", "blur", "pause", "resume",
                                                         "focus", "pause", "resume"}));
}

// The quit event is taken before the next frame begins, so the count stays at 2 although five more
// were asked for. The later Quit finds the app already ended and must not notify a second time.
TEST_F(HeadlessAppTest, AQuitEventEndsTheLoopAfterOneQuitNotification) {
    app.StepFrames(2);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    app.StepFrames(5);
    EXPECT_TRUE(app.Ended());
    EXPECT_EQ(world.FrameCount(), 2u);
    app.Quit();
    EXPECT_FALSE(app.RunFrame());
    EXPECT_EQ(recorder.events, std::vector<std::string>{"quit"});
}

// The real-time loop on a scene where nothing moves by itself: a picture and a button.
class StillLoopTest : public ::testing::Test {
protected:
    TempDir dir;
    SdlApp app{SdlAppOptions{.headless = true, .width = 360, .height = 640, .dataDir = dir.Path()}};
    World& world = app.GetWorld();
    int clicks = 0;

    StillLoopTest() {
        GameObject& o = world.CreateObject("button");
        o.SetAnchoredPosition({100, 100});
        o.AddComponent<Image>();
        o.AddComponent<Button>().onClick.Add([this] { ++clicks; });
    }
    // One turn of the loop need not draw anything, which is why the tests compare turns with
    // presented frames. A false result means that the loop has ended.
    void Turns(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(app.RunFrame());
    }
};

// The first picture and the settle frames add up to 1 + kSettleFrames, and the remaining turns
// draw nothing. Ten turns must be enough to cover that sum, so a much larger constant would need
// more turns here.
TEST_F(StillLoopTest, IsDrawnForItsSettleFramesThenNotUntilInput) {
    Turns(10);
    EXPECT_EQ(app.PresentedFrames(), 1u + SdlApp::kSettleFrames);
    Push(SDL_Event{.type = SDL_MOUSEMOTION});  // a pointer passing over changes nothing
    Turns(3);
    EXPECT_EQ(app.PresentedFrames(), 1u + SdlApp::kSettleFrames);
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 230, 270));
    Push(Mouse(SDL_MOUSEBUTTONUP, 230, 270));
    Turns(10);
    EXPECT_EQ(clicks, 1);
    // The click starts one more drawn frame and a full settling of its own, which doubles the
    // first sum.
    EXPECT_EQ(app.PresentedFrames(), 2u + 2 * SdlApp::kSettleFrames);
}

// Changes nothing and does not end by itself. It stands for any animation that wants to be woken
// for each frame, and has to be stopped from outside.
Task EveryFrame() {
    for (;;) co_await NextFrame{};
}

TEST_F(StillLoopTest, AnythingMovingIsDrawnEveryTurn) {
    Turns(5);
    const std::uint64_t before = app.PresentedFrames();
    auto& mover = world.CreateObject("mover").AddComponent<Image>();
    TaskHandle task = mover.StartCoroutine(EveryFrame());
    // Twenty turns are more than the settling after adding an object accounts for, so the running
    // coroutine must be what keeps the drawing going.
    Turns(20);
    EXPECT_EQ(app.PresentedFrames(), before + 20);
    task.Stop();
    Turns(10);
    EXPECT_EQ(app.PresentedFrames(), before + 20 + SdlApp::kSettleFrames);
}

TEST_F(StillLoopTest, SleepsUntilADelayedCallFallsDueAndRunsIt) {
    Turns(5);
    bool called = false;
    // The call hangs on the button's image, as any component can carry it, and nothing on the
    // screen changes while it waits.
    world.Root(0).GetComponent<Image>()->Invoke("soon", 0.05f, [&] { called = true; });
    int turns = 0;
    // The limit of 50 turns keeps a call that does not come from hanging the whole test run.
    while (!called && turns < 50) {
        ASSERT_TRUE(app.RunFrame());
        app.WaitForWork(1.0);
        ++turns;
    }
    EXPECT_TRUE(called);
    // Settling, then one sleep to the call: not a turn per display frame.
    EXPECT_LE(turns, 2 + SdlApp::kSettleFrames);
    // The loop must not wake and run the call ahead of its time either.
    EXPECT_GE(world.Time(), 0.05f);
}

// The recorder asks in its third update. That frame is completed and counted, and the other seven
// of the ten do not run.
TEST_F(HeadlessAppTest, TheGameAskingToQuitEndsTheLoopInThatFrame) {
    recorder.quitAfterFrames = 3;
    app.StepFrames(10);
    EXPECT_TRUE(app.Ended());
    EXPECT_EQ(world.FrameCount(), 3u);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"quit"});
}

// Red in odd frames, green in even ones.
class Blinker : public Image {
protected:
    void Update() override { SetColor(world().FrameCount() % 2 ? kRed : kGreen); }
};

TEST_F(HeadlessAppTest, TheSavedFrameIsTheLastFrameDrawn) {
    app.Renderer().SetBackgroundColor(kBlue);
    world.CreateObject("blinker").AddComponent<Blinker>();
    struct Case {
        int frames;
        bool drawEveryFrame;
        Color expected;
    };
    // Frames 1-3 drawn only at the last, then frame 4, then 5-6 all drawn.
    for (Case c : {Case{3, false, kRed}, Case{1, true, kGreen}, Case{2, true, kGreen}}) {
        SCOPED_TRACE(testing::Message() << "after frame " << world.FrameCount() + c.frames);
        // The colours follow from the frame numbers: the first step ends on frame 3, odd and red,
        // the second on frame 4, green, and the third on frame 6, green again. A stale picture
        // would show the wrong colour after the first two steps.
        app.StepFrames(c.frames, c.drawEveryFrame);
        ASSERT_TRUE(app.SaveFrame(dir / "frame.png"));
        auto picture = engine::sdl::SdlRenderBackend::LoadPng(dir / "frame.png");
        ASSERT_TRUE(picture.has_value());
        ASSERT_EQ(picture->width, 360);
        ASSERT_EQ(picture->height, 640);
        EXPECT_PIXEL(*picture, 180, 320, c.expected);
        EXPECT_PIXEL(*picture, 10, 10, kBlue);
    }
}

TEST(SdlPlatformTest, TheDataFolderIsCreatedAndNamedWithoutItsTrailingSlash) {
    TempDir dir;
    // Neither level of this path exists yet, so the app has to create the parent folder too.
    const std::string wanted = dir / "nested/data";
    {
        SdlApp app{
            SdlAppOptions{.headless = true, .width = 640, .height = 360, .dataDir = wanted + "/"}};
        auto& platform = app.GetPlatform();
        EXPECT_EQ(platform.PersistentDataPath(), wanted);
        EXPECT_TRUE(std::filesystem::is_directory(wanted));
        EXPECT_EQ(platform.Kind(), RuntimePlatform::Headless);
        // The orientation follows from the window's shape: 640 by 360 is wider than it is high.
        EXPECT_EQ(platform.Orientation(), ScreenOrientation::LandscapeLeft);
        // Save is not called, so the value can only be on disk later if ending the app writes it.
        app.Prefs().SetInt("coins", 50);
        app.Quit();
    }
    // The preference store lives in the data folder and was written on quit.
    PreferenceStore reread(wanted + "/prefs.json");
    EXPECT_EQ(reread.GetInt("coins"), 50);
}

// Without a window the platform keeps links and clipboard text in memory, so a test can read them
// back and the machine running it is left alone.
TEST(SdlPlatformTest, HeadlessLinksAndClipboardAreOnlyRecorded) {
    TempDir dir;
    SdlApp app{SdlAppOptions{
        .headless = true, .width = 64, .height = 64, .dataDir = dir.Path(), .offline = true}};
    auto& platform = app.GetPlatform();
    EXPECT_EQ(platform.InternetReachability(), NetworkReachability::NotReachable);
    platform.OpenURL("mailto:someone@example.com?subject=Vexalon");
    platform.SetClipboardText("815");
    EXPECT_EQ(platform.OpenedUrls(),
              std::vector<std::string>{"mailto:someone@example.com?subject=Vexalon"});
    EXPECT_EQ(platform.ClipboardText(), "815");
}

TEST(SdlPlatformTest, AnUnsetLinkOpensNothingAndSaysSo) {
    TempDir dir;
    SdlApp app{SdlAppOptions{.headless = true, .width = 64, .height = 64, .dataDir = dir.Path()}};
    std::vector<std::string> warnings;
    // The sink refers to the local list, so the previous one has to be put back before that list
    // goes away.
    LogSink previous = SetLogSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Warning) warnings.push_back(line);
    });
    app.GetPlatform().OpenURL("");
    SetLogSink(std::move(previous));
    EXPECT_EQ(warnings, std::vector<std::string>{"OpenURL: no link set; nothing opened"});
}

// Such a folder used to stop the start with an error (exit status 1): the game plays on, keeps
// nothing, and says so once.
TEST(SdlPlatformTest, ADataFolderThatCannotBeMadeStopsNothingAndGivesOneLine) {
    TempDir dir;
    { std::ofstream blocker(dir / "file"); }
    // A plain file stands where a folder would be needed, so creating anything beneath it fails,
    // whatever rights the user has.
    const std::string wanted = dir / "file/sub";
    std::vector<std::string> errors;
    LogSink previous = SetLogSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) errors.push_back(line);
    });
    {
        // The sink is in place before the app starts, because the folder is tried during
        // construction, and the block ends the app before the sink is taken away.
        SdlApp app{SdlAppOptions{.headless = true, .width = 64, .height = 64, .dataDir = wanted}};
        EXPECT_EQ(app.GetPlatform().PersistentDataPath(), wanted);
        app.Prefs().SetInt("coins", 3);
        app.Prefs().Save();
        app.GetWorld().Files().Write(wanted + "/jsonData.txt", "{}");
    }  // written, or tried, before the app is gone
    SetLogSink(std::move(previous));
    // The start, the saved preferences and the written file all run into the same missing folder,
    // and the player is told once. The assertion also guards the access to the first entry below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("progress is not kept"), std::string::npos) << errors[0];
}

// Restores an environment variable when the test ends.
class EnvironmentScope {
public:
    // Keeps the pointer to the name, so it must be given a string that outlives it, such as a
    // literal. The value is copied, because changing the environment can invalidate what getenv
    // returned.
    explicit EnvironmentScope(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~EnvironmentScope() {
        // An empty optional means that the variable did not exist, which is different from an
        // empty value, so it is removed again instead of being set.
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(SdlWindowTest, WithoutADisplayAWindowIsRefusedWithNoDisplayError) {
    // SDL would go to the named driver and might then open without any display, so the refusal
    // could not be observed.
    if (std::getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "SDL_VIDEODRIVER names a driver";
    TempDir dir;
    // The values are saved before they are removed, and the destructors bring them back however
    // the test ends.
    EnvironmentScope display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_THROW((SdlApp{SdlAppOptions{.dataDir = dir.Path()}}), engine::sdl::NoDisplayError);
}

TEST(SdlWindowTest, AWindowDrawsReadsBackAndClosesOnQuit) {
    if (!test_display::VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is missing";
    // Declared before the app so that it is destroyed after it: the window must be closed while
    // its display is still running.
    test_display::VirtualDisplay screen;
    TempDir dir;
    SdlApp app{SdlAppOptions{.width = 240, .height = 320, .dataDir = dir.Path()}};
    World& world = app.GetWorld();
    auto& recorder = world.CreateObject("recorder").AddComponent<Recorder>();
    world.CreateObject("red").AddComponent<Image>().SetColor(kRed);
    app.Renderer().SetBackgroundColor(kBlue);
    EXPECT_TRUE(app.RunFrame());

    // SDL does not promise what the back buffer holds after a frame has been presented, so the
    // scene is drawn once more before its pixels are read.
    app.Renderer().Draw();
    PixelBuffer frame = app.Backend().ReadPixels();
    // Compared with the size the platform reports and not with 240 by 320, since a window may be
    // given a different size from the one requested.
    ASSERT_EQ(frame.width, app.GetPlatform().ScreenWidth());
    ASSERT_EQ(frame.height, app.GetPlatform().ScreenHeight());
    EXPECT_PIXEL(frame, frame.width / 2, frame.height / 2, kRed);
    EXPECT_PIXEL(frame, 2, 2, kBlue);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(app.RunFrame());
    EXPECT_TRUE(app.Ended());
    // Just the quit entries are counted, because a real window can also bring focus notifications
    // that would upset a comparison of the whole list.
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "quit"), 1);
}

}  // namespace
