// The frame loop and SDL's events mapped onto the world: taps, the back key, focus, pause
// and quit.
#include "SdlApp.h"

#include "SdlAudio.h"
#include "SdlPlatform.h"
#include "SdlRenderBackend.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneRenderer.h"
#include "engine/World.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#define VEXALON_FULL_TEARDOWN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VEXALON_FULL_TEARDOWN 1
#endif
#endif

namespace engine::sdl {

namespace {

std::optional<KeyAction> KeyActionFor(SDL_Keycode code, bool shift) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyAction{true};
        case SDLK_LEFT:
            return KeyAction{false, Key::Left};
        case SDLK_RIGHT:
            return KeyAction{false, Key::Right};
        case SDLK_UP:
            return KeyAction{false, Key::Up};
        case SDLK_DOWN:
            return KeyAction{false, Key::Down};
        case SDLK_PAGEUP:
            return KeyAction{false, Key::PageUp};
        case SDLK_PAGEDOWN:
            return KeyAction{false, Key::PageDown};
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyAction{false, Key::Return};
        case SDLK_SPACE:
            return KeyAction{false, Key::Space};
        case SDLK_TAB:
            return KeyAction{false, shift ? Key::BackTab : Key::Tab};
        case SDLK_u:
            return KeyAction{false, Key::U};
        case SDLK_h:
            return KeyAction{false, Key::H};
        case SDLK_i:
            return KeyAction{false, Key::I};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<KeyAction> KeyActionForName(std::string_view name, bool shift) {
    const SDL_Keycode code = SDL_GetKeyFromName(std::string(name).c_str());
    if (code == SDLK_UNKNOWN) return std::nullopt;
    return KeyActionFor(code, shift);
}

// SDL_Init and SDL_Quit around everything else.
struct SdlApp::SdlLibrary {
    explicit SdlLibrary(bool headless) {
        // Headless runs draw on a surface and need no video at all; should anything start it,
        // the dummy driver needs no display. A window starts video itself.
        if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // No timer subsystem: nothing uses SDL's timers, and its thread, started before the
        // window, made the video start-up's C library calls take their locks (14 M
        // instructions).
        if (SDL_Init(SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
    }
    ~SdlLibrary() { SDL_Quit(); }
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
};

SdlApp::SdlApp(const SdlAppOptions& options) : headless_(options.headless) {
    sdl_ = std::make_unique<SdlLibrary>(headless_);
    if (headless_) {
        backend_ = SdlRenderBackend::CreateHeadless(
            options.width > 0 ? options.width : kDefaultHeadlessWidth,
            options.height > 0 ? options.height : kDefaultHeadlessHeight);
    } else {
        backend_ = SdlRenderBackend::CreateWindowed(
            options.title, options.width > 0 ? options.width : kDefaultWindowWidth,
            options.height > 0 ? options.height : kDefaultWindowHeight);
    }
    platform_ = std::make_unique<SdlPlatform>(
        *backend_, SdlPlatform::Settings{headless_,
                                         options.offline,
                                         options.dataDir,
                                         options.reducedMotion,
                                         {options.safeTop, options.safeBottom},
                                         options.moreContrast,
                                         options.canVibrate});
    // Saves are written on the writer's thread; a frame never waits on the disk.
    files_ = std::make_unique<FileWriter>(FileWriter::Mode::Background);
    dataLock_ = std::make_unique<FolderLock>(platform_->PersistentDataPath());
    if (dataLock_->TakenByAnother()) {
        // Its saves are newer than anything this copy would write over them.
        LogWarning("another copy is running on the data folder " + platform_->PersistentDataPath() +
                   ": this one plays without saving");
        files_->DropWrites();
    }
    prefs_ = std::make_unique<PreferenceStore>(platform_->PersistentDataPath() + "/prefs.json",
                                               files_.get());
    world_ = std::make_unique<World>(platform_.get(), prefs_.get(), files_.get());
    // Headless runs keep the world's silent device; a machine without sound plays silently too.
    if (!headless_) {
        try {
            audio_ = options.audioAfterFirstFrame
                         ? std::make_unique<SdlAudio>(SdlAudio::OpenLater{})
                         : std::make_unique<SdlAudio>();
            world_->SetAudio(audio_.get());
        } catch (const std::exception& e) {
            LogWarning(std::string("no sound: ") + e.what());
        }
    }
    renderer_ = std::make_unique<SceneRenderer>(*world_, *backend_);
}

SdlApp::~SdlApp() {
    renderer_.reset();
    world_.reset();
    audio_.reset();
    if (prefs_) prefs_->Save();
    prefs_.reset();
    files_.reset();  // waits for what is still being written
    dataLock_.reset();
    platform_.reset();
    backend_.reset();
    sdl_.reset();
}

// --- Loop ---

int SdlApp::Run() {
    while (RunFrame()) WaitForWork();
    return 0;
}

double SdlApp::SecondsSinceStep(std::uint64_t now) const {
    if (!lastCounter_) return kFixedFrameSeconds;
    return static_cast<double>(now - lastCounter_) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlApp::CatchUp(std::uint64_t now, bool timerDue) {
    const double gap = SecondsSinceStep(now) - kFixedFrameSeconds;
    if (gap > 0) world_->Step(static_cast<float>(gap));
    if (platform_->QuitRequested()) End();
    lastCounter_ =
        now - static_cast<std::uint64_t>(kFixedFrameSeconds *
                                         static_cast<double>(SDL_GetPerformanceFrequency()));
    still_ = false;
    // What a timer did must reach the screen; an event that wakes nothing changes nothing.
    if (timerDue) quietFrames_ = 0;
}

bool SdlApp::RunFrame() {
    if (ended_) return false;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (still_ && lastCounter_) {
        const bool timerDue = SecondsSinceStep(now) >= world_->IdleSeconds();
        if (timerDue || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) CatchUp(now, timerDue);
    }
    wake_ = false;
    PumpEvents();
    if (ended_) return false;
    if (minimized_) {
        // Nothing to show; wait for the window to come back without spinning.
        SDL_WaitEventTimeout(nullptr, 100);
        lastCounter_ = 0;
        still_ = false;
        return true;
    }
    const double sinceStep = SecondsSinceStep(now);
    const double idle = world_->IdleSeconds();
    const bool quiet = idle > 0 && !wake_;
    if (quiet && quietFrames_ >= kSettleFrames && sinceStep < idle) {
        still_ = true;
        return true;
    }
    still_ = false;
    quietFrames_ = quiet ? quietFrames_ + 1 : 0;
    lastCounter_ = now;
    Frame(static_cast<float>(std::clamp(sinceStep, 0.0, static_cast<double>(kMaxFrameSeconds))),
          true);
    ++presented_;
    if (audio_ && !audio_->IsOpen()) OpenAudio();
    return !ended_;
}

void SdlApp::StepFirstFrame() {
    if (ended_ || presented_ > 0 || firstStepped_) return;
    PumpEvents();
    if (ended_) return;
    Frame(kFixedFrameSeconds, false);
    firstStepped_ = true;
}

void SdlApp::DrawFirstFrame() {
    if (ended_ || presented_ > 0 || !firstStepped_) return;
    renderer_->Draw();
    backend_->Present();
    ++presented_;
    // The next frame's step counts from this picture, not from the first step.
    lastCounter_ = SDL_GetPerformanceCounter();
}

void SdlApp::OpenAudioNow() {
    if (audio_ && !audio_->IsOpen()) OpenAudio();
}

void SdlApp::OpenAudio() {
    try {
        audio_->Open();
    } catch (const std::exception& e) {
        // The world's silent device keeps time instead, as for a machine without sound.
        LogWarning(std::string("no sound: ") + e.what());
        world_->SetAudio(nullptr);
        audio_.reset();
    }
}

void SdlApp::WaitForWork(double maxSeconds) {
    if (ended_ || minimized_) return;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (still_) {
        // Whole milliseconds, rounded up, so the timer has fallen due on waking.
        double wait = std::min(world_->IdleSeconds() - SecondsSinceStep(now), maxSeconds);
        if (wait >= kForever) {
            SDL_WaitEvent(nullptr);
        } else if (wait > 0) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(std::ceil(wait * 1000), 6e7)));
        }
        return;
    }
    if (backend_->HasVsync() || !lastCounter_) return;
    // Without vsync, keep to about 60 frames a second rather than burn a core.
    const double spent = SecondsSinceStep(now);
    double wait = std::min(kFixedFrameSeconds - spent, maxSeconds);
    if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000));
}

