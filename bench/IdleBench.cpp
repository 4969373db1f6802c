// Windowed CPU while the game stands still: builds the real scene in a window, brings it to a
// screen with a scenario script (fixed frames, as a player's taps would), then runs the
// desktop frame loop for a number of seconds and prints the process's CPU time over that span
// as a share of one core, with the frames presented meanwhile. "quiet" is the main screen with
// the music off, where nothing is heard either.
//
//   vexalon_idle main|board|pause|quiet SECONDS DATA_DIR
#include "app/GameScene.h"
#include "app/ScenarioRunner.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderBackend.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string ScriptFor(const std::string& screen) {
    if (screen == "main" || screen == "quiet") return "wait 1\n";
    if (screen == "board") return "wait 1\nchoose Hexagon\nwait 3\n";
    if (screen == "pause") return "wait 1\nchoose Hexagon\nwait 3\npress PauseButton\nwait 2\n";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || ScriptFor(argv[1]).empty()) {
        std::cerr << "usage: vexalon_idle main|board|pause|quiet SECONDS DATA_DIR\n";
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    try {
        engine::sdl::SdlApp app({.dataDir = argv[3]});
        app.GetWorld().Rng().Seed(1);
        app.Prefs().SetInt("tutorialProgress", 1);
        if (std::string(argv[1]) == "quiet") app.Prefs().SetInt("MusicOn", 0);
        BuildGameScene(app.GetWorld(), app.Renderer(), {.backend = &app.Backend()});
        std::ostringstream ignored;
        scenario::ScenarioRunner(app, ignored).Run(scenario::ParseScript(ScriptFor(argv[1])));

        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const double cpuStart = CpuSeconds();
        const std::uint64_t framesStart = app.PresentedFrames();
        double elapsed = 0;
        while (elapsed < seconds && app.RunFrame()) {
            app.WaitForWork(seconds - elapsed);
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        }
        const double cpu = CpuSeconds() - cpuStart;
        std::printf("%.2f %llu\n", 100 * cpu / elapsed,
                    static_cast<unsigned long long>(app.PresentedFrames() - framesStart));
        app.Quit();
    } catch (const std::exception& e) {
        std::cerr << "vexalon_idle: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
