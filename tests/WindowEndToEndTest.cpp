// The windowed game end to end: xdotool clicks at screen coordinates on an X display of the
// test's own, and screenshots of the window read back with XGetImage show that each step
// reached the screen.
#include "VirtualDisplay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
// After gtest: Xlib's macros (None, Bool, Status...) break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The game's seed: one whose first run merges the tutorial's cells once, and whose three new
// cells after it merge nothing, so the board stands as the steps below expect it. The
// first-run test below replays the same taps headless and says when this seed no longer does.
constexpr const char* kSeed = "2";

// The window is 450 x 800: the 720 x 1280 reference canvas at a scale of 0.625. The points
// below are window pixels, the centres the headless runner taps for these objects at the
// same size (its `press`, `choose`, `tap-cell` and `tap-slot` on a first run's Hexagon field).
struct Point {
    int x, y;
};
constexpr int kWidth = 450;
constexpr int kHeight = 800;
constexpr Point kModeHexagon{84, 316};
constexpr Point kTutorialCell{123, 497};  // board (1, 1)
constexpr Point kTutorialSlot{148, 361};  // board (1, 4)
constexpr Point kPauseButton{43, 46};
constexpr Point kResumeButton{225, 329};
constexpr Point kPauseSettings{325, 446};
constexpr Point kPauseHome{225, 446};
constexpr Point kLeaveHome{302, 450};  // the question's Home, beside its Stay
constexpr Point kSfxSwitch{85, 278};
constexpr Point kMusicSwitch{170, 278};
// Alone in its row while the game's links have no address.
constexpr Point kShareButton{225, 541};
constexpr Point kSettingsClose{391, 165};

struct Box {
    int x0, y0, x1, y1;  // half-open, window pixels
};
constexpr Box kTitle{40, 120, 410, 200};           // "Vexalon" on the main screen
constexpr Box kHexagonIcon{50, 275, 118, 335};     // the blue field picture on Mode_Hexagon
constexpr Box kScoreDigits{180, 38, 270, 84};      // the score's number
constexpr Box kCellHint{80, 455, 166, 539};        // the ring around the tutorial's cell
constexpr Box kSlotHint{104, 317, 192, 405};       // the ring around the tutorial's slot
constexpr Box kSlotHintText{60, 251, 235, 283};    // "Now tap here" above it
constexpr Box kResumeFace{110, 300, 340, 355};     // the pause panel's Resume button
constexpr Box kPausePanel{60, 210, 390, 550};      // where the pause panel stands
constexpr Box kSettingsTitle{140, 155, 310, 200};  // "Settings" on the settings panel
constexpr Box kLeaveStay{100, 425, 195, 475};      // the question's Stay button

Box Around(Point p, int half) { return {p.x - half, p.y - half, p.x + half, p.y + half}; }

struct Rgb {
    int r, g, b;
};
bool IsLight(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool IsOrange(Rgb c) { return c.r > 200 && c.g > 100 && c.g < 200 && c.b < 90; }
bool IsYellow(Rgb c) { return c.r > 200 && c.g > 150 && c.b < 110; }
bool IsTeal(Rgb c) { return c.r < 120 && c.g > 150 && c.b > 130; }
bool IsGreen(Rgb c) { return c.g > 150 && c.g > c.r + 50 && c.g > c.b + 20; }
bool IsBlue(Rgb c) { return c.b > 180 && c.r < 140 && c.b > c.g; }

struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    Rgb At(int x, int y) const {
        const std::size_t k = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[k], rgb[k + 1], rgb[k + 2]};
    }
    int Count(Box box, bool (*match)(Rgb)) const {
        int n = 0;
        for (int y = std::max(box.y0, 0); y < std::min(box.y1, height); ++y)
            for (int x = std::max(box.x0, 0); x < std::min(box.x1, width); ++x)
                if (match(At(x, y))) ++n;
        return n;
    }
    // Pixels of the box whose colour differs noticeably from the other frame's.
    int Differing(const Frame& other, Box box) const {
        int n = 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                Rgb a = At(x, y), b = other.At(x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++n;
            }
        return n;
    }
    void SavePpm(const fs::path& file) const {
        std::ofstream out(file, std::ios::binary);
        out << "P6\n" << width << ' ' << height << "\n255\n";
        out.write(reinterpret_cast<const char*>(rgb.data()),
                  static_cast<std::streamsize>(rgb.size()));
    }
};

