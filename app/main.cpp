// Vexalon's entry point: reads the command line, starts the SDL shell in a window or
// headless, builds the scene and runs it, or plays a scenario script on it.
#include "app/GameScene.h"
#include "app/SaveCopy.h"
#include "app/ScenarioRunner.h"
#include "app/StateDump.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderBackend.h"
#include "progress/GameConfig.h"

#include <SDL.h>

#include <charconv>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "usage: vexalon [options]\n"
    "  --headless          run without a window (no display needed)\n"
    "  --frames N          run N frames, then quit (headless: default 1)\n"
    "  --screenshot FILE   headless: save the last frame as a PNG file\n"
    "  --seed N            seed of the random generator (headless: default 1)\n"
    "  --data-dir DIR      keep saved games and settings in DIR\n"
    "  --width W           window width in points, or headless width in pixels\n"
    "  --height H          window height in points, or headless height in pixels\n"
    "                      (default: a 450x800 window, 720x1280 headless)\n"
    "  --offline           report no internet connection\n"
    "  --safe-area T,B     headless: a phone's notch and home bar, T and B pixels tall\n"
    "  --vibrate           headless: a device that vibrates (its switch in the settings)\n"
    "  --verbose           show the game's log lines on the terminal too, not only its\n"
    "                      warnings and errors (they are always in DIR/vexalon.log)\n"
    "  --date YYYY-MM-DD   the daily game's date (default: the device's own)\n"
    "  --pref KEY=VALUE    write a preference before start-up (repeatable); keys:\n"
    "                      coins, tutorialProgress, isBestSrore, undoBonusLevel,\n"
    "                      hummerBonusLevel, continueCounter, bonusTipShowed,\n"
    "                      bonusTipShowAfterUse, SfxOn, MusicOn, lastGamesUpdateVersion\n"
    "  --script FILE       headless: play the scenario script FILE ('-': standard input)\n"
    "                      and print its state lines; see docs/headless.md\n"
    "  --real-time         with --script: frames at the wall clock's pace, 60 a second\n"
    "  --export FILE       write a copy of the saved games and preferences to FILE, then end\n"
    "  --import FILE       make the copy in FILE the saved games and preferences, then end;\n"
    "                      a damaged copy is refused and changes nothing\n"
    "  --help              show this text\n";

// A script is read whole before it is parsed; nothing sensible is longer.
constexpr std::size_t kMaxScriptBytes = 4u << 20;

struct Options {
    engine::sdl::SdlAppOptions app;
    std::optional<std::uint64_t> seed;
    std::optional<int> frames;
    std::string screenshot;
    std::vector<std::pair<std::string, int>> prefs;
    std::optional<std::string> script;
    bool realTime = false;
    std::string exportTo;
    std::string importFrom;
    std::optional<rules::Date> date;
    bool help = false;
    bool verbose = false;
};

// A parse error: the message for the user, who then gets exit code 2.
struct UsageError {
    std::string message;
};

template <class T>
T Number(std::string_view option, std::string_view text, T min) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < min)
        throw UsageError{std::string(option) + " needs a whole number of at least " +
                         std::to_string(min) + ", not '" + std::string(text) + "'"};
    return value;
}

// KEY=VALUE with one of the game's preference keys and a whole number.
std::pair<std::string, int> Preference(std::string_view text) {
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        throw UsageError{"--pref needs KEY=VALUE, not '" + std::string(text) + "'"};
    std::string key(text.substr(0, eq));
    bool known = false;
    for (const scenario::PreferenceKey& k : scenario::GamePreferenceKeys())
        known = known || key == k.name;
    if (!known) throw UsageError{"--pref: the game uses no preference '" + key + "'"};
    std::string_view number = text.substr(eq + 1);
    int value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc{} || end != number.data() + number.size())
        throw UsageError{"--pref " + key + " needs a whole number, not '" + std::string(number) +
                         "'"};
    return {key, value};
}

// The folder of the caches made at build time, first-start/ beside the executable; empty
// when SDL cannot tell where that is.
std::string ShippedFirstStart() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string folder = std::string(base) + "first-start";
    SDL_free(base);
    return folder;
}

