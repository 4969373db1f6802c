// What the page's list of buttons costs: one reading of the buttons a tap reaches, with their
// names, on the main screen (the most buttons) and in a game (the board's slots under the HUD).
// The list is read in every frame that runs in the browser, never on a still screen.
#include "app/ButtonNames.h"
#include "app/GameScene.h"
#include "app/KeyboardPlay.h"
#include "app/ScenarioRunner.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderBackend.h"
#include "progress/GameData.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The headless scene on a data folder of its own, removed at the end.
class Scene {
public:
    explicit Scene(const std::string& script) {
        dir_ = std::filesystem::temp_directory_path() /
               ("vexalon-buttons-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        engine::sdl::SdlAppOptions options;
        options.headless = true;
        options.dataDir = dir_.string();
        app_ = std::make_unique<engine::sdl::SdlApp>(options);
        app_->GetWorld().Rng().Seed(5);
        app_->Prefs().SetInt(GameData::tutorialProgressKey, 1);
        SceneServices services;
        services.backend = &app_->Backend();
        BuildGameScene(app_->GetWorld(), app_->Renderer(), services);
        std::ostringstream out;
        scenario::ScenarioRunner(*app_, out).Run(scenario::ParseScript(script));
    }
    ~Scene() {
        app_.reset();
        GameData::UsePreferences(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    engine::World& World() const { return app_->GetWorld(); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::sdl::SdlApp> app_;
};

void ReadButtons(benchmark::State& state, const char* script) {
    Scene scene(script);
    std::size_t listed = 0;
    for (auto _ : state) {
        std::vector<scene::ButtonName> names;
        for (engine::Button* button : scene::ReachableButtons(scene.World()))
            names.push_back(scene::NameOf(*button));
        listed = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["buttons"] = static_cast<double>(listed);
}

void BM_ButtonListMainScreen(benchmark::State& state) { ReadButtons(state, "wait 1"); }
BENCHMARK(BM_ButtonListMainScreen)->Unit(benchmark::kMicrosecond);

void BM_ButtonListInGame(benchmark::State& state) {
    ReadButtons(state, "wait 1\nchoose Hexagon\nwait 1\nautoplay 6\nsettle");
}
BENCHMARK(BM_ButtonListInGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
