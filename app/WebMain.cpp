// The browser's entry point: the desktop's scene on the page's canvas. The browser owns the
// loop and calls one frame per animation frame; the page's script (web/) reports the page's
// life (hidden, shown, left, the back gesture) through the functions exported below, and
// reads the game's state through them in the browser test.
#include "app/ButtonNames.h"
#include "app/GameScene.h"
#include "app/SaveCopy.h"
#include "app/ScenarioRunner.h"
#include "app/StateDump.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneRenderer.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderBackend.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// Where the page mounts the browser's database (web/vexalon-pre.js) before the game starts.
constexpr const char* kDataDir = "/data";

// Wall time of the frames run since the last reset, for the browser test's frame times.
struct FrameTimes {
    int frames = 0;
    double totalMs = 0;
    double maxMs = 0;
};

// The start runs as short steps, each its own task, so that the page stays responsive and
// no task is long: the canvas and its context, the scene, the first frame's step (its
// components start and show what they show), that frame's pictures a few at a time, the
// frame drawn, the sound output opened, then frames.
enum class Start { Begin, App, Scene, FirstStep, Pictures, FirstDraw, Sound, Done };
// A step's work in wall milliseconds: well under a long task (50 ms) on a slow phone.
constexpr double kStepMs = 8;

std::unique_ptr<engine::sdl::SdlApp> app;
std::unique_ptr<GameSceneBuild> build;  // while the scene is being built; goes before the app
Start starting = Start::Begin;
std::uint64_t seed = 0;
FrameTimes frameTimes;
bool firstFrameShown = false;
std::string reply;  // the last text handed to the page; lives until the next call

// clang-format off
EM_JS(void, PageFirstFrame, (), { if (Module.vexalonFirstFrame) Module.vexalonFirstFrame(); });
EM_JS(void, PageEnded, (), { if (Module.vexalonEnded) Module.vexalonEnded(); });
// After the tap's frame, still within the tap's allowance for a download and a file picker.
EM_JS(void, PageKeepCopy, (), { setTimeout(function () { Module.vexalonKeepCopy(); }, 0); });
EM_JS(void, PagePickCopy, (), { setTimeout(function () { Module.vexalonPickCopy(); }, 0); });
EM_JS(void, PageFailed, (const char* message), {
    if (Module.vexalonFailed) Module.vexalonFailed(UTF8ToString(message));
});
// The buttons a tap reaches, as real buttons in the page's off-screen list (web/index.html) for
// a screen reader: each press or focus there goes back to the game by the button's place. The
// elements are kept and renamed, so the one a screen reader is on stays where it was.
EM_JS(void, PageListButtons, (const char* json), {
    var box = document.getElementById("vexalon-buttons");
    if (!box) return;
    var list = JSON.parse(UTF8ToString(json));
    if (!box.vexalonListening) {
        box.vexalonListening = true;
        var place = function(event) {
            var button = event.target.closest("button");
            return button ? Number(button.dataset.index) : -1;
        };
        box.addEventListener("click", function(event) {
            var k = place(event);
            if (k >= 0 && Module._vexalon_press_button) Module._vexalon_press_button(k);
        });
        box.addEventListener("focusin", function(event) {
            var k = place(event);
            if (k >= 0 && Module._vexalon_focus_button) Module._vexalon_focus_button(k);
        });
        // The game hears the keys on the whole page; on a listed button Enter, Space and Tab
        // are the button's own.
        ["keydown", "keypress", "keyup"].forEach(function(type) {
            box.addEventListener(type, function(event) {
                if (event.key === "Enter" || event.key === " " || event.key === "Tab")
                    event.stopPropagation();
            });
        });
    }
    while (box.children.length > list.length) box.lastChild.remove();
    for (var k = 0; k < list.length; ++k) {
        var button = box.children[k];
        if (!button) {
            button = document.createElement("button");
            button.type = "button";
            button.dataset.index = String(k);
            box.appendChild(button);
        }
        if (button.textContent !== list[k].name) button.textContent = list[k].name;
        if (typeof list[k].on === "boolean")
            button.setAttribute("aria-pressed", String(list[k].on));
        else
            button.removeAttribute("aria-pressed");
    }
});
// clang-format on

void ListButtons(const std::vector<scene::ButtonName>& names) {
    nlohmann::json list = nlohmann::json::array();
    for (const scene::ButtonName& name : names) {
        nlohmann::json item = {{"name", name.name}};
        if (name.on) item["on"] = *name.on;
        list.push_back(std::move(item));
    }
    PageListButtons(list.dump().c_str());
}

