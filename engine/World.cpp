// The frame loop and the scheduler. One frame: input, Start, fixed steps, Update, frame tasks,
// delayed calls, drawing, end-of-frame tasks, destruction. Every handler runs guarded: an
// exception ends that handler only, is logged with its owner's name, and the frame goes on.
#include "World.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

#include "Audio.h"
#include "Files.h"
#include "Log.h"
#include "Prefs.h"
#include "Ui.h"

namespace engine {

// No default case, so compilers can warn when an enumerator is left out. A value outside the enum
// falls to the last return. The strings are literals, so callers have nothing to free.
const char* ToString(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::LinuxPlayer:
            return "LinuxPlayer";
        case RuntimePlatform::WindowsPlayer:
            return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer:
            return "OSXPlayer";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::Headless:
            return "Headless";
        case RuntimePlatform::Browser:
            return "Browser";
    }
    return "Unknown";
}

const char* ToString(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::Portrait:
            return "Portrait";
        case ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
        case ScreenOrientation::Unknown:
            break;
    }
    return "Unknown";
}

// Every wait goes through here. h may be a coroutine nested inside the task, so it becomes
// current, the one ResumeTask resumes, while root stays as it was. The frame, phase and fixed-step
// stamps let RunTasks tell a wait begun in this pass from an older one, so a task that waits again
// at once is not resumed twice by the same pass.
void SuspendOn(TaskState* state, std::coroutine_handle<> h, WaitKind kind) {
    World& w = *state->world;
    state->current = h;
    state->wait = kind;
    state->suspendFrame = w.frame_;
    state->suspendPhase = w.phase_;
    state->suspendFixedStep = w.fixedSteps_;
}

void WaitForSeconds::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
    auto* s = h.promise().state;
    // The deadline is fixed from the game clock at the moment of suspension: 2.5 seconds awaited
    // at time 10 gives 12.5. RunTasks resumes the task in the first later frame whose time has
    // reached it.
    s->wakeTime = s->world->Time() + seconds;
    SuspendOn(s, h, WaitKind::Seconds);
}

// An empty handle (no world or id 0) reads as not running, and so does one whose task has ended
// and been compacted away, since the lookup goes by id and not by pointer.
bool TaskHandle::IsRunning() const { return world_ && id_ && world_->IsTaskRunning(id_); }

void TaskHandle::Stop() {
    if (world_ && id_) world_->StopTask(id_);
}

// Services passed in are borrowed and must outlive their use by the world; a null one is replaced
// by a default the world owns. The lambda given to the audio device captures this, so the world
// must stay at one address.
World::World(Platform* platform, PreferenceStore* prefs, FileWriter* files)
    : platform_(platform), prefs_(prefs), files_(files) {
    if (!platform_) {
        ownedPlatform_ = std::make_unique<NullPlatform>();
        platform_ = ownedPlatform_.get();
    }
    if (!prefs_) {
        ownedPrefs_ = std::make_unique<PreferenceStore>();
        prefs_ = ownedPrefs_.get();
    }
    if (!files_) {
        ownedFiles_ = std::make_unique<FileWriter>(FileWriter::Mode::Now);
        files_ = ownedFiles_.get();
    }
    ownedAudio_ = std::make_unique<NullAudioDevice>([this] { return time_; });
    audio_ = ownedAudio_.get();
}

World::~World() {
    // Coroutine frames may refer to components: end them while everything still exists.
    for (auto& t : tasks_) {
        // Marked finished before the frame goes, so a StopTask reached from a destructor inside
        // the frame returns early. The exchange empties root first, so the frame can't be
        // destroyed twice.
        t->finished = true;
        if (t->root) std::exchange(t->root, {}).destroy();
    }
    delayed_.clear();
    while (!roots_.empty()) ReleaseObject(*roots_.back());
}

// A null component is reported as "world", and a null error text means the exception was not a
// std::exception.
void World::LogHandlerError(const Component* c, const char* what, const char* error) {
    try {
        std::string owner = c ? c->DebugName() : "world";
        if (error)
            LogError(std::string("exception in ") + what + " of " + owner + ": " + error);
        else
            LogError(std::string("unknown exception in ") + what + " of " + owner);
    } catch (...) {
        // Out of memory while reporting: the frame goes on all the same.
    }
}

