// The desktop shell: starts SDL, owns the back-end, the platform, the preference store, the
// world and its renderer, and runs frames, in a window at the real frame time or headless
// at a fixed step with input and app events injected by the caller.
#pragma once

#include "engine/Keys.h"
#include "engine/Math.h"
#include "engine/Texture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

union SDL_Event;

namespace engine {
class World;
class FileWriter;
class FolderLock;
class PreferenceStore;
class SceneRenderer;
}  // namespace engine

namespace engine::sdl {

class SdlAudio;

class SdlRenderBackend;
class SdlPlatform;

struct SdlAppOptions {
    bool headless = false;
    // Window size in points, or the headless surface in pixels; 0 takes the default.
    int width = 0;
    int height = 0;
    // The data folder in place of the user's preference folder.
    std::string dataDir;
    bool offline = false;
    bool reducedMotion = false;
    // A phone's notch and home bar in pixels, for a headless run (the browser asks the page).
    float safeTop = 0, safeBottom = 0;
    // More contrast whatever the system says (a browser's own setting is read as well).
    bool moreContrast = false;
    // A headless run as a device that vibrates (the browser asks the page).
    bool canVibrate = false;
    std::string title = "Vexalon";
    // Opens the sound output after the first frame is presented (sounds started before are
    // heard from then on), so the first frame waits on no audio device.
    bool audioAfterFirstFrame = false;
};

// What a key does in the game: the back key, or a key of keyboard play.
struct KeyAction {
    bool back = false;
    Key key = Key::Return;
};
// The action of the key with that SDL key name ("Right", "Return", "Escape"), shift held or
// not; none for a name SDL does not know or a key the game does not use.
std::optional<KeyAction> KeyActionForName(std::string_view name, bool shift = false);

inline constexpr int kDefaultWindowWidth = 450;
inline constexpr int kDefaultWindowHeight = 800;
inline constexpr int kDefaultHeadlessWidth = 720;
inline constexpr int kDefaultHeadlessHeight = 1280;

class SdlApp {
public:
    // Throws NoDisplayError when a window was asked for and none can open, std::runtime_error
    // when anything else cannot start (fonts, data folder).
    explicit SdlApp(const SdlAppOptions& options);
    // Takes everything down in order: the world (and every component) first, then the
    // preference file's last write, the back-end and SDL.
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    World& GetWorld() const { return *world_; }
    SceneRenderer& Renderer() const { return *renderer_; }
    SdlRenderBackend& Backend() const { return *backend_; }
    SdlPlatform& GetPlatform() const { return *platform_; }
    PreferenceStore& Prefs() const { return *prefs_; }
    bool IsHeadless() const { return headless_; }
    // The window was closed, SDL asked to quit, Quit() was called or the game asked the
    // platform to quit; the world has had its quit notification.
    bool Ended() const { return ended_; }

    // Windowed: turns of the loop (RunFrame, then WaitForWork) until the app ends; the exit
    // code.
    int Run();
    // One turn of the real-time loop: events, then a frame (a step at the measured frame time,
    // at most kMaxFrameSeconds, drawing, present) if the world needs one. A world that stands
    // still gets none after kSettleFrames, and the screen keeps its last picture; input, a
    // window event, a timer falling due or anything moving brings frames back. A browser's
    // main loop calls this alone, once per display frame. False once the app has ended.
    bool RunFrame();
    // Between turns on the desktop: while the world stands still, sleeps on the event queue
    // until an event arrives or the world's next timer falls due (at most maxSeconds);
    // otherwise keeps to about 60 frames a second when the screen has no vsync.
    void WaitForWork(double maxSeconds = kForever);
    static constexpr double kForever = 1e30;
    // Frames drawn and presented by RunFrame (and DrawFirstFrame).
    std::uint64_t PresentedFrames() const { return presented_; }
    // A browser's start in short tasks: the first frame's step alone (the components start),
    // then its pictures made a few at a time (SceneRenderer::Prepare), then the frame drawn
    // and presented; RunFrame goes on from there. Each does nothing once frames have begun.
    void StepFirstFrame();
    void DrawFirstFrame();
    // Opens the sound output now where it was to wait for the first frame (RunFrame opens it
    // otherwise), so that a browser can give it a task of its own.
    void OpenAudioNow();
    // Frames a still world is still stepped and drawn, so that what an Update copies from the
    // last moving frame reaches the screen.
    static constexpr int kSettleFrames = 2;