void SdlApp::StepFrames(int count, bool drawEveryFrame) {
    for (int i = 0; i < count && !ended_; ++i) {
        PumpEvents();
        if (ended_) break;
        Frame(kFixedFrameSeconds, drawEveryFrame || i == count - 1);
    }
}

void SdlApp::Frame(float deltaSeconds, bool draw) {
    if (draw) {
        world_->Step(deltaSeconds, [this] { renderer_->Draw(); });
        backend_->Present();
    } else {
        world_->Step(deltaSeconds);
    }
    if (platform_->QuitRequested()) End();
}

void SdlApp::End() {
    if (ended_) return;
    ended_ = true;
    world_->NotifyQuit();
}

// --- Events ---

void SdlApp::PumpEvents() {
    SDL_Event event;
    while (!ended_ && SDL_PollEvent(&event)) HandleEvent(event);
}

void SdlApp::HandleEvent(const SDL_Event& event) {
    // Only a pointer moving with no button down is sure to change nothing.
    if (!(event.type == SDL_MOUSEMOTION && event.motion.state == 0)) wake_ = true;
    switch (event.type) {
        case SDL_QUIT:
            End();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    End();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Focus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    Focus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    Pause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    if (minimized_) {
                        minimized_ = false;
                        Pause(false);
                    }
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            Pause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            Pause(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches come again as finger events; their mouse echo is not a second tap.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                const Vec2 at = backend_->WindowToPixels(
                    {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    Press(at);
                else
                    Release(at);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            const Vec2 at{event.tfinger.x * backend_->ScreenWidth(),
                          event.tfinger.y * backend_->ScreenHeight()};
            if (event.type == SDL_FINGERDOWN)
                Press(at);
            else
                Release(at);
            break;
        }
        case SDL_KEYDOWN:
            // Held arrows step on, as a focus ring is expected to; the back key does not.
            if (std::optional<KeyAction> action =
                    KeyActionFor(event.key.keysym.sym, (event.key.keysym.mod & KMOD_SHIFT) != 0);
                action && !(action->back && event.key.repeat))
                PressKey(*action);
            break;
        default:
            break;
    }
}

void SdlApp::Tap(Vec2 screenPixel) {
    ++presses_;
    world_->QueueTap(screenPixel);
}
void SdlApp::Press(Vec2 screenPixel) {
    ++presses_;
    world_->QueuePress(screenPixel);
}
void SdlApp::Release(Vec2 screenPixel) { world_->QueueRelease(screenPixel); }

void SdlApp::Back() { world_->QueueBack(); }

void SdlApp::PressKey(KeyAction action) {
    if (action.back)
        Back();
    else
        world_->QueueKey(action.key);
}

void SdlApp::Pause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    world_->NotifyPause(paused);
}

void SdlApp::Focus(bool focused) {
    if (focus_ == static_cast<int>(focused)) return;
    focus_ = focused;
    world_->NotifyFocus(focused);
}

void SdlApp::Quit() { End(); }

void SdlApp::ExitProcess(int code) {
    End();
    // What is left of the sound is silence rather than a cut in the middle of a buffer.
    if (audio_) audio_->PauseAll(true);
    prefs_->Save();
    files_->Flush();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#if defined(VEXALON_FULL_TEARDOWN)
    (void)code;
#else
    std::_Exit(code);
#endif
}

void SdlApp::Resize(int width, int height) {
    if (headless_)
        backend_->ResizeHeadless(width, height);
    else if (backend_->Window())
        SDL_SetWindowSize(backend_->Window(), width, height);
}

// --- Frames as pictures ---

PixelBuffer SdlApp::ReadFrame() { return backend_->ReadPixels(); }

bool SdlApp::SaveFrame(const std::string& path) { return backend_->SavePng(ReadFrame(), path); }

}  // namespace engine::sdl
