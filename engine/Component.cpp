// Component lifecycle bookkeeping and the component side of the scheduler.
#include "Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "GameObject.h"
#include "Log.h"
#include "World.h"

namespace engine {

// Works out when a component is live and forwards its tasks, delayed calls, clock and random
// numbers to the World reached through its object. Changes to the enabled flag go through
// RefreshLive, which calls a hook only when the combined state flips. gameObject_ is dereferenced
// unchecked, so a component must be attached before it reaches for the world.
World& Component::world() const { return gameObject_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshLive();
}

void Component::Update() {
    // Reached when a class has no Update of its own; an override that calls the base is unlisted
    // as well.
    hasUpdate_ = false;
    if (listed_) world().Unlist(*this);
}

void Component::RefreshLive() {
    bool now = awake_ && enabled_ && !destroyed_ && gameObject_->ActiveInHierarchy();
    if (now == live_) return;
    // Stored before the hooks run, so a hook may call SetEnabled: OnEnable disabling its own
    // component finds live_ true and gets a nested OnDisable.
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
    // Tests the object, not live_, so a disabled component on an active object may still start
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
    // The overload without a name passes an empty one to the world, so an empty name is dropped
    // here rather than mistaken for that call.
    if (name.empty()) return;
    world().CancelInvoke(this, name);
}

void Component::CancelInvoke() { world().CancelInvoke(this, {}); }

bool Component::IsInvoking(std::string_view name) const { return world().IsInvoking(this, name); }

float Component::Time() const { return world().Time(); }
float Component::DeltaTime() const { return world().DeltaTime(); }
Random& Component::Rng() const { return world().Rng(); }

std::string Component::DebugName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free; if it fails, the mangled
    // name is used.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return gameObject_->Name() + "/" + (status == 0 && readable ? readable.get() : mangled);
}

}  // namespace engine