// Null goes back to the silent device made in the constructor, so audio_ is never null.
void World::SetAudio(AudioDevice* device) { audio_ = device ? device : ownedAudio_.get(); }

// --- Objects ---

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& obj = *owned;
    if (parent) {
        obj.parent_ = parent;
        // A child starts with its parent's effective activity, so one created under an inactive
        // parent is inactive from the start.
        obj.activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(owned));
    } else {
        roots_.push_back(std::move(owned));
    }
    return obj;
}

GameObject& World::Instantiate(const Template& tmpl, GameObject* parent) {
    if (!tmpl) throw std::invalid_argument("Instantiate: empty template");
    // Awake is held back until the scope closes as this function returns. By then the template is
    // fully built and attached to its parent, so no Awake sees a half-built tree or the wrong
    // parent.
    BuildScope scope(*this);
    GameObject& obj = tmpl(*this);
    if (parent) obj.SetParent(parent, false);
    return obj;
}

// With a delay, only a weak reference and a due time are kept, and RunDelayedCalls calls back here
// when the time comes. Without one, the object is queued and stays usable until the cleanup phase
// of the frame; destroyQueued_ keeps a second call from queuing it again.
void World::Destroy(GameObject& object, float delaySeconds) {
    if (delaySeconds > 0) {
        timedDestroy_.push_back({WeakRef<GameObject>(&object), time_ + delaySeconds});
        return;
    }
    if (object.destroyQueued_) return;
    object.destroyQueued_ = true;
    pendingDestroy_.emplace_back(&object);
}

// Frees the object and its subtree before returning, so references to them dangle afterwards.
// Destroy puts this off to the end of the frame.
void World::DestroyImmediate(GameObject& object) { ReleaseObject(object); }

void World::ClearScene() {
    // Destroy only queues, so roots_ does not change under this loop.
    for (auto& root : roots_)
        if (!root->keepAcrossScenes_) Destroy(*root);
}

// Searches one root and its whole tree before the next root, so with duplicate names the earliest
// root's tree wins. Null if nothing matches.
GameObject* World::FindObject(std::string_view name) const {
    for (auto& root : roots_) {
        if (root->name_ == name) return root.get();
        if (GameObject* found = root->FindDescendant(name)) return found;
    }
    return nullptr;
}

void World::ReleaseObject(GameObject& object) {
    // Stop everything first (OnDisable, tasks), then OnDestroy, then free the memory.
    std::vector<GameObject*> subtree{&object};
    // Breadth-first, by index because the vector grows while it is being walked.
    for (std::size_t k = 0; k < subtree.size(); ++k)
        for (auto& child : subtree[k]->children_) subtree.push_back(child.get());
    // The whole subtree is flagged before any handler runs, so OnDisable and OnDestroy already
    // find every object in it marked as destroyed.
    for (GameObject* o : subtree) o->destroyed_ = true;
    object.UpdateActiveInHierarchy(false);
    updatersChanged_ = true;
    for (GameObject* o : subtree)
        for (auto& c : o->components_) {
            Component* const gone = c.get();
            Component* const none = nullptr;
            if (gone->listed_) Unlist(*gone);
            // Entries are nulled, not erased, while a walk is under way: Step and RefreshUpdaters
            // go by index, and erasing would shift a component past the cursor and skip it. Both
            // walks test for null.
            if (walkingUpdaters_) std::replace(updaters_.begin(), updaters_.end(), gone, none);
            if (walkingStarts_) {
                std::replace(starting_.begin(), starting_.end(), gone, none);
                std::erase(lateLive_, gone);
            }
        }
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            StopTasksOf(c.get());
            CancelInvoke(c.get(), {});
            // Only components that had their Awake get OnDestroy. Setting destroyed_ afterwards
            // keeps it from running again and makes Awaken refuse the component.
            if (c->awake_ && !c->destroyed_) Guard(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
            c->destroyed_ = true;
        }
    }
    // Objects released inside an open BuildScope may still wait for Awake; left in the list, they
    // would be awakened after being freed.
    std::erase_if(pendingAwake_, [&](Component* c) { return c->gameObject_->destroyed_; });
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
    if (it != list.end()) list.erase(it);  // frees the subtree
}

void World::DestroyPending() {
    // The queue is taken out first, so objects that an OnDestroy handler queues wait for the next
    // cleanup. References are weak because releasing a parent frees its children: if both were
    // queued, parent first, the child's Get returns null.
    auto pending = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& ref : pending)
        if (GameObject* o = ref.Get()) ReleaseObject(*o);
}

