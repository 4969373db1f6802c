// The simulator against the scene: games a second of vexalon-sim's `first` bot and of the
// headless game's `autoplay` on the same field, side by side in one run; the simulator's
// speed-up with threads; and its peak memory for a run ten times as long. Each figure comes
// from a child process (wall time and peak resident size from wait4).
//
//     build/default/bench/sim_bench [build folder]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Measure {
    double seconds = 0;
    long peakKb = 0;
};

// Runs the command with its output thrown away; throws when it fails.
Measure Run(const std::vector<std::string>& argv) {
    // What is printed so far must not be printed again by the child.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("failed: " + argv[0] + " " + (argv.size() > 1 ? argv[1] : ""));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, usage.ru_maxrss};
}

std::vector<std::string> Sim(const std::string& build, const std::string& field,
                             const std::string& bot, int games, int threads) {
    return {build + "/sim/vexalon-sim", "--field", field,   "--bot",   bot,       "--games",
            std::to_string(games),      "--threads", std::to_string(threads), "--quiet"};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string build = argc > 1 ? argv[1] : "build/default";
    const std::string field = "Hexagon";
    try {
        // The scene plays one game to the full board with the same first-cell rule.
        const auto folder = std::filesystem::temp_directory_path() /
                            ("vexalon-sim-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::string script = (folder / "autoplay.vxs").string();
        std::ofstream(script) << "wait 0.5\nchoose " << field << "\nwait 1\nautoplay 100000\n";
        constexpr int kSceneGames = 3;
        double sceneSeconds = 0;
        for (int g = 0; g < kSceneGames; ++g) {
            const std::string data = (folder / ("data" + std::to_string(g))).string();
            sceneSeconds += Run({build + "/app/vexalon", "--headless", "--seed",
                                 std::to_string(g + 1), "--data-dir", data, "--pref",
                                 "tutorialProgress=1", "--script", script})
                                .seconds;
        }
        std::filesystem::remove_all(folder);
        constexpr int kSimGames = 20000;
        const Measure sim = Run(Sim(build, field, "first", kSimGames, 1));
        const double sceneRate = kSceneGames / sceneSeconds;
        const double simRate = kSimGames / sim.seconds;
        std::printf("| %s, bot first, 1 thread | games/s |\n| --- | ---: |\n", field.c_str());
        std::printf("| headless scene, autoplay | %.2f |\n", sceneRate);
        std::printf("| vexalon-sim | %.0f |\n", simRate);
        std::printf("| ratio | %.0f x |\n\n", simRate / sceneRate);

        std::printf("| all fields, bot greedy, 2000 games | seconds | speed-up |\n"
                    "| --- | ---: | ---: |\n");
        double oneThread = 0;
        for (int threads : {1, 2, 4, 8}) {
            const Measure m = Run(Sim(build, "all", "greedy", 2000 / 11 + 1, threads));
            if (threads == 1) oneThread = m.seconds;
            std::printf("| %d thread%s | %.2f | %.2f |\n", threads, threads == 1 ? "" : "s",
                        m.seconds, oneThread / m.seconds);
        }

        const Measure small = Run(Sim(build, field, "greedy", 500, 4));
        const Measure large = Run(Sim(build, field, "greedy", 5000, 4));
        std::printf("\n| peak memory, %s, bot greedy, 4 threads | MB |\n| --- | ---: |\n",
                    field.c_str());
        std::printf("| 500 games | %.1f |\n| 5000 games | %.1f |\n", small.peakKb / 1024.0,
                    large.peakKb / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