Options Parse(int argc, char** argv) {
    Options o;
    // The first frame waits on no sound device (opening one can take tens of milliseconds);
    // the music's first notes are made after it, as in the browser.
    o.app.audioAfterFirstFrame = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) throw UsageError{std::string(arg) + " needs a value"};
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--headless") {
            o.app.headless = true;
        } else if (arg == "--export") {
            o.exportTo = value();
            if (o.exportTo.empty()) throw UsageError{"--export needs a file name"};
        } else if (arg == "--import") {
            o.importFrom = value();
            if (o.importFrom.empty()) throw UsageError{"--import needs a file name"};
        } else if (arg == "--real-time") {
            o.realTime = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--safe-area") {
            const std::string_view text = value();
            const std::size_t comma = text.find(',');
            if (comma == std::string_view::npos)
                throw UsageError{"--safe-area needs TOP,BOTTOM, not '" + std::string(text) + "'"};
            o.app.safeTop = static_cast<float>(Number<int>(arg, text.substr(0, comma), 0));
            o.app.safeBottom = static_cast<float>(Number<int>(arg, text.substr(comma + 1), 0));
        } else if (arg == "--offline") {
            o.app.offline = true;
        } else if (arg == "--vibrate") {
            o.app.canVibrate = true;
        } else if (arg == "--date") {
            o.date = rules::ParseDate(value());
            if (!o.date) throw UsageError{"--date needs a day as YYYY-MM-DD"};
        } else if (arg == "--seed") {
            o.seed = Number<std::uint64_t>(arg, value(), 0);
        } else if (arg == "--frames") {
            o.frames = Number<int>(arg, value(), 0);
        } else if (arg == "--width") {
            o.app.width = Number<int>(arg, value(), 1);
        } else if (arg == "--height") {
            o.app.height = Number<int>(arg, value(), 1);
        } else if (arg == "--data-dir") {
            o.app.dataDir = value();
            if (o.app.dataDir.empty()) throw UsageError{"--data-dir needs a folder"};
        } else if (arg == "--screenshot") {
            o.screenshot = value();
            if (o.screenshot.empty()) throw UsageError{"--screenshot needs a file name"};
        } else if (arg == "--pref") {
            o.prefs.push_back(Preference(value()));
        } else if (arg == "--script") {
            o.script = value();
            if (o.script->empty())
                throw UsageError{"--script needs a file name, or - for standard input"};
        } else {
            throw UsageError{"unknown option '" + std::string(arg) + "'"};
        }
    }
    if (!o.screenshot.empty() && !o.app.headless)
        throw UsageError{"--screenshot works with --headless only"};
    if (o.script && !o.app.headless) throw UsageError{"--script works with --headless only"};
    if (o.realTime && !o.script) throw UsageError{"--real-time paces a --script"};
    if (!o.exportTo.empty() && !o.importFrom.empty())
        throw UsageError{"--export and --import: one at a time"};
    if ((!o.exportTo.empty() || !o.importFrom.empty()) && (o.script || o.frames))
        throw UsageError{"--export and --import run no game: leave out --script and --frames"};
    if (o.script && (o.frames || !o.screenshot.empty()))
        throw UsageError{"--script runs its own frames: leave out --frames and --screenshot"};
    return o;
}

// The script's text from its file or standard input.
std::string ReadScript(const std::string& source) {
    if (source == "-") {
        std::string text;
        char buffer[4096];
        while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
            text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
            if (text.size() > kMaxScriptBytes)
                throw UsageError{"the script on standard input is too long"};
        }
        return text;
    }
    std::optional<std::string> text = engine::ReadFile(source, kMaxScriptBytes);
    if (!text) throw UsageError{"cannot read the script '" + source + "'"};
    return *text;
}

// --export and --import: the data folder's saves, the game not started.
int TransferSaves(const Options& options) {
    engine::sdl::SdlAppOptions appOptions = options.app;
    appOptions.headless = true;
    engine::sdl::SdlApp app(appOptions);
    const std::string data = app.GetWorld().GetPlatform().PersistentDataPath();
    GameConfig::SetDataFolder(data);
    if (!options.exportTo.empty()) {
        std::string error;
        if (!engine::WriteFileAtomic(options.exportTo, CopyOfSaves(app.Prefs()), &error)) {
            std::cerr << "vexalon: the copy could not be written to " << options.exportTo << ": "
                      << error << "\n";
            return 1;
        }
        std::cout << "vexalon: the saves of " << data << " are copied to " << options.exportTo
                  << "\n";
        return 0;
    }
    std::optional<std::string> text =
        engine::ReadFile(options.importFrom, SaveBundle::kMaxBytes + 1);
    if (!text) {
        std::cerr << "vexalon: cannot read " << options.importFrom << "; nothing changed\n";
        return 1;
    }
    if (std::optional<std::string> refused = BringBackSaves(*text, app.Prefs())) {
        std::cerr << "vexalon: " << options.importFrom << " was not imported: " << *refused
                  << "; nothing changed\n";
        return 1;
    }
    app.GetWorld().Files().Flush();
    std::cout << "vexalon: the saves of " << options.importFrom << " are now those of " << data
              << "\n";
    return 0;
}