// The game ended (its quit dialog): it has saved; the page says so and offers a new start.
void End() {
    emscripten_cancel_main_loop();
    build.reset();
    app.reset();
    // No button of the game is left for a screen reader to find on the page that follows.
    PageListButtons("[]");
    PageEnded();
}

// The game is built and running: what the page and the test read is there.
bool Running() { return app && starting == Start::Done; }

void StartStep() {
    try {
        if (starting == Start::Begin) {
            // The loop's first turn comes on a display frame, whose task goes on to commit
            // the page's picture; the start's work begins in the next turn, a task alone.
            starting = Start::App;
            return;
        }
        if (starting == Start::App) {
            engine::sdl::SdlAppOptions options;
            options.dataDir = kDataDir;
            options.audioAfterFirstFrame = true;
            app = std::make_unique<engine::sdl::SdlApp>(options);
            app->GetWorld().Rng().Seed(seed);
            engine::Log("renderer: " + app->Backend().RendererName());
            // Kept in the browser's database with the saves, so a later visit reads the
            // pictures and words its first frame shows instead of drawing them again.
            app->Backend().KeepTexts(std::string(kDataDir) + "/texts.cache",
                                     app->GetWorld().Files());
            // Setting the swap interval (SDL does when it makes the renderer) puts the loop
            // back on display frames, which would give each step a frame of its own.
            emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
            starting = Start::Scene;
            return;
        }
        if (starting == Start::Scene) {
            if (!build) {
                const std::string data = kDataDir;
                build = std::make_unique<GameSceneBuild>(
                    app->GetWorld(), app->Renderer(),
                    SceneServices{.backend = &app->Backend(),
                                  .spriteCache = data + "/sprites.cache",
                                  .keepCopy = [] { PageKeepCopy(); },
                                  .bringBack = [] { PagePickCopy(); },
                                  .listButtons = ListButtons});
            }
            if (build->Next()) {
                build.reset();
                starting = Start::FirstStep;
            }
            return;
        }
        if (starting == Start::FirstStep) {
            app->StepFirstFrame();
            starting = Start::Pictures;
            return;
        }
        if (starting == Start::Pictures) {
            const double until = emscripten_get_now() + kStepMs;
            if (app->Renderer().Prepare([until] { return emscripten_get_now() < until; }))
                starting = Start::FirstDraw;
            return;
        }
        if (starting == Start::FirstDraw) {
            app->DrawFirstFrame();
            starting = Start::Sound;
            firstFrameShown = true;
            PageFirstFrame();
            if (app->Ended()) End();
            return;
        }
        app->OpenAudioNow();
        starting = Start::Done;
        // Frames from now on at the browser's own frame rate.
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    } catch (const std::exception& e) {
        engine::LogError(std::string("the game cannot start: ") + e.what());
        emscripten_cancel_main_loop();
        build.reset();
        app.reset();
        PageFailed(e.what());
    }
}

void Frame() {
    if (starting != Start::Done) {
        StartStep();
        return;
    }
    if (!app) return;
    const double start = emscripten_get_now();
    bool running = false;
    try {
        running = app->RunFrame();
    } catch (const std::exception& e) {
        // The world catches what its handlers throw; this is the shell itself failing (the
        // drawing, the device), which would fail again every frame.
        engine::LogError(std::string("the game stopped: ") + e.what());
        emscripten_cancel_main_loop();
        PageFailed(e.what());
        return;
    }
    const double spent = emscripten_get_now() - start;
    ++frameTimes.frames;
    frameTimes.totalMs += spent;
    frameTimes.maxMs = std::max(frameTimes.maxMs, spent);
    if (!firstFrameShown) {
        firstFrameShown = true;
        PageFirstFrame();
    }
    if (!running) End();
}

const char* Reply(std::string text) {
    reply = std::move(text);
    return reply.c_str();
}

// The page passes "--seed N" when its address asks for one (index.html?seed=N), so that a
// test plays the same game every time; otherwise every visit draws its own.
std::uint64_t Seed(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) != "--seed") continue;
        std::string_view text = argv[i + 1];
        std::uint64_t seed = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (ec == std::errc{} && end == text.data() + text.size()) return seed;
        engine::LogWarning("--seed needs a whole number, not '" + std::string(text) + "'");
    }
    return std::random_device{}();
}

}  // namespace

int main(int argc, char** argv) {
    seed = Seed(argc, argv);
    // main returns at once and the page's runtime stays alive. The start's steps follow one
    // another without waiting for a display frame (a posted message each), the game's frames
    // at the browser's frame rate (requestAnimationFrame).
    emscripten_set_main_loop(Frame, 0, false);
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    return 0;
}

// --- What the page calls ---