// --- Components ---

World::BuildScope::BuildScope(World& world) : world_(world) { ++world_.buildDepth_; }

World::BuildScope::~BuildScope() {
    // Scopes nest, and only the outermost one wakes what was collected. The list is moved out
    // first because an Awake may open a scope of its own and fill pendingAwake_ again.
    if (--world_.buildDepth_ > 0) return;
    auto pending = std::move(world_.pendingAwake_);
    world_.pendingAwake_.clear();
    for (Component* c : pending) world_.Awaken(*c);
}

void World::Register(Component& component) {
    if (buildDepth_ > 0)
        pendingAwake_.push_back(&component);
    else
        Awaken(component);
}

void World::Awaken(Component& c) {
    // awake_ is set before the call, so a nested request can't run Awake twice. Liveness is worked
    // out only after Awake, so the component doesn't go live before it.
    if (c.awake_ || c.destroyed_) return;
    c.awake_ = true;
    Guard(&c, "Awake", [&] { c.Awake(); });
    c.RefreshLive();
}

// Works on a snapshot, so components added by a handler are not visited. live_ is checked again
// just before each call because an earlier handler may have switched the component off.
void World::ForEachLive(const std::function<void(Component&)>& fn) {
    std::vector<Component*> all;
    all.reserve(512);
    for (auto& root : roots_) root->CollectComponents(all, false);
    for (Component* c : all)
        if (c->live_) fn(*c);
}

void World::RefreshUpdaters() {
    if (!updatersChanged_) return;
    updatersChanged_ = false;
    // The serial identifies this walk. Components and objects stamped with it can be told from
    // those last touched in an earlier refresh without clearing any flags in between.
    ++refreshSerial_;
    // Every component that is live and has not started is listed: its Update has not run.
    starting_ = listed_;
    for (Component* c : starting_) c->seenRefresh_ = refreshSerial_;
    // Start may switch objects on and off or free them. What it switches on joins this walk
    // only where it was already in the scene (its object active) when the walk began, as a
    // walk over that scene would meet it; everything else waits for the next frame's refresh.
    walkingStarts_ = true;
    for (std::size_t i = 0; i < starting_.size(); ++i) {
        Component* c = starting_[i];
        if (!c || c->started_ || !c->live_) continue;
        // Set before the call, so Start runs once even if it throws.
        c->started_ = true;
        Guard(c, "Start", [&] { c->Start(); });
        if (!lateLive_.empty()) i = MergeLateLive(i);
    }
    walkingStarts_ = false;
    // Filtering starting_ keeps scene order for Update. The started_ test leaves out components
    // merged in behind the cursor, which have not had their Start yet.
    updaters_.clear();
    for (Component* c : starting_)
        if (c && c->live_ && c->started_ && c->hasUpdate_) updaters_.push_back(c);
}

// Inserts each late component at its scene position and returns the index where the component
// being started now sits. With the cursor at 2, an insertion at 1 moves it to 3, and the newcomer,
// already passed, gets no Start in this walk; an insertion at 4 is still ahead and is reached.
// Nulls left by released components are stepped over.
std::size_t World::MergeLateLive(std::size_t cursor) {
    auto late = std::move(lateLive_);
    lateLive_.clear();
    for (Component* c : late) {
        std::size_t at = 0;
        while (at < starting_.size() && (!starting_[at] || ComesBefore(*starting_[at], *c))) ++at;
        starting_.insert(starting_.begin() + static_cast<std::ptrdiff_t>(at), c);
        if (at <= cursor) ++cursor;
    }
    return cursor;
}

