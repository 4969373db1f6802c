// One frame of the engine on a scene the size of the game's busiest screen: about 400 UI
// objects (hexagon images with labels under panels and canvas groups) and 50 frame tasks,
// stepped alone and with drawing into the headless software back-end.
#include "engine/SceneRenderer.h"
#include "engine/SpriteArt.h"
#include "engine/Task.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/sdl/SdlRenderBackend.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace engine;

constexpr int kPanels = 4;
constexpr int kCellsPerPanel = 50;  // each an image and a label: 4 * (1 + 100) = 404 objects
constexpr int kTasks = 50;
constexpr float kFrame = 1.0f / 60;

// Half the tasks wait a frame at a time, half a tenth of a second, for ever.
Task WaitFrames(int& counter) {
    for (;;) {
        co_await NextFrame{};
        ++counter;
    }
}

Task WaitSeconds(int& counter) {
    for (;;) {
        co_await WaitForSeconds(0.1f);
        ++counter;
    }
}

class Ticker : public Component {
public:
    int ticks = 0;
};

void BuildScene(World& world) {
    auto hexagon =
        SpriteArt::MakeSprite(SpriteArt::Hexagon(64, 74, SpriteArt::HexStyle::Cell(64)), "hex");
    auto panelSprite = SpriteArt::RoundedPanel(SpriteArt::PanelStyle{}, "panel");
    World::BuildScope scope(world);
    for (int p = 0; p < kPanels; ++p) {
        GameObject& panel = world.CreateObject("panel" + std::to_string(p));
        panel.SetAnchoredPosition({0, 450.0f - p * 300});
        panel.SetSize({700, 280});
        auto& image = panel.AddComponent<Image>();
        image.SetSprite(panelSprite);
        image.SetType(Image::Type::Sliced);
        image.SetColor(Color::Hex(0x2a3145));
        panel.AddComponent<CanvasGroup>().SetAlpha(p % 2 ? 0.8f : 1.0f);
        for (int c = 0; c < kCellsPerPanel; ++c) {
            GameObject& cell = world.CreateObject("cell", &panel);
            cell.SetAnchoredPosition({-330.0f + (c % 10) * 72, -110.0f + (c / 10) * 55});
            cell.SetSize({64, 74});
            auto& hex = cell.AddComponent<Image>();
            hex.SetSprite(hexagon);
            hex.SetColor(Color::Hex(0x5aa9e6 + c * 0x0a0300));
            GameObject& label = world.CreateObject("label", &cell);
            label.SetSize({64, 40});
            auto& text = label.AddComponent<Text>();
            text.SetText(std::to_string(2 << (c % 12)));
            text.SetFontSize(22);
            text.SetBold(true);
        }
    }
    GameObject& tasks = world.CreateObject("tasks");
    for (int t = 0; t < kTasks; ++t) tasks.AddComponent<Ticker>();
}

void StartTasks(World& world) {
    GameObject* tasks = world.FindObject("tasks");
    for (std::size_t i = 0; i < tasks->ComponentCount(); ++i) {
        auto& ticker = static_cast<Ticker&>(tasks->ComponentAt(i));
        ticker.StartCoroutine(i % 2 ? WaitSeconds(ticker.ticks) : WaitFrames(ticker.ticks), "wait");
    }
}

void BM_FrameUpdateOnly(benchmark::State& state) {
    NullPlatform platform;
    World world(&platform);
    BuildScene(world);
    StartTasks(world);
    for (auto _ : state) world.Step(kFrame);
    state.counters["tasks"] = static_cast<double>(world.RunningTaskCount());
}
BENCHMARK(BM_FrameUpdateOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameWithSoftwareDrawing(benchmark::State& state) {
    NullPlatform platform;  // 720 x 1280
    auto backend = sdl::SdlRenderBackend::CreateHeadless(platform.width, platform.height);
    World world(&platform);
    SceneRenderer renderer(world, *backend);
    BuildScene(world);
    StartTasks(world);
    auto draw = [&] { renderer.Draw(); };
    world.Step(kFrame, draw);  // uploads textures and rasterises the labels once
    for (auto _ : state) {
        world.Step(kFrame, draw);
        backend->Present();
    }
    state.counters["draw_calls"] = renderer.LastStats().drawCalls;
    state.counters["triangles"] = renderer.LastStats().triangles;
}
BENCHMARK(BM_FrameWithSoftwareDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