struct CommandResult {
    int status = -1;
    std::string out;
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) result.out += buffer.data();
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vexalon-e2e-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The game's process; killed when a failure leaves it running.
class GameProcess {
public:
    GameProcess(const fs::path& dataDir, const fs::path& binDir,
                std::vector<std::string> options = {}) {
        const std::string path =
            binDir.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
        std::vector<std::string> args = {VEXALON_EXECUTABLE, "--data-dir", dataDir.string()};
        args.insert(args.end(), {"--width", std::to_string(kWidth), "--height",
                                 std::to_string(kHeight), "--seed", kSeed});
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            setenv("PATH", path.c_str(), 1);
            execv(VEXALON_EXECUTABLE, argv.data());
            _exit(127);
        }
        if (pid_ < 0) throw std::runtime_error("fork failed");
    }
    ~GameProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Reaps a process that has ended, so the guard never signals a reused id.
    bool Running() {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }
    void Terminate() const { kill(pid_, SIGTERM); }
    pid_t Id() const { return pid_; }
    // The exit status once the process has ended within the time, or nothing.
    std::optional<int> WaitExit(std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
};

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

class WindowEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test_display::VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is missing";
        if (RunCommand("command -v xdotool").status != 0) GTEST_SKIP() << "xdotool is missing";
        // The game, xdotool and Xlib below all find the display through DISPLAY.
        screen_.emplace();
        display_.reset(XOpenDisplay(screen_->Name().c_str()));
        ASSERT_TRUE(display_) << "cannot open the display " << screen_->Name();
        fs::remove_all(shotsDir_);
        fs::create_directories(shotsDir_);
        // Share opens the picture it saved; a stand-in records the link instead.
        fs::create_directories(bin_);
        std::ofstream stub(bin_ / "xdg-open");
        stub << "#!/bin/sh\necho \"$1\" >> '" << (dir_.Path() / "opened.txt").string() << "'\n";
        stub.close();
        fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
    }

    Frame Grab() const {
        Frame frame;
        XImage* image = XGetImage(display_.get(), DefaultRootWindow(display_.get()), originX_,
                                  originY_, kWidth, kHeight, AllPlanes, ZPixmap);
        if (!image) throw std::runtime_error("XGetImage failed");
        frame.width = kWidth;
        frame.height = kHeight;
        frame.rgb.reserve(static_cast<std::size_t>(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                unsigned long p = XGetPixel(image, x, y);
                frame.rgb.push_back(static_cast<unsigned char>((p & image->red_mask) >> 16));
                frame.rgb.push_back(static_cast<unsigned char>((p & image->green_mask) >> 8));
                frame.rgb.push_back(static_cast<unsigned char>(p & image->blue_mask));
            }
        XDestroyImage(image);
        return frame;
    }

    // Polls the window until the condition has held on three grabs in a row, so a panel has
    // stopped sliding; a settled step also waits for the picture to stop changing (a
    // travelling or merging cell). The last grab is saved under the step's name.
    Frame WaitFor(const std::string& step, const std::function<bool(const Frame&)>& condition,
                  bool settled = true) {
        const auto end = Clock::now() + std::chrono::seconds(20);
        int held = 0;
        Frame frame, previous;
        while (Clock::now() < end && held < 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            previous = std::move(frame);
            frame = Grab();
            const bool still =
                !settled ||
                (!previous.rgb.empty() && frame.Differing(previous, {0, 0, kWidth, kHeight}) < 20);
            held = condition(frame) && still ? held + 1 : 0;
        }
        frame.SavePpm(shotsDir_ / (std::to_string(++shots_) + "-" + step + ".ppm"));
        EXPECT_EQ(held, 3) << "the window never showed: " << step << " (see " << shotsDir_ << ")";
        return frame;
    }

    void Click(Point p) const {
        const std::string command = "xdotool mousemove " + std::to_string(originX_ + p.x) + " " +
                                    std::to_string(originY_ + p.y) + " click 1";
        ASSERT_EQ(RunCommand(command).status, 0) << command;
    }

    // Finds the game's window, by its process and title, and where it sits on the screen.
    void FindWindow(pid_t game) {
        CommandResult search = RunCommand("timeout 20 xdotool search --sync --all --pid " +
                                          std::to_string(game) + " --name '^Vexalon$'");
        ASSERT_EQ(search.status, 0) << "no Vexalon window of process " << game << " appeared";
        std::istringstream ids(search.out);
        std::string id;
        ASSERT_TRUE(ids >> id);
        CommandResult geometry = RunCommand("xdotool getwindowgeometry --shell " + id);
        ASSERT_EQ(geometry.status, 0);
        std::istringstream lines(geometry.out);
        int width = 0, height = 0;
        for (std::string line; std::getline(lines, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X") originX_ = value;
            if (key == "Y") originY_ = value;
            if (key == "WIDTH") width = value;
            if (key == "HEIGHT") height = value;
        }
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
    }

    std::string Opened() const {
        std::ifstream in(dir_.Path() / "opened.txt");
        std::string text;
        std::getline(in, text);
        return text;
    }

    TempFolder dir_;
    fs::path bin_ = dir_.Path() / "bin";
    fs::path data_ = dir_.Path() / "data";
    // In the build folder, not the temporary one: what the window showed at each step, kept
    // until the next run.
    fs::path shotsDir_ = VEXALON_E2E_SCREENS;
    std::optional<test_display::VirtualDisplay> screen_;
    std::unique_ptr<Display, DisplayCloser> display_;
    int originX_ = 0, originY_ = 0;
    int shots_ = 0;
};

// A window's run ends its process without taking down the sound, the renderer and the window,
// once what it keeps is written: preferences changed moments before the end (they wait a second
// for more changes otherwise) are on disk when the process is gone, no temporary file is left
// beside them, and the next run reads them back.
TEST(WindowQuit, WhatAWindowedRunChangedIsOnDiskOnceItsProcessHasEnded) {
    if (!test_display::VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is missing";
    test_display::VirtualDisplay screen;
    TempFolder dir;
    const fs::path data = dir.Path() / "data";
    for (const char* frames : {"1", "30"}) {
        SCOPED_TRACE(std::string("frames ") + frames);
        fs::remove_all(data);
        GameProcess game(data, dir.Path(),
                         {"--frames", frames, "--pref", "undoBonusLevel=2", "--pref",
                          "hummerBonusLevel=3", "--pref", "MusicOn=0"});
        ASSERT_EQ(game.WaitExit(std::chrono::seconds(60)), std::optional<int>(0));

        std::ifstream in(data / "prefs.json");
        ASSERT_TRUE(in) << "no prefs.json after the run";
        const nlohmann::json prefs = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(prefs.is_discarded()) << "prefs.json is not whole";
        EXPECT_EQ(prefs.value("undoBonusLevel", -1), 2) << prefs.dump();
        EXPECT_EQ(prefs.value("hummerBonusLevel", -1), 3) << prefs.dump();
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << entry.path();

        const fs::path script = dir.Path() / "state.vxs";
        std::ofstream(script) << "wait 0.1\nstate\n";
        CommandResult again =
            RunCommand(std::string(VEXALON_EXECUTABLE) + " --headless --data-dir '" +
                       data.string() + "' --script '" + script.string() + "'");
        ASSERT_EQ(again.status, 0);
        const nlohmann::json state = nlohmann::json::parse(again.out, nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << again.out;
        for (const auto& [key, value] :
             {std::pair{"undoBonusLevel", 2}, {"hummerBonusLevel", 3}, {"MusicOn", 0}})
            EXPECT_EQ(state.at("prefs").at(key), value) << key;
    }
}

// The window test's taps, played headless on its seed: the tutorial's merge scores its one
// point, and the three cells that come after it merge nothing. Until the spawns draw from a
// stream of their own, the window's effects draw from the same one, at their frames' pace; the
// seed was also tried with up to a hundred extra draws before the spawn, and the tutorial's cell
// stayed on its slot each time.
TEST(WindowEndToEndSeed, TheFirstRunMergesOnceAndItsNewCellsMergeNothing) {
    TempFolder dir;
    const fs::path script = dir.Path() / "first-run.vxs";
    std::ofstream(script) << "wait 0.5\nchoose Hexagon\nwait 1\ntap-cell 1 1\nwait 0.5\n"
                             "tap-slot 1 4\nwait 3\nstate\n";
    const CommandResult run = RunCommand(
        std::string("'") + VEXALON_EXECUTABLE + "' --headless --seed " + kSeed + " --data-dir '" +
        (dir.Path() / "data").string() + "' --script '" + script.string() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    const nlohmann::json state = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(state.is_object()) << run.out;
    const std::string seedNote = std::string("seed ") + kSeed +
                                 " no longer plays the first run "
                                 "the window test expects; choose another: " +
                                 run.out;
    EXPECT_EQ(state.value("score", -1), 1) << seedNote;
    const nlohmann::json cells = state.value("cells", nlohmann::json::array());
    EXPECT_NE(std::find(cells.begin(), cells.end(), nlohmann::json{1, 4, 2}), cells.end())
        << seedNote;
    // The tutorial's nine cells, less the four merged into one, and three new ones.
    EXPECT_EQ(cells.size(), 9u) << seedNote;
}

TEST_F(WindowEndToEndTest, FirstRunTutorialPauseSettingsShareAndHome) {
    GameProcess game(data_, bin_);
    ASSERT_NO_FATAL_FAILURE(FindWindow(game.Id()));

    auto mainScreen = [](const Frame& f) {
        return f.Count(kTitle, IsLight) > 2000 && f.Count(kHexagonIcon, IsBlue) > 500;
    };
    WaitFor("main-screen", mainScreen);

    Click(kModeHexagon);
    const Frame tutorial = WaitFor(
        "tutorial-cell-hint",
        [](const Frame& f) {
            return f.Count(kCellHint, IsYellow) > 300 && f.Count(kTitle, IsLight) < 500;
        },
        false);
    ASSERT_FALSE(HasFailure());

    Click(kTutorialCell);
    WaitFor(
        "tutorial-slot-hint",
        [](const Frame& f) {
            return f.Count(kSlotHint, IsTeal) > 300 && f.Count(kSlotHintText, IsLight) > 300 &&
                   f.Count(kCellHint, IsYellow) < 100;
        },
        false);
    ASSERT_FALSE(HasFailure());

    // The merge scores a point: the score's number is redrawn, the raised cell (a green 4)
    // stands on the slot, and the hints are gone.
    Click(kTutorialSlot);
    const Frame merged = WaitFor("merged", [&tutorial](const Frame& f) {
        return f.Differing(tutorial, kScoreDigits) > 30 && f.Count(kScoreDigits, IsLight) > 100 &&
               f.Count(kSlotHintText, IsLight) < 100 &&
               f.Count(Around(kTutorialSlot, 18), IsGreen) > 600;
    });
    ASSERT_FALSE(HasFailure());

    Click(kPauseButton);
    WaitFor("paused", [&merged](const Frame& f) {
        return f.Count(kResumeFace, IsOrange) > 4000 && f.Differing(merged, kPausePanel) > 20000;
    });
    Click(kResumeButton);
    WaitFor("resumed",
            [&merged](const Frame& f) { return f.Differing(merged, kPausePanel) < 2000; });
    ASSERT_FALSE(HasFailure());

    Click(kPauseButton);
    WaitFor("paused-again", [](const Frame& f) { return f.Count(kResumeFace, IsOrange) > 4000; });
    Click(kPauseSettings);
    auto switchOn = [](const Frame& f, Point p) { return f.Count(Around(p, 24), IsOrange) > 1000; };
    WaitFor("settings", [&](const Frame& f) {
        return f.Count(kSettingsTitle, IsLight) > 1000 && switchOn(f, kSfxSwitch) &&
               switchOn(f, kMusicSwitch);
    });
    ASSERT_FALSE(HasFailure());

    // Each switch's face turns from orange to grey by itself.
    Click(kSfxSwitch);
    WaitFor("effects-off",
            [&](const Frame& f) { return !switchOn(f, kSfxSwitch) && switchOn(f, kMusicSwitch); });
    Click(kMusicSwitch);
    WaitFor("music-off",
            [&](const Frame& f) { return !switchOn(f, kSfxSwitch) && !switchOn(f, kMusicSwitch); });

    // The picture is saved in the data folder and no viewer opens over the game.
    Click(kShareButton);
    const fs::path picture = data_ / "Screenshot.png";
    const auto shareEnd = Clock::now() + std::chrono::seconds(20);
    while (!fs::exists(picture) && Clock::now() < shareEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(fs::exists(picture) && fs::file_size(picture) > 0) << picture;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Opened(), "");

    Click(kSettingsClose);
    // Closing the settings goes back to the pause panel they were opened from.
    WaitFor("paused-for-home", [](const Frame& f) {
        return f.Count(kSettingsTitle, IsLight) < 200 && f.Count(kResumeFace, IsOrange) > 4000;
    });
    Click(kPauseHome);
    // The game has its tutorial's move: Home asks first.
    WaitFor("home-asked", [](const Frame& f) { return f.Count(kLeaveStay, IsOrange) > 2000; });
    Click(kLeaveHome);
    WaitFor("home", mainScreen);
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(game.Running());
    game.Terminate();
    EXPECT_EQ(game.WaitExit(std::chrono::seconds(10)), std::optional<int>(0));
}

}  // namespace