void World::LiveChanged(Component& c) {
    // Mirrors Graphic::SetRaycastTarget, which adjusts the count only while the graphic is active
    // and enabled. Between them each live target is counted once; a miss on either side would make
    // HitVisit skip subtrees or search empty ones.
    if (const Graphic* g = c.AsGraphic(); g && g->raycastTarget())
        c.gameObject_->AddTapTargets(c.live_ ? 1 : -1);
    if (!c.live_) {
        if (c.listed_) Unlist(c);
        return;
    }
    if (!c.hasUpdate_) return;
    List(c);
    // Only a component this walk has not seen, and that was not born during it, can join late. If
    // a Start enables a component on an object that was already active, it joins; if the Start
    // activated the object itself, activeAtRefresh_ holds the earlier inactive state and the
    // component waits.
    if (walkingStarts_ && c.seenRefresh_ != refreshSerial_ && c.bornRefresh_ != refreshSerial_) {
        const GameObject& o = *c.gameObject_;
        bool wasActive =
            o.activityRefresh_ == refreshSerial_ ? o.activeAtRefresh_ : o.activeInHierarchy_;
        if (wasActive) {
            c.seenRefresh_ = refreshSerial_;
            lateLive_.push_back(&c);
        }
    }
}

void World::List(Component& c) {
    if (c.listed_) return;
    c.listed_ = true;
    // A subtree goes live parent first, in the order it is walked, and a scene is mostly
    // built that way: the place is most often right after the last one listed.
    std::size_t at = listHint_ + 1;
    // The hint may be stale, since Unlist doesn't adjust it, so it is used only if it is in range
    // and both neighbours agree with the order. Otherwise a binary search finds the place, which
    // relies on listed_ always being sorted by ComesBefore.
    if (at > listed_.size() || !ComesBefore(*listed_[at - 1], c) ||
        (at < listed_.size() && !ComesBefore(c, *listed_[at]))) {
        at = static_cast<std::size_t>(
            std::upper_bound(
                listed_.begin(), listed_.end(), &c,
                [this](const Component* a, const Component* b) { return ComesBefore(*a, *b); }) -
            listed_.begin());
    }
    listed_.insert(listed_.begin() + static_cast<std::ptrdiff_t>(at), &c);
    listHint_ = at;
}

void World::Unlist(Component& c) {
    c.listed_ = false;
    if (auto it = std::find(listed_.begin(), listed_.end(), &c); it != listed_.end())
        listed_.erase(it);
}

// listed_ is sorted by scene position, so components must leave it before their subtree moves, or
// the binary search in List would work on an unsorted range. What was removed is appended to out,
// so that it can be listed again afterwards.
void World::UnlistSubtree(GameObject& o, std::vector<Component*>& out) {
    if (!o.activeInHierarchy_) return;  // nothing under an inactive object is live
    for (auto& c : o.components_)
        if (c->listed_) {
            out.push_back(c.get());
            Unlist(*c);
        }
    for (auto& child : o.children_) UnlistSubtree(*child, out);
}

// Strict scene order: an object's components, then its children's trees, sibling by sibling. The
// deeper object is first raised to the other's depth; if they meet, one is the ancestor and comes
// first. Otherwise both climb until they share a parent, and sibling order decides. Roots share a
// null parent and are compared within roots_.
bool World::ComesBefore(const Component& a, const Component& b) const {
    const GameObject* x = a.gameObject_;
    const GameObject* y = b.gameObject_;
    if (x == y) {
        for (auto& c : x->components_) {
            // A component does not come before itself; sorting and binary search need that
            // strictness.
            if (c.get() == &a) return &a != &b;
            if (c.get() == &b) return false;
        }
        return false;
    }
    auto depth = [](const GameObject* o) {
        std::size_t d = 0;
        for (; o->parent_; o = o->parent_) ++d;
        return d;
    };
    std::size_t dx = depth(x), dy = depth(y);
    // An object's own components come before everything under it.
    for (; dx > dy; --dx) x = x->parent_;
    if (x == y) return false;
    for (; dy > dx; --dy) y = y->parent_;
    if (y == x) return true;
    while (x->parent_ != y->parent_) x = x->parent_, y = y->parent_;
    const auto& siblings = x->parent_ ? x->parent_->children_ : roots_;
    for (auto& s : siblings) {
        if (s.get() == x) return true;
        if (s.get() == y) return false;
    }
    return false;
}

