// The scenario runner without the game: the script parser (every command, its arguments,
// comments, line numbers), and the runner's own work on a tiny headless scene (finding active
// objects, tapping their centre through hit testing, the game quitting mid-script, a failing
// command named by its line) and the state dump's preferences and active objects.
#include "app/ScenarioRunner.h"
#include "app/StateDump.h"
#include "engine/Prefs.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using scenario::Command;
using scenario::Op;
using scenario::ParseScript;
using scenario::ScriptError;

namespace {

Command ParseOne(const std::string& line) {
    std::vector<Command> script = ParseScript(line);
    if (script.size() != 1) throw std::logic_error("expected one command from '" + line + "'");
    return script.front();
}

// What a line should parse into; fields a command does not use stay at their defaults.
struct GoodLine {
    const char* text;
    Op op;
    int frames = 0;
    int count = 0;
    std::array<int, 4> index{};
    engine::Vec2 pixel{};
    std::string name;
};

TEST(ScenarioParser, EveryCommandWithItsArguments) {
    const std::vector<GoodLine> cases = {
        {"wait 1", Op::Wait, 60},
        // Rounded up to whole frames; one frame's worth stays one frame.
        {"wait 0.25", Op::Wait, 15},
        {"wait 0.01", Op::Wait, 1},
        {"wait 0.0166667", Op::Wait, 1},
        {"wait 0", Op::Wait, 0},
        {"frames 7", Op::Frames, 7},
        {"choose CustomField_3", Op::Choose, 0, 0, {}, {}, "CustomField_3"},
        {"tap-cell 1 2", Op::TapCell, 0, 0, {1, 2, 0, 0}},
        {"tap-slot 0 4", Op::TapSlot, 0, 0, {0, 4, 0, 0}},
        {"move 1 1 3 4", Op::Move, 0, 0, {1, 1, 3, 4}},
        {"press HammerConfirm", Op::Press, 0, 0, {}, {}, "HammerConfirm"},
        {"tap 360.5 12", Op::Tap, 0, 0, {}, {360.5f, 12}},
        {"back", Op::Back},
        {"app pause", Op::AppPause},
        {"app resume", Op::AppResume},
        {"app focus-lost", Op::AppFocusLost},
        {"app focus", Op::AppFocus},
        {"app quit", Op::AppQuit},
        {"state", Op::State},
        {"screenshot docs/in-game.png", Op::Screenshot, 0, 0, {}, {}, "docs/in-game.png"},
        {"autoplay 40", Op::Autoplay, 0, 40},
        {"autoplay-keys 40", Op::AutoplayKeys, 0, 40},
        {"key Right", Op::Key, 0, 0, {}, {}, "Right"},
        {"key Escape", Op::Key, 0, 0, {}, {}, "Escape"},
        {"settle", Op::Settle},
        // Spacing and a trailing comment do not change a command.
        {"\t move  2 3\t4 5   # to the corner", Op::Move, 0, 0, {2, 3, 4, 5}},
    };
    for (const GoodLine& g : cases) {
        SCOPED_TRACE(g.text);
        try {
            Command c = ParseOne(g.text);
            EXPECT_EQ(c.line, 1);
            EXPECT_EQ(c.op, g.op);
            EXPECT_EQ(c.frames, g.frames);
            EXPECT_EQ(c.count, g.count);
            EXPECT_EQ(c.index, g.index);
            EXPECT_FLOAT_EQ(c.pixel.x, g.pixel.x);
            EXPECT_FLOAT_EQ(c.pixel.y, g.pixel.y);
            EXPECT_EQ(c.name, g.name);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // What a key does is settled as the script is read: Escape is the back key.
    EXPECT_TRUE(ParseOne("key Escape").keyIsBack);
    EXPECT_FALSE(ParseOne("key Return").keyIsBack);
    EXPECT_EQ(ParseOne("key Return").key, engine::Key::Return);
    EXPECT_EQ(ParseOne("key PageUp").key, engine::Key::PageUp);
    // The text kept for messages is the words without spacing or comment.
    EXPECT_EQ(ParseOne("\t move  2 3\t4 5   # to the corner").text, "move 2 3 4 5");
}

struct BadLine {
    const char* text;
    const char* message;  // part of what() after "script line 1: "
};

TEST(ScenarioParser, RefusesBadCommandsAndArgumentsNamingTheLine) {
    const std::vector<BadLine> cases = {
        {"jump", "unknown command 'jump'"},
        {"Wait 1", "unknown command 'Wait'"},
        {"wait", "'wait' takes a number of seconds, got 0"},
        {"wait 1 2", "'wait' takes a number of seconds, got 2"},
        {"wait -1", "not '-1'"},
        {"wait soon", "not 'soon'"},
        {"wait nan", "not 'nan'"},
        {"wait inf", "not 'inf'"},
        {"wait 100000", "more than a day"},
        {"frames 1.5", "not '1.5'"},
        {"frames -2", "not '-2'"},
        {"choose Circle", "not 'Circle'"},
        {"choose", "'choose' takes a field shape"},
        {"tap-cell 1", "'tap-cell' takes two board indices I J, got 1"},
        {"tap-slot 1 x", "a board index J"},
        {"tap-cell -1 0", "not '-1'"},
        {"move 1 1 3", "four board indices"},
        {"move 1 1 3 4 5", "got 5"},
        {"press", "an object name"},
        {"press Two Words", "got 2"},
        {"tap 10", "a pixel X Y"},
        {"tap 10 -1", "not '-1'"},
        {"back now", "'back' takes no argument"},
        {"state all", "'state' takes no argument"},
        {"app", "an event"},
        {"app sleep", "unknown app event 'sleep'"},
        {"screenshot", "a file name"},
        {"autoplay 0", "not '0'"},
        {"autoplay many", "not 'many'"},
        {"settle 3", "'settle' takes no argument"},
        {"key", "'key' takes an SDL key name"},
        {"key Left Right", "got 2"},
        {"key Rigth", "not 'Rigth'"},
        {"key F5", "not 'F5'"},
        {"autoplay-keys 0", "not '0'"},
        {"screenshot shot.png\r\r", "a control character (code 13) at column 20"},
        {"press Pause\x01" "Button", "a control character (code 1) at column 12"},
        {"wait 1 # a comment\x7f", "a control character (code 127)"},
    };
    for (const BadLine& b : cases) {
        SCOPED_TRACE(b.text);
        try {
            ParseScript(b.text);
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.Line(), 1);
            std::string what = e.what();
            EXPECT_EQ(what.rfind("script line 1: ", 0), 0u) << what;
            EXPECT_NE(what.find(b.message), std::string::npos) << what;
        }
    }
}

// A NUL in a file name would write another file than the one named.
TEST(ScenarioParser, RefusesANulInAFileName) {
    const std::string text("state\nscreenshot doc\0s/in-game.png\n", 35);
    try {
        ParseScript(text);
        FAIL() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Line(), 2);
        EXPECT_STREQ(e.what(), "script line 2: a control character (code 0) at column 15");
    }
}

TEST(ScenarioParser, SkipsBlankLinesAndCommentsAndCountsEveryLine) {
    const std::string text =
        "# a first run\n"
        "\n"
        "choose Hexagon\r\n"
        "   \t\n"
        "  # indented comment\n"
        "wait 1 # settle\n"
        "state";  // no final line break
    std::vector<Command> script = ParseScript(text);
    ASSERT_EQ(script.size(), 3u);
    EXPECT_EQ(script[0].line, 3);
    EXPECT_EQ(script[0].name, "Hexagon");  // the carriage return is not part of the word
    EXPECT_EQ(script[1].line, 6);
    EXPECT_EQ(script[1].text, "wait 1");
    EXPECT_EQ(script[2].line, 7);
    EXPECT_TRUE(ParseScript("").empty());
    EXPECT_TRUE(ParseScript("\n\n# nothing\n").empty());
}

TEST(ScenarioParser, ErrorNamesTheLineNumberAfterBlankAndCommentLines) {
    try {
        ParseScript("state\n\n# then\nwait 1\n\njump 3\nstate\n");
        FAIL() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Line(), 6);
        EXPECT_STREQ(e.what(), "script line 6: unknown command 'jump'");
    }
}