// Every way out of a run that went well ends in ExitProcess: once the saves are written the
// process ends and the system takes back the sound, the window and the memory (under the
// sanitizers it returns, and the app is taken down as usual when it goes out of scope).
int RunGame(const Options& options, const std::vector<scenario::Command>* script) {
    // The runner steps the world itself and reads no SDL events, where SDL's own handler would
    // park an interrupt as a quit event: Ctrl-C ends a script run as it ends any other tool.
    if (script) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    engine::sdl::SdlApp app(options.app);
    std::uint64_t seed = options.seed.value_or(options.app.headless ? 1 : std::random_device{}());
    app.GetWorld().Rng().Seed(seed);
    // Before the scene exists, so that every component's start-up reads them.
    for (const auto& [key, value] : options.prefs) app.Prefs().SetInt(key, value);
    const std::string data = app.GetWorld().GetPlatform().PersistentDataPath();
    engine::OpenLogFile(data);
    // What a first start in the default window draws for its first frame, made at build time
    // beside the executable: a fresh data folder reads it instead of drawing it.
    const std::string shipped = ShippedFirstStart();
    // Before the scene, whose build already measures and draws words.
    app.Backend().KeepTexts(data + "/texts.cache", app.GetWorld().Files(),
                            shipped.empty() ? "" : shipped + "/texts.cache");
    std::function<rules::Date()> today;
    if (options.date) today = [date = *options.date] { return date; };
    BuildGameScene(app.GetWorld(), app.Renderer(),
                   {.backend = &app.Backend(),
                    .spriteCache = data + "/sprites.cache",
                    .shippedSprites = shipped.empty() ? "" : shipped + "/sprites.cache",
                    .today = today});

    if (script) {
        // Ended like a closed window, so the game's quit handling saves, also after a failure.
        try {
            scenario::ScenarioRunner runner(app, std::cout);
            runner.PaceToWallClock(options.realTime);
            runner.Run(*script);
        } catch (...) {
            app.Quit();
            throw;
        }
        app.ExitProcess(0);
        return 0;
    }
    if (options.app.headless) {
        // Only the last frame can be seen (saved), so only it is drawn.
        app.StepFrames(options.frames.value_or(1), false);
        int code = 0;
        if (!options.screenshot.empty() && !app.SaveFrame(options.screenshot)) code = 1;
        app.ExitProcess(code);
        return code;
    }
    if (options.frames) {
        // Turns of the loop; a still screen sleeps no longer than a frame's time in each.
        for (int i = 0; i < *options.frames && app.RunFrame(); ++i)
            app.WaitForWork(engine::sdl::SdlApp::kFixedFrameSeconds);
        app.ExitProcess(0);
        return 0;
    }
    const int code = app.Run();
    app.ExitProcess(code);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = Parse(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "vexalon: " << e.message << "; see vexalon --help\n";
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    std::vector<scenario::Command> script;
    try {
        if (options.script) script = scenario::ParseScript(ReadScript(*options.script));
    } catch (const UsageError& e) {
        std::cerr << "vexalon: " << e.message << "\n";
        return 2;
    } catch (const scenario::ScriptError& e) {
        std::cerr << "vexalon: " << e.what() << "\n";
        return 2;
    }
    engine::SetLogVerbose(options.verbose);
    try {
        if (!options.exportTo.empty() || !options.importFrom.empty()) return TransferSaves(options);
        return RunGame(options, options.script ? &script : nullptr);
    } catch (const scenario::ScriptError& e) {
        std::cerr << "vexalon: " << e.what() << "\n";
        return 2;
    } catch (const engine::sdl::NoDisplayError&) {
        std::cerr << "vexalon: cannot open a window (no display?); run headless instead: vexalon "
                     "--headless ...\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "vexalon: " << e.what() << "\n";
        return 1;
    }
}