// Seconds until the world next needs a Step: 0 means now, infinity means nothing is scheduled. At
// time 10, a task waking at 12.5 and a delayed call due at 11 give 1. The early return for
// updatersChanged_ also keeps the loop below off updaters_ while it may still hold released
// components.
double World::IdleSeconds() const {
    if (!queuedPointer_.empty() || backQueued_ || !keysQueued_.empty() ||
        !pendingDestroy_.empty() || updatersChanged_)
        return 0;
    constexpr double kNever = std::numeric_limits<double>::infinity();
    double wait = kNever;
    for (const auto& t : tasks_) {
        if (t->finished || t->killed) continue;
        // The other kinds of wait have no known end time, so their tasks must be polled each
        // frame.
        if (t->wait != WaitKind::Seconds) return 0;
        wait = std::min(wait, static_cast<double>(t->wakeTime) - time_);
    }
    for (const DelayedCall& d : delayed_)
        if (!d.cancelled) wait = std::min(wait, d.due - time_);
    for (const TimedDestroy& td : timedDestroy_) wait = std::min(wait, td.due - time_);
    if (prefs_->Dirty()) wait = std::min(wait, PreferenceStore::kFlushDelaySeconds);
    for (const Component* c : updaters_) {
        if (!c || !c->live_ || !c->hasUpdate_) continue;
        wait = std::min(wait, c->IdleSeconds());
        if (wait <= 0) return 0;
    }
    // Something overdue gives a negative wait, which counts as due now.
    return std::max(wait, 0.0);
}

// --- Frame ---

void World::Step(float deltaSeconds, const std::function<void()>& draw) {
    ++frame_;
    deltaTime_ = deltaSeconds;
    time_ += deltaSeconds;

    phase_ = kInput;
    // Input queued between steps becomes visible for exactly one frame: the queue is emptied here
    // and the next Step overwrites these values.
    backDown_ = backQueued_;
    backQueued_ = false;
    keysDown_ = std::move(keysQueued_);
    keysQueued_.clear();
    DispatchTaps();

    phase_ = kStart;
    RefreshUpdaters();

    phase_ = kFixed;
    // Runs as many fixed steps as the clock has passed, none or several, and carries the rest
    // over: 2.5 steps' worth of time runs two and leaves half for later. The small tolerance keeps
    // rounding from pushing a step that is just due into the next frame.
    while (fixedTime_ + kFixedDeltaTime <= time_ + 1e-7) {
        fixedTime_ += kFixedDeltaTime;
        ++fixedSteps_;
        RunTasks(WaitKind::FixedUpdate);
    }

    phase_ = kUpdate;
    walkingUpdaters_ = true;
    // Components that go live meanwhile have their first Update next frame, as before.
    bool dropped = false;
    // The count is taken once, and entries released during the walk turn null in place, so indices
    // stay valid; the nulls are swept out after the loop.
    for (std::size_t i = 0, count = updaters_.size(); i < count; ++i) {
        Component* c = updaters_[i];
        if (c && c->live_ && c->started_) Guard(c, "Update", [c] { c->Update(); });
        // The base Update ran: the class has none of its own.
        if (updaters_[i] && !updaters_[i]->hasUpdate_) updaters_[i] = nullptr;
        dropped = dropped || !updaters_[i];
    }
    walkingUpdaters_ = false;
    if (dropped) std::erase(updaters_, nullptr);

    phase_ = kTasks;
    // This pass also serves waits on seconds, on other tasks and on conditions, not just
    // next-frame ones. It comes after Update, so tasks see this frame's results.
    RunTasks(WaitKind::NextFrame);

    phase_ = kInvokes;
    RunDelayedCalls();

    phase_ = kDraw;
    if (draw) draw();

    phase_ = kEndOfFrame;
    RunTasks(WaitKind::EndOfFrame);

    phase_ = kCleanup;
    // Releasing objects stops their tasks, so compaction comes after it and drops those in the
    // same frame.
    DestroyPending();
    CompactTasks();
    prefs_->Tick(time_);
    files_->ReportFailures();
}

// --- Scheduler ---

TaskHandle World::StartTask(Component* owner, Task task, std::string name) {
    auto handle = task.Release();
    if (!handle) return {};
    auto state = std::make_unique<TaskState>();
    state->id = ++nextTaskId_;
    state->world = this;
    state->owner = owner;
    state->name = std::move(name);
    state->root = handle;
    state->current = handle;
    handle.promise().state = state.get();
    TaskState& ref = *state;
    taskById_[ref.id] = &ref;
    tasks_.push_back(std::move(state));
    ResumeTask(ref);
    return TaskHandle(this, ref.id);
}

bool World::IsTaskRunning(std::uint64_t id) const {
    auto it = taskById_.find(id);
    return it != taskById_.end() && !it->second->finished && !it->second->killed;
}

