// Vexalon's entry point: reads the command line, starts the SDL shell in a window or
// headless, builds the scene and runs it.
#include "DemoScene.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderBackend.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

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
    "  --help              show this text\n";

struct Options {
    engine::sdl::SdlAppOptions app;
    std::optional<std::uint64_t> seed;
    std::optional<int> frames;
    std::string screenshot;
    bool help = false;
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

Options Parse(int argc, char** argv) {
    Options o;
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
        } else if (arg == "--offline") {
            o.app.offline = true;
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
        } else {
            throw UsageError{"unknown option '" + std::string(arg) + "'"};
        }
    }
    if (!o.screenshot.empty() && !o.app.headless)
        throw UsageError{"--screenshot works with --headless only"};
    return o;
}

int RunGame(const Options& options) {
    engine::sdl::SdlApp app(options.app);
    std::uint64_t seed = options.seed.value_or(options.app.headless ? 1 : std::random_device{}());
    app.GetWorld().Rng().Seed(seed);
    BuildDemoScene(app.GetWorld(), app.Renderer());

    if (options.app.headless) {
        // Only the last frame can be seen (saved), so only it is drawn.
        app.StepFrames(options.frames.value_or(1), false);
        int code = 0;
        if (!options.screenshot.empty() && !app.SaveFrame(options.screenshot)) code = 1;
        app.Quit();
        return code;
    }
    if (options.frames) {
        for (int i = 0; i < *options.frames && app.RunFrame(); ++i) {
        }
        app.Quit();
        return 0;
    }
    return app.Run();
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
    try {
        return RunGame(options);
    } catch (const engine::sdl::NoDisplayError&) {
        std::cerr << "vexalon: cannot open a window (no display?); run headless instead: vexalon "
                     "--headless ...\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "vexalon: " << e.what() << "\n";
        return 1;
    }
}
