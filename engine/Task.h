// Frame tasks: C++20 coroutines resumed by the world's scheduler at frame boundaries.
// A task's first step runs inside the call that starts it; afterwards it sleeps on one of the
// waits below. Awaiting another Task runs it as a nested step of the same frame task.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace engine {

class World;
class Component;

enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, FixedUpdate, While, OtherTask };

// The scheduler's record of one running frame task.
struct TaskState {
    std::uint64_t id = 0;
    World* world = nullptr;
    Component* owner = nullptr;  // may be empty for tasks that belong to the world itself
    std::string name;
    std::coroutine_handle<> root;
    std::coroutine_handle<> current;  // innermost suspended coroutine, resumed next
    WaitKind wait = WaitKind::None;
    float wakeTime = 0;
    std::uint64_t suspendFrame = 0;
    std::uint64_t suspendFixedStep = 0;
    int suspendPhase = 0;
    std::function<bool()> keepWaiting;  // for WaitKind::While
    std::uint64_t waitFor = 0;          // for WaitKind::OtherTask
    bool running = false;
    bool finished = false;
    bool killed = false;
};

// Marks the scheduler state of a suspension; shared by every wait below.
void SuspendOn(TaskState* state, std::coroutine_handle<> h, WaitKind kind);

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            auto next = h.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };

    struct promise_type {
        TaskState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

    // co_await on a Task runs it nested inside the awaiting task.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        auto& child = handle_.promise();
        child.state = parent.promise().state;
        child.continuation = parent;
        child.state->current = handle_;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// A reference to a started frame task that tells a finished or stopped task from a live one.
class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(World* world, std::uint64_t id) : world_(world), id_(id) {}
    bool IsRunning() const;
    void Stop();
    std::uint64_t Id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

    // co_await on a handle waits until that task has ended.
    bool await_ready() const { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        auto* s = h.promise().state;
        s->waitFor = id_;
        SuspendOn(s, h, WaitKind::OtherTask);
    }
    void await_resume() const {}

private:
    World* world_ = nullptr;
    std::uint64_t id_ = 0;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        SuspendOn(h.promise().state, h, WaitKind::NextFrame);
    }
    void await_resume() const noexcept {}
};

// Waits seconds of game time, measured from the start of the frame in which it was awaited.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Resumes after the frame has been drawn.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        SuspendOn(h.promise().state, h, WaitKind::EndOfFrame);
    }
    void await_resume() const noexcept {}
};

// Resumes after the next fixed-rate step.
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        SuspendOn(h.promise().state, h, WaitKind::FixedUpdate);
    }
    void await_resume() const noexcept {}
};

// Goes on at once when the condition is already false; otherwise looks again every frame.
// GCC 12 destroys a temporary lambda written inside the co_await expression twice when its
// captures own memory (a std::string by value): capture pointers or references there, or name
// the lambda first (`auto ready = [s] {...}; co_await WaitUntil(ready);`).
struct WaitWhile {
    std::function<bool()> condition;
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return !condition(); }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) {
        auto* s = h.promise().state;
        s->keepWaiting = std::move(condition);
        SuspendOn(s, h, WaitKind::While);
    }
    void await_resume() const noexcept {}
};

inline WaitWhile WaitUntil(std::function<bool()> condition) {
    return WaitWhile([c = std::move(condition)] { return !c(); });
}

}  // namespace engine