void World::StopTask(std::uint64_t id) {
    auto it = taskById_.find(id);
    if (it == taskById_.end()) return;
    TaskState& t = *it->second;
    if (t.finished) return;
    // A task may stop itself, directly or by destroying its owner. Its frame is then still
    // executing and can't be freed here, so only the flag is set and ResumeTask does the rest.
    t.killed = true;
    if (t.running) return;  // the frame is destroyed when its current step returns
    t.finished = true;
    if (t.root) std::exchange(t.root, {}).destroy();
}

void World::StopTasksOf(const Component* owner) {
    // By index, because destroying a frame runs the destructors of its locals, and those may start
    // tasks and grow tasks_.
    for (std::size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i]->owner == owner && !tasks_[i]->finished) StopTask(tasks_[i]->id);
}

std::size_t World::RunningTaskCount() const {
    return static_cast<std::size_t>(std::count_if(
        tasks_.begin(), tasks_.end(), [](auto& t) { return !t->finished && !t->killed; }));
}

// Resumes the innermost coroutine but judges completion by the root, since a nested one may end
// while the task goes on. An exception that reached the root is logged here and ends this task
// only.
void World::ResumeTask(TaskState& t) {
    t.wait = WaitKind::None;
    t.running = true;
    t.current.resume();
    t.running = false;
    auto root = Task::Handle::from_address(t.root.address());
    if (root.done()) {
        if (auto error = root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                LogError("exception in frame task '" + t.name + "' of " +
                         (t.owner ? t.owner->DebugName() : "world") + ": " + e.what());
            } catch (...) {
                LogError("unknown exception in frame task '" + t.name + "'");
            }
        }
        t.finished = true;
        std::exchange(t.root, {}).destroy();
    } else if (t.killed) {
        t.finished = true;
        std::exchange(t.root, {}).destroy();
    }
}

void World::RunTasks(WaitKind kind) {
    std::size_t count = tasks_.size();  // tasks started meanwhile have run their first step
    for (std::size_t i = 0; i < count; ++i) {
        TaskState& t = *tasks_[i];
        if (t.finished || t.killed || t.running) continue;
        bool due = false;
        if (kind == WaitKind::FixedUpdate) {
            due = t.wait == WaitKind::FixedUpdate && fixedSteps_ > t.suspendFixedStep;
        } else if (kind == WaitKind::EndOfFrame) {
            // A task that began this wait earlier in the frame resumes at the end of the same
            // frame; one that waits again from within the end-of-frame pass resumes in the next.
            due = t.wait == WaitKind::EndOfFrame &&
                  (frame_ > t.suspendFrame || t.suspendPhase < kEndOfFrame);
        } else {
            bool later = frame_ > t.suspendFrame;
            switch (t.wait) {
                case WaitKind::NextFrame:
                    due = later;
                    break;
                case WaitKind::Seconds:
                    // The frame test means even a wait of zero seconds lasts until the next frame.
                    due = later && Time() >= t.wakeTime;
                    break;
                case WaitKind::OtherTask:
                    // No frame test here: if the awaited task ends earlier in this same pass, a
                    // waiter further down the list goes on at once; one further up goes on in the
                    // next pass.
                    due = !IsTaskRunning(t.waitFor);
                    break;
                case WaitKind::While:
                    if (later) {
                        try {
                            due = !t.keepWaiting();
                        } catch (const std::exception& e) {
                            LogError("exception in wait of frame task '" + t.name +
                                     "': " + e.what());
                            StopTask(t.id);
                        }
                    }
                    break;
                default:
                    break;
            }
        }
        if (due) ResumeTask(t);
    }
}

// The map holds raw pointers into these states, so its entry must go together with the state. Step
// calls this outside RunTasks, whose index loop relies on tasks_ not shrinking.
void World::CompactTasks() {
    std::erase_if(tasks_, [this](const std::unique_ptr<TaskState>& t) {
        if (!t->finished || t->running) return false;
        taskById_.erase(t->id);
        return true;
    });
}

void World::Invoke(Component* owner, std::string name, float delaySeconds,
                   std::function<void()> call) {
    // Negative delays count as zero. The frame is recorded so that RunDelayedCalls skips calls
    // made in the current frame: a zero delay requested in frame 7 runs in frame 8 at the
    // earliest.
    delayed_.push_back({++nextCallId_, owner, std::move(name), time_ + std::max(0.0f, delaySeconds),
                        std::move(call), frame_});
}

