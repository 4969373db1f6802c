// Component lifecycle bookkeeping and the component side of the scheduler.
#include "Component.h"

#include <cstddef>
#include <stdexcept>
#include <typeinfo>

#include "GameObject.h"
#include "Log.h"
#include "World.h"

namespace engine {

// Connects a component to its object and the world. Coroutines, delayed calls, the clock and
// random numbers are all forwarded to the world, with the component passed as owner where work is
// started or cancelled. Its own state is a handful of flags that RefreshLive folds into live_, so
// the object pointer must be set before most calls here.
World& Component::world() const { return gameObject_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshLive();
}

// Reached only when a class has no Update of its own or its override calls this one; either way
// the component leaves the standing list.
void Component::Update() {
    hasUpdate_ = false;
    if (listed_) world().Unlist(*this);
}

void Component::RefreshLive() {
    bool now = awake_ && enabled_ && !destroyed_ && gameObject_->ActiveInHierarchy();
    if (now == live_) return;
    // Stored before the callbacks run, so an OnEnable that disables its own component re-enters
    // here, sees a real change and gets its OnDisable.
    live_ = now;
    World& w = world();
    w.updatersChanged_ = true;
    w.LiveChanged(*this);
    if (now)
        w.Guard(this, "OnEnable", [this] { OnEnable(); });
    else
        w.Guard(this, "OnDisable", [this] { OnDisable(); });
}

TaskHandle Component::StartCoroutine(Task task, std::string name) {
    // Only the object's state counts: a disabled component on an active object may still start
    // tasks.
    if (!gameObject_->ActiveInHierarchy())
        throw std::logic_error("cannot start task '" + name + "' on inactive object '" +
                               gameObject_->Name() + "'");
    return world().StartTask(this, std::move(task), std::move(name));
}

void Component::StopCoroutine(TaskHandle& handle) {
    if (handle) world().StopTask(handle.Id());
    handle = {};
}

void Component::StopAllCoroutines() { world().StopTasksOf(this); }

void Component::Invoke(std::string name, float delaySeconds, std::function<void()> call) {
    world().Invoke(this, std::move(name), delaySeconds, std::move(call));
}

void Component::CancelInvoke(std::string_view name) {
    // An empty name is what the overload without arguments passes on, so it must not get through
    // from here.
    if (name.empty()) return;
    world().CancelInvoke(this, name);
}

void Component::CancelInvoke() { world().CancelInvoke(this, {}); }

bool Component::IsInvoking(std::string_view name) const { return world().IsInvoking(this, name); }

float Component::Time() const { return world().Time(); }
float Component::DeltaTime() const { return world().DeltaTime(); }
Random& Component::Rng() const { return world().Rng(); }

std::string Component::DebugName() const {
    return gameObject_->Name() + "/" + ReadableTypeName(typeid(*this).name());
}

// Reads length-prefixed names: "N6engine5ImageE" loses its N and E, then 6 takes "engine" and 5
// takes "Image", giving "engine::Image".
std::string ReadableTypeName(std::string_view mangled) {
    // The C++ library's demangler reads every name, but it is a sixth of the browser build's
    // code; a component's class is a plain or nested name. Templates, local classes and
    // abbreviations stay as they are.
    std::string_view rest = mangled;
    const bool nested = rest.starts_with('N');
    if (nested) {
        if (!rest.ends_with('E')) return std::string(mangled);
        rest = rest.substr(1, rest.size() - 2);
    }
    std::string readable;
    if (rest.starts_with("St")) {
        readable = "std";
        rest.remove_prefix(2);
    }
    do {
        std::size_t length = 0, digits = 0;
        // Four digits at most keep the length under 10000, so it cannot overflow.
        while (digits < rest.size() && digits < 4 && rest[digits] >= '0' && rest[digits] <= '9')
            length = length * 10 + static_cast<std::size_t>(rest[digits++] - '0');
        if (digits == 0 || length == 0 || rest.size() - digits < length)
            return std::string(mangled);
        const std::string_view name = rest.substr(digits, length);
        if (!readable.empty()) readable += "::";
        readable += name == "_GLOBAL__N_1" ? std::string_view("(anonymous namespace)") : name;
        rest.remove_prefix(digits + length);
    } while (nested && !rest.empty());
    // Leftover text after a plain name, such as "IiE" in "3FooIiE", means a form not handled here.
    return rest.empty() ? readable : std::string(mangled);
}

}  // namespace engine