    // Headless (works in a window too): `count` frames of kFixedFrameSeconds each, with
    // events and drawing; stops early when the app ends. Without `drawEveryFrame` only the
    // last frame is drawn, the only one a saved frame can show (software drawing is the
    // larger part of a headless frame).
    void StepFrames(int count, bool drawEveryFrame = true);
    static constexpr float kFixedFrameSeconds = 1.0f / 60;
    static constexpr float kMaxFrameSeconds = 0.1f;

    // Input as the device delivers it: a tap (a press and a release at one pixel), a press,
    // a release and the back key reach the world in the next frame; pause, focus and quit
    // notifications go out at once.
    void Tap(Vec2 screenPixel);
    void Press(Vec2 screenPixel);
    void Release(Vec2 screenPixel);
    // Presses handed to the world so far (a tap is one): one per finger or click.
    int PressCount() const { return presses_; }
    void Back();
    // A key press as the window delivers it: the back key or a key of keyboard play.
    void PressKey(KeyAction action);
    void Pause(bool paused);
    void Focus(bool focused);
    void Quit();
    // The desktop executable's way out, for the game's own quit only: ends the app if it has
    // not ended (the world's quit save), writes the preference file, waits until every queued
    // save has been written, flushes standard output and ends the process with `code`. The
    // audio device, the renderer, the window and the memory are left to the system, which takes
    // them back at once, where a teardown waits for SDL's audio thread to drain two buffers and
    // the renderer to go down. The app changes nothing outside itself that would outlive it
    // (no display mode, no grab); one that did would have to undo it here first. Sanitizer
    // builds return instead, so that the destructor's full teardown runs and leak checks see
    // everything; tests and other hosts just destroy the app.
    void ExitProcess(int code);
    // The window resized by its user to width x height points (headless: the surface, in
    // pixels). The world sees the new size from its next frame on.
    void Resize(int width, int height);

    // The last frame drawn. Headless the surface keeps it; in a window the screen's contents
    // after Present are the system's, so this is only meaningful headless.
    PixelBuffer ReadFrame();
    bool SaveFrame(const std::string& path);

private:
    struct SdlLibrary;

    void PumpEvents();
    double SecondsSinceStep(std::uint64_t now) const;
    // The world slept: its clock catches up by the time gone, in one step that draws
    // nothing, before new input reaches it, so that timers fall due and the next frame is an
    // ordinary one.
    void CatchUp(std::uint64_t now, bool timerDue);
    void HandleEvent(const SDL_Event& event);
    void Frame(float deltaSeconds, bool draw);
    void OpenAudio();
    void End();

    // Declaration order is construction order; destruction runs backwards, SDL last.
    std::unique_ptr<SdlLibrary> sdl_;
    std::unique_ptr<SdlRenderBackend> backend_;
    std::unique_ptr<SdlPlatform> platform_;
    // Held for the whole run: a second copy on the same data folder plays without saving.
    std::unique_ptr<FolderLock> dataLock_;
    std::unique_ptr<FileWriter> files_;
    std::unique_ptr<PreferenceStore> prefs_;
    // Outlives the world, whose sources play through it.
    std::unique_ptr<SdlAudio> audio_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneRenderer> renderer_;

    bool headless_ = false;
    bool ended_ = false;
    bool minimized_ = false;
    bool paused_ = false;
    int focus_ = -1;                 // unknown until the first notification
    std::uint64_t lastCounter_ = 0;  // when the world was last stepped by RunFrame
    std::uint64_t presented_ = 0;
    bool still_ = false;   // the last turn stepped nothing
    bool wake_ = false;    // an event of this turn reached the world or needs a new picture
    int quietFrames_ = 0;  // frames in a row stepped while the world stood still
    int presses_ = 0;
    bool firstStepped_ = false;  // StepFirstFrame ran; its frame is not drawn yet
};

}  // namespace engine::sdl