// An empty name matches all of the owner's calls. Entries are only marked, because this may be
// called from inside a delayed call while RunDelayedCalls walks the list.
void World::CancelInvoke(const Component* owner, std::string_view name) {
    for (auto& d : delayed_)
        if (d.owner == owner && (name.empty() || d.name == name)) d.cancelled = true;
}

bool World::IsInvoking(const Component* owner, std::string_view name) const {
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) {
        return !d.cancelled && d.owner == owner && (name.empty() || d.name == name);
    });
}

void World::RunDelayedCalls() {
    std::size_t count = delayed_.size();
    for (std::size_t i = 0; i < count; ++i) {
        DelayedCall& d = delayed_[i];
        if (d.cancelled || time_ < d.due || d.frame >= frame_) continue;
        // Marked before running, so IsInvoking no longer reports it and the sweep below removes
        // it. The call and its name are taken out first because the call may add to delayed_, and
        // a reallocation would leave d dangling.
        d.cancelled = true;
        auto call = std::move(d.call);
        Component* owner = d.owner;
        std::string name = d.name;
        try {
            call();
        } catch (const std::exception& e) {
            LogError("exception in delayed call '" + name + "' of " +
                     (owner ? owner->DebugName() : "world") + ": " + e.what());
        }
    }
    std::erase_if(delayed_, [](const DelayedCall& d) { return d.cancelled; });

    // Expired objects go through the ordinary queue and are freed in this frame's cleanup. Entries
    // whose object has already gone are dropped as well.
    for (auto& td : timedDestroy_)
        if (time_ >= td.due)
            if (GameObject* o = td.object.Get()) Destroy(*o);
    std::erase_if(timedDestroy_,
                  [this](const TimedDestroy& td) { return time_ >= td.due || !td.object; });
}

// --- Input ---

void World::QueueTap(Vec2 screenPixel) {
    QueuePress(screenPixel);
    QueueRelease(screenPixel);
}
void World::QueuePress(Vec2 screenPixel) { queuedPointer_.push_back({screenPixel, true}); }
void World::QueueRelease(Vec2 screenPixel) { queuedPointer_.push_back({screenPixel, false}); }
void World::QueueBack() { backQueued_ = true; }
void World::QueueKey(Key key) { keysQueued_.push_back(key); }

// The smaller ratio wins, so the whole reference area fits the screen. With a 1000x2000 reference
// on a 500x1500 screen the ratios are 0.5 and 0.75, and the scale is 0.5. The lower bound keeps
// ScreenToCanvas from dividing by zero when the screen has no size.
float World::CanvasScale() const {
    float sx = static_cast<float>(platform_->ScreenWidth()) / referenceSize_.x;
    float sy = static_cast<float>(platform_->ScreenHeight()) / referenceSize_.y;
    return std::max(1e-6f, std::min(sx, sy));
}

// Canvas coordinates start at the screen centre with y up; screen pixels have y down. On a
// 500x1500 screen at scale 0.5, canvas (100, 200) lands on pixel (300, 650), and ScreenToCanvas
// turns that back into (100, 200).
Vec2 World::CanvasToScreen(Vec2 c) const {
    float s = CanvasScale();
    return {platform_->ScreenWidth() * 0.5f + c.x * s, platform_->ScreenHeight() * 0.5f - c.y * s};
}

Vec2 World::ScreenToCanvas(Vec2 p) const {
    float s = CanvasScale();
    return {(p.x - platform_->ScreenWidth() * 0.5f) / s,
            (platform_->ScreenHeight() * 0.5f - p.y) / s};
}

namespace {
// An object's world matrix, worked out only when the walk meets a tap target at or under it:
// most objects hold none, and their matrices are most of a hit test's cost. The product is the
// same parent * local as drawing uses.
struct WalkMatrix {
    // Points at a matrix in the calling HitVisit's stack frame, so it is valid only during the
    // walk.
    const WalkMatrix* parent;
    const GameObject& object;
    mutable std::optional<Affine> world;

