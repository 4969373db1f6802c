// The world: the scene's root objects, the frame clock, the scheduler of frame tasks and
// delayed calls, tap routing, the back key, the app's lifecycle notifications and the
// services (platform, preference store, random generator) every component reaches.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GameObject.h"
#include "Keys.h"
#include "Platform.h"
#include "Random.h"
#include "Task.h"

namespace engine {

class PreferenceStore;
class FileWriter;
class Graphic;
class Button;
class AudioDevice;

// A template is whatever makes a fresh copy of an object tree: a builder function.
using Template = std::function<GameObject&(World&)>;

class World {
public:
    // The services may be null: a NullPlatform, an in-memory preference store and a writer that
    // writes at once stand in.
    explicit World(Platform* platform = nullptr, PreferenceStore* prefs = nullptr,
                   FileWriter* files = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Objects ---
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // A fresh copy of the template under `parent`, keeping the template's local placement.
    GameObject& Instantiate(const Template& tmpl, GameObject* parent = nullptr);
    // Destroys at the end of the frame (or after delaySeconds).
    void Destroy(GameObject& object, float delaySeconds = 0);
    void DestroyImmediate(GameObject& object);
    // Destroys every root object not kept across scene changes.
    void ClearScene();
    std::size_t RootCount() const { return roots_.size(); }
    GameObject& Root(std::size_t i) const { return *roots_.at(i); }
    // First object of that name, depth first over the roots; inactive ones included.
    GameObject* FindObject(std::string_view name) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // While a BuildScope is open, components wait with Awake/OnEnable until it closes, so a
    // builder can attach and wire everything first, as a designer's scene arrives whole.
    class BuildScope {
    public:
        explicit BuildScope(World& world);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        World& world_;
    };

    // --- Frame ---
    // Runs one frame of `deltaSeconds`: input, Start, fixed steps, Update, frame tasks,
    // delayed calls, `draw`, end-of-frame tasks, destruction.
    void Step(float deltaSeconds, const std::function<void()>& draw = {});
    float Time() const { return static_cast<float>(time_); }
    float DeltaTime() const { return deltaTime_; }
    static constexpr float kFixedDeltaTime = 0.02f;
    std::uint64_t FrameCount() const { return frame_; }
    std::uint64_t FixedStepCount() const { return fixedSteps_; }

    // Seconds of game time until stepping the world could change anything: 0 while something
    // moves (a frame task resumes each frame, a particle plays, a fade runs, input or a start
    // waits, a component's Update asks for every frame), the time to the next timer (a delayed
    // call, a timed wait, a timed destruction, a preference flush), or infinity when only input
    // can. Lets a frame loop draw nothing and sleep while the screen stands still.
    double IdleSeconds() const;

    // --- Scheduler ---
    TaskHandle StartTask(Component* owner, Task task, std::string name);
    bool IsTaskRunning(std::uint64_t id) const;
    void StopTask(std::uint64_t id);
    void StopTasksOf(const Component* owner);
    std::size_t RunningTaskCount() const;
    void Invoke(Component* owner, std::string name, float delaySeconds, std::function<void()> call);
    void CancelInvoke(const Component* owner, std::string_view name);  // empty name: all
    bool IsInvoking(const Component* owner, std::string_view name) const;

    // --- Input ---
    // Screen pixels; routed at the start of the next frame, in the order queued. A button
    // fires when the finger is lifted over the button it went down on (a press that slides
    // off does nothing), or at once on the press when it fires on press. A tap is a press and
    // a release at one pixel.
    void QueueTap(Vec2 screenPixel);
    void QueuePress(Vec2 screenPixel);
    void QueueRelease(Vec2 screenPixel);
    void QueueBack();
    // True during the frame in which the back key ("Cancel") went down.
    bool BackPressed() const { return backDown_; }
    // A key for keyboard play, seen during the next frame.
    void QueueKey(Key key);
    // The keys that went down before this frame, in the order pressed.
    const std::vector<Key>& KeysDown() const { return keysDown_; }
    // The graphic that would receive a tap at that screen pixel (topmost hit), or nullptr.
    Graphic* HitTest(Vec2 screenPixel) const;
    // The button a tap at that pixel would reach (the nearest enabled button at or above the
    // topmost hit), or nullptr.
    Button* ButtonAt(Vec2 screenPixel) const;

    // --- Canvas: a portrait reference canvas, origin at its centre, y up, fitted into the
    // screen keeping its shape ---
    Vec2 ReferenceSize() const { return referenceSize_; }
    void SetReferenceSize(Vec2 size) { referenceSize_ = size; }
    float CanvasScale() const;  // pixels per canvas unit
    Vec2 CanvasToScreen(Vec2 canvas) const;
    Vec2 ScreenToCanvas(Vec2 pixel) const;

    // --- App lifecycle, delivered to every live component; pause, focus loss and quit then
    // write the preferences and wait until every file handed to the writer is on disk ---
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();

    // --- Services ---
    Platform& GetPlatform() const { return *platform_; }
    PreferenceStore& Prefs() const { return *prefs_; }
    // Writes the game's files atomically, off the frame when it has a thread.
    FileWriter& Files() const { return *files_; }
    Random& Rng() { return random_; }
    // The device every audio source plays through: a NullAudioDevice on this world's clock until
    // a back-end sets its own, before anything plays. That device must outlive the world;
    // nullptr brings back the stand-in.
    void SetAudio(AudioDevice* device);
    AudioDevice& Audio() const { return *audio_; }

private:
    friend class GameObject;
    friend class Component;
    friend void SuspendOn(TaskState*, std::coroutine_handle<>, WaitKind);

    enum Phase {
        kInput = 0,
        kStart,
        kFixed,
        kUpdate,
        kTasks,
        kInvokes,
        kDraw,
        kEndOfFrame,
        kCleanup
    };

    struct DelayedCall {
        std::uint64_t id;
        Component* owner;
        std::string name;
        double due;
        std::function<void()> call;
        std::uint64_t frame;  // scheduled in this frame; never runs before the next one
        bool cancelled = false;
    };
    struct TimedDestroy {
        WeakRef<GameObject> object;
        double due;
    };

    void Register(Component& component);
    void Awaken(Component& component);
    void ResumeTask(TaskState& task);
    void RunTasks(WaitKind kind);
    void CompactTasks();
    void RunDelayedCalls();
    void DispatchTaps();
    void DestroyPending();
    void ReleaseObject(GameObject& object);
    void ForEachLive(const std::function<void(Component&)>& fn);
    void SaveAll();
    // Starts the components that went live since the last frame and takes this frame's list
    // of Updates from the standing one, only after something went live, stopped being live or
    // moved in the hierarchy. Both walk the scene as it stood when the refresh began.
    void RefreshUpdaters();
    // Puts a component that went live into the Start walk under way when that walk would
    // have met it; returns the walk's cursor, moved past whatever went in before it.
    std::size_t MergeLateLive(std::size_t cursor);
    // Keeps the standing list and the tap target counts in line with a component's live flag.
    void LiveChanged(Component& component);
    void List(Component& component);
    void Unlist(Component& component);
    // Takes every listed component in the object's subtree off the list, in hierarchy order.
    void UnlistSubtree(GameObject& object, std::vector<Component*>& out);
    // Hierarchy order: an object's components in the order attached, then its children's.
    bool ComesBefore(const Component& a, const Component& b) const;
    // Runs one handler; an exception it throws is logged with the owner's name and ends there.
    template <class F>
    void Guard(const Component* c, const char* what, F&& f) noexcept;
    static void LogHandlerError(const Component* c, const char* what, const char* error);

    Platform* platform_;
    PreferenceStore* prefs_;
    std::unique_ptr<Platform> ownedPlatform_;
    std::unique_ptr<PreferenceStore> ownedPrefs_;
    FileWriter* files_;
    std::unique_ptr<FileWriter> ownedFiles_;
    AudioDevice* audio_ = nullptr;
    std::unique_ptr<AudioDevice> ownedAudio_;
    Random random_;

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<WeakRef<GameObject>> pendingDestroy_;
    std::vector<TimedDestroy> timedDestroy_;
    int buildDepth_ = 0;
    std::vector<Component*> pendingAwake_;
    // The standing list: every live component whose class has an Update (or that has not
    // run its first one yet), in hierarchy order, changed as components go live or stop and
    // objects move in the hierarchy.
    std::vector<Component*> listed_;
    std::size_t listHint_ = 0;  // where the last one was listed: where the next one most often goes
    // This frame's Updates: the listed components that have started, taken from the standing
    // list when updatersChanged_ says the scene changed. An entry is nulled when its component
    // is freed while the list is walked.
    std::vector<Component*> updaters_;
    bool updatersChanged_ = true;
    bool walkingUpdaters_ = false;
    // The listed components while their Starts run; nulled like updaters_.
    std::vector<Component*> starting_;
    bool walkingStarts_ = false;
    // Counts the refreshes; components and objects note the one in which they changed.
    std::uint64_t refreshSerial_ = 0;
    // Components that went live during a Start, on objects that were active when the Start
    // walk began, waiting to join it.
    std::vector<Component*> lateLive_;

    double time_ = 0;
    double fixedTime_ = 0;
    float deltaTime_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t fixedSteps_ = 0;
    Phase phase_ = kInput;

    std::vector<std::unique_ptr<TaskState>> tasks_;
    std::unordered_map<std::uint64_t, TaskState*> taskById_;
    std::uint64_t nextTaskId_ = 0;
    std::vector<DelayedCall> delayed_;
    std::uint64_t nextCallId_ = 0;

    struct PointerEvent {
        Vec2 pixel;
        bool down;
    };
    std::vector<PointerEvent> queuedPointer_;
    WeakRef<Button> pressed_;  // the button the finger went down on, until it is lifted
    bool backQueued_ = false;
    bool backDown_ = false;
    std::vector<Key> keysQueued_;
    std::vector<Key> keysDown_;
    Vec2 referenceSize_{720, 1280};
};

template <class F>
void World::Guard(const Component* c, const char* what, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        LogHandlerError(c, what, e.what());
    } catch (...) {
        LogHandlerError(c, what, nullptr);
    }
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (auto& root : roots_)
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto& root : roots_)
        for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

}  // namespace engine