extern "C" {

// The browser's back gesture or button.
EMSCRIPTEN_KEEPALIVE void vexalon_back() {
    if (Running()) app->Back();
}

// The page was hidden (1) or shown again (0): a phone app going to the background.
EMSCRIPTEN_KEEPALIVE void vexalon_pause(int paused) {
    if (app) app->Pause(paused != 0);
}

EMSCRIPTEN_KEEPALIVE void vexalon_focus(int focused) {
    if (app) app->Focus(focused != 0);
}

// The page is being left for good: the game saves as when it quits; nothing runs after.
EMSCRIPTEN_KEEPALIVE void vexalon_quit() {
    if (!app) return;
    app->Quit();
    End();
}

// --- The page's list of buttons, for a screen reader ---

scene::ButtonList* Buttons() {
    return Running() ? app->GetWorld().FindObjectOfType<scene::ButtonList>(true) : nullptr;
}

// The listed button at that place pressed (1) or refused (0): the list had changed under it.
EMSCRIPTEN_KEEPALIVE int vexalon_press_button(int index) {
    scene::ButtonList* list = Buttons();
    return list && index >= 0 && list->Press(static_cast<std::size_t>(index)) ? 1 : 0;
}

// The focus ring onto the listed button a screen reader has moved to.
EMSCRIPTEN_KEEPALIVE int vexalon_focus_button(int index) {
    scene::ButtonList* list = Buttons();
    return list && index >= 0 && list->Focus(static_cast<std::size_t>(index)) ? 1 : 0;
}

// --- A copy of the saves, to move them to another device ---

// The copy's text, the game in progress captured first (as when the page is hidden); "" before
// the game runs.
EMSCRIPTEN_KEEPALIVE const char* vexalon_export_saves() {
    if (!app) return Reply("");
    app->Focus(false);
    app->Focus(true);
    return Reply(CopyOfSaves(app->Prefs()));
}

// Brings the copy back: "" when it was taken (the game has ended and the page starts it again
// on the copy), otherwise why it was refused, with nothing changed.
EMSCRIPTEN_KEEPALIVE const char* vexalon_import_saves(const char* text) {
    if (!app || !text) return Reply("the game is not running");
    std::string error;
    if (!SaveBundle::Check(text, ShippedRooms(), error)) return Reply(error);
    // The game ends first, so that nothing it saves afterwards writes over the copy.
    app->Quit();
    emscripten_cancel_main_loop();
    build.reset();
    app.reset();
    engine::PreferenceStore prefs(std::string(kDataDir) + "/prefs.json");
    std::optional<std::string> refused = BringBackSaves(text, prefs);
    return Reply(refused ? *refused : "");
}

// --- What the browser test reads ---

// The scenario runner's state line, or "null" before the game runs.
EMSCRIPTEN_KEEPALIVE const char* vexalon_state() {
    return Reply(Running() ? scenario::StateLine(app->GetWorld()) : "null");
}

// Presses the game has been handed (a tap is one), for the test that a touch is no double.
EMSCRIPTEN_KEEPALIVE int vexalon_press_count() { return app ? app->PressCount() : 0; }

// Frames drawn so far; a still screen adds none (the web bench reads it).
EMSCRIPTEN_KEEPALIVE double vexalon_presented_frames() {
    return app ? static_cast<double>(app->PresentedFrames()) : 0;
}

// The screen pixel ("x y") at the centre of the slot (i, j), or "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* vexalon_slot_pixel(int i, int j) {
    if (!Running()) return Reply("");
    try {
        engine::Vec2 p = TileScreenPosition(app->GetWorld(), i, j);
        return Reply(std::to_string(p.x) + " " + std::to_string(p.y));
    } catch (const std::exception&) {
        return Reply("");
    }
}

// The screen pixel ("x y") at the centre of the shown object of that name, or "".
EMSCRIPTEN_KEEPALIVE const char* vexalon_object_pixel(const char* name) {
    if (!Running() || !name) return Reply("");
    const engine::GameObject* object = scenario::FindActiveObject(app->GetWorld(), name);
    if (!object) return Reply("");
    engine::Vec2 p = app->GetWorld().CanvasToScreen(scenario::CanvasCentre(*object));
    return Reply(std::to_string(p.x) + " " + std::to_string(p.y));
}

// Frame times since the last call, as JSON: {"frames":N,"meanMs":M,"maxMs":X}; resets them.
EMSCRIPTEN_KEEPALIVE const char* vexalon_frame_times() {
    const FrameTimes t = frameTimes;
    frameTimes = {};
    const double mean = t.frames ? t.totalMs / t.frames : 0;
    return Reply("{\"frames\":" + std::to_string(t.frames) + ",\"meanMs\":" + std::to_string(mean) +
                 ",\"maxMs\":" + std::to_string(t.maxMs) + "}");
}

}  // extern "C"