// --- The runner on a tiny scene ---

// Counts its taps.
class Counter : public engine::Component {
public:
    int clicks = 0;
};

class RunnerFixture : public ::testing::Test {
protected:
    RunnerFixture() {
        dir = std::filesystem::temp_directory_path() /
              ("vexalon-runner-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        engine::sdl::SdlAppOptions options;
        options.headless = true;
        options.dataDir = dir.string();
        app = std::make_unique<engine::sdl::SdlApp>(options);
    }
    ~RunnerFixture() override {
        app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    engine::World& World() { return app->GetWorld(); }

    // A tappable image; its pivot may put the object's position off its centre.
    Counter& ButtonAt(const std::string& name, engine::GameObject* parent, engine::Vec2 at,
                      engine::Vec2 pivot = {0.5f, 0.5f}) {
        engine::GameObject& o = World().CreateObject(name, parent);
        o.SetAnchoredPosition(at);
        o.SetSize({100, 60});
        o.SetPivot(pivot);
        o.AddComponent<engine::Image>();
        Counter& counter = o.AddComponent<Counter>();
        o.AddComponent<engine::Button>().onClick.Add([&counter] { ++counter.clicks; });
        return counter;
    }

    void Run(const std::string& text) {
        scenario::ScenarioRunner(*app, out).Run(ParseScript(text));
    }

    // State lines printed so far.
    long Lines() const {
        std::string text = out.str();
        return std::count(text.begin(), text.end(), '\n');
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::sdl::SdlApp> app;
    std::ostringstream out;
};

TEST_F(RunnerFixture, PressTapsTheCentreOfTheActiveObjectOfThatName) {
    engine::GameObject& panel = World().CreateObject("panel");
    engine::GameObject& hidden = World().CreateObject("hiddenPanel");
    // The first object of the name sits in an inactive subtree: press must pass it by.
    Counter& inactive = ButtonAt("Go", &hidden, {0, 0});
    hidden.SetActive(false);
    // Pivot at the bottom-left corner: the object's position is not its centre.
    Counter& live = ButtonAt("Go", &panel, {200, -300}, {0, 0});
    // A neighbour that a tap at the object's position (rather than its centre) would reach.
    Counter& corner = ButtonAt("Corner", &panel, {160, -320});

    Run("press Go\nframes 1\n");

    EXPECT_EQ(live.clicks, 1);
    EXPECT_EQ(inactive.clicks, 0);
    EXPECT_EQ(corner.clicks, 0);
    EXPECT_EQ(scenario::FindActiveObject(World(), "Go"), &live.gameObject());
    engine::Vec2 centre = scenario::CanvasCentre(live.gameObject());
    EXPECT_FLOAT_EQ(centre.x, 250);
    EXPECT_FLOAT_EQ(centre.y, -270);
}

TEST_F(RunnerFixture, PressOnACoveredButtonReachesTheCoverOnly) {
    Counter& below = ButtonAt("Below", nullptr, {0, 0});
    // Drawn later, so on top: a blocker with an image and no button swallows the tap.
    engine::GameObject& cover = World().CreateObject("cover");
    cover.SetSize({720, 1280});
    cover.AddComponent<engine::Image>();

    Run("press Below\nframes 1\n");
    EXPECT_EQ(below.clicks, 0);

    cover.SetActive(false);
    Run("press Below\nframes 1\n");
    EXPECT_EQ(below.clicks, 1);
}

TEST_F(RunnerFixture, ATapReachesTheGameOnlyInTheNextFrame) {
    Counter& button = ButtonAt("Go", nullptr, {0, 0});
    Run("tap 360 640\n");  // the screen's centre is the canvas origin
    EXPECT_EQ(button.clicks, 0);
    Run("frames 1\n");
    EXPECT_EQ(button.clicks, 1);
}

TEST_F(RunnerFixture, AFailingCommandNamesItsLineAndTheCommandsBeforeItRan) {
    Counter& button = ButtonAt("Go", nullptr, {0, 0});
    try {
        Run("press Go\nframes 1\n\nstate\npress Gone\nstate\n");
        FAIL() << "ran on";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Line(), 5);
        EXPECT_STREQ(e.what(), "script line 5: 'press Gone': no active object named 'Gone'");
    }
    EXPECT_EQ(button.clicks, 1);
    // One state line, from line 4; line 6 never ran.
    EXPECT_EQ(Lines(), 1);
}

TEST_F(RunnerFixture, BoardCommandsWithoutABoardFailAndTapsOffTheScreenAreRefused) {
    for (const char* line : {"tap-cell 1 1", "tap-slot 0 0", "autoplay 3", "tap 720 10"}) {
        SCOPED_TRACE(line);
        std::ostringstream sink;
        try {
            scenario::ScenarioRunner(*app, sink).Run(ParseScript(line));
            ADD_FAILURE() << "ran";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.Line(), 1);
        }
    }
}

// Asks the platform to quit when tapped, as the quit dialog's yes button does.
TEST_F(RunnerFixture, TheGameQuittingEndsTheScriptThere) {
    engine::GameObject& o = World().CreateObject("QuitYes");
    o.AddComponent<engine::Image>();
    engine::World* world = &World();
    o.AddComponent<engine::Button>().onClick.Add([world] { world->GetPlatform().Quit(); });

    Run("state\npress QuitYes\nwait 1\nstate\npress Nothing\n");

    EXPECT_TRUE(app->Ended());
    // The run stopped in the frame that quit: the later state line and the failing press
    // were never run.
    EXPECT_EQ(Lines(), 1);
    EXPECT_LE(World().FrameCount(), 2u);
}

TEST_F(RunnerFixture, StateReportsEveryPreferenceWithDefaultsAndTheActiveScreens) {
    World().Prefs().SetInt("coins", 600);
    World().Prefs().SetInt("MusicOn", 0);
    engine::GameObject& main = World().CreateObject("mainScreen");
    World().CreateObject("HomeButton", &main);
    engine::GameObject& pause = World().CreateObject("pauseMenu");
    World().CreateObject("ResumeButton", &pause);
    pause.SetActive(false);

    nlohmann::ordered_json dump = scenario::DumpState(World());

    ASSERT_TRUE(dump.contains("prefs"));
    const nlohmann::ordered_json& prefs = dump["prefs"];
    ASSERT_EQ(prefs.size(), scenario::GamePreferenceKeys().size());
    for (const scenario::PreferenceKey& k : scenario::GamePreferenceKeys()) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(prefs.contains(k.name));
        int expected = k.defaultValue;
        if (std::string(k.name) == "coins") expected = 600;
        if (std::string(k.name) == "MusicOn") expected = 0;
        EXPECT_EQ(prefs.value(k.name, -99), expected);
    }
    EXPECT_EQ(prefs.value("SfxOn", -1), 1);
    EXPECT_EQ(dump.value("coins", -1), 600);
    // Only what is active in the hierarchy, in the watched order (screens before buttons).
    EXPECT_EQ(dump["active"], nlohmann::ordered_json::parse(R"(["mainScreen","HomeButton"])"));
    // No game in this scene: the board's values are empty.
    EXPECT_TRUE(dump["state"].is_null());
    EXPECT_TRUE(dump["cells"].empty());
}

}  // namespace