    const Affine& Get() const {
        // Asking for one matrix fills in those of all its ancestors, so siblings tested later
        // reuse them.
        if (!world) world = parent ? parent->Get() * object.LocalMatrix() : object.LocalMatrix();
        return *world;
    }
};

// The topmost graphic under the point: later siblings lie on top of earlier ones and children
// on top of their object, so the walk goes from the top down and stops at the first hit. A
// subtree without a live tap target, or under a first canvas group that lets taps through,
// holds nothing to hit.
Graphic* HitVisit(const GameObject& o, const WalkMatrix* parent, Vec2 point) {
    if (o.TapTargets() == 0 || !o.ActiveInHierarchy()) return nullptr;
    if (const CanvasGroup* group = o.FirstCanvasGroup();
        group && group->Enabled() && !group->blocksRaycasts())
        return nullptr;
    const WalkMatrix world{parent, o, std::nullopt};
    for (std::size_t i = o.ChildCount(); i-- > 0;) {
        const GameObject& child = o.Child(i);
        if (child.TapTargets() == 0) continue;
        if (Graphic* hit = HitVisit(child, &world, point)) return hit;
    }
    if (o.OwnTapTargets() == 0) return nullptr;
    std::optional<Vec2> local;
    for (std::size_t i = o.ComponentCount(); i-- > 0;) {
        Graphic* graphic = o.ComponentAt(i).AsGraphic();
        if (!graphic || !graphic->IsActiveAndEnabled() || !graphic->raycastTarget()) continue;
        // Graphics on one object share its local space, so the matrix is inverted at most once per
        // object.
        if (!local) local = world.Get().Inverse().Apply(point);
        if (graphic->Raycast(*local)) return graphic;
    }
    return nullptr;
}
}  // namespace

// Later roots lie on top, so they are tried first. The result need not belong to a button: a plain
// graphic with raycasts on also hides what is beneath it.
Graphic* World::HitTest(Vec2 screenPixel) const {
    Vec2 point = ScreenToCanvas(screenPixel);
    for (std::size_t i = roots_.size(); i-- > 0;)
        if (Graphic* hit = HitVisit(*roots_[i], nullptr, point)) return hit;
    return nullptr;
}

Button* World::ButtonAt(Vec2 screenPixel) const {
    Graphic* hit = HitTest(screenPixel);
    if (!hit) return nullptr;
    // The nearest enabled button at or above what was hit; a button that is not interactable
    // swallows the tap.
    for (GameObject* o = &hit->gameObject(); o; o = o->Parent())
        for (std::size_t i = 0; i < o->ComponentCount(); ++i)
            if (Button* button = o->ComponentAt(i).AsButton()) {
                // If the first button on an object is disabled, the search moves on to the parent
                // object, so an enabled button further up can still take the tap.
                if (button->Enabled()) return button;
                break;  // the first button on the object decides, as GetComponent finds it
            }
    return nullptr;
}

void World::DispatchTaps() {
    // Taken out first, so events queued by a click handler wait for the next frame.
    auto events = std::move(queuedPointer_);
    queuedPointer_.clear();
    for (const PointerEvent& event : events) {
        if (event.down) {
            Button* button = ButtonAt(event.pixel);
            // A new press forgets the previous one. A fireOnPress button clicks here and leaves
            // nothing pending, so its release can't click it a second time.
            pressed_ = {};
            if (button && button->fireOnPress)
                button->Click();
            else
                pressed_ = button;
        } else {
            // Hit tested again: the button may have moved, gone or been covered meanwhile. A
            // release with no press pending (it fired at once or hit nothing) has nothing to find.
            Button* down = pressed_.Get();
            pressed_ = {};
            if (down && down == ButtonAt(event.pixel)) down->Click();
        }
    }
}

// --- App lifecycle ---

void World::NotifyPause(bool paused) {
    ForEachLive([&](Component& c) {
        Guard(&c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
    });
    // Saved after the handlers, so what they store on the way out is included. Coming back from a
    // pause saves nothing.
    if (paused) SaveAll();
}

void World::NotifyFocus(bool focused) {
    ForEachLive([&](Component& c) {
        Guard(&c, "OnApplicationFocus", [&] { c.OnApplicationFocus(focused); });
    });
    if (!focused) SaveAll();
}

void World::NotifyQuit() {
    ForEachLive(
        [&](Component& c) { Guard(&c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
    SaveAll();
}

void World::SaveAll() {
    // The app may be stopped soon after: everything waiting reaches the disk before this returns.
    prefs_->Save();
    files_->Flush();
}

}  // namespace engine
