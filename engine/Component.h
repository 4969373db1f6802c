// The base of every behaviour attached to a scene object, with the lifecycle the game uses:
// Awake when created, OnEnable/OnDisable each time it goes live or stops being live, Start
// before its first frame, Update every frame, OnDestroy at the end. A component owns the
// frame tasks and delayed calls it starts; deactivating its object ends its frame tasks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Task.h"

namespace engine {

class GameObject;
class World;
class Random;
class Graphic;
class CanvasGroup;
class Button;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *gameObject_; }
    World& world() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, awake and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return live_; }

    // Starts a frame task owned by this component; its first step runs before this returns.
    // Refused (throws) while the object is inactive, as nothing could ever resume it.
    TaskHandle StartCoroutine(Task task, std::string name = "task");
    void StopCoroutine(TaskHandle& handle);
    void StopAllCoroutines();

    // Delayed calls by name; they keep running while the object is inactive and end with it.
    void Invoke(std::string name, float delaySeconds, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    // Frame clock: the time at the start of the current frame, and the last frame's length.
    float Time() const;
    float DeltaTime() const;
    Random& Rng() const;

    // A readable name for log lines: "Object/ComponentType".
    std::string DebugName() const;

    // How long this component's Update may go without running while nothing else in the world
    // moves: 0 when it must run every frame (the safe default for an Update), a time in seconds
    // of game time for a timer kept in Update, infinity when only input, a frame task or a
    // delayed call can give it anything to do. The frame loop sleeps no longer than this.
    virtual double IdleSeconds() const { return 0; }

    // What tap routing and drawing look for on every object, without a dynamic_cast each.
    virtual Graphic* AsGraphic() { return nullptr; }
    virtual const Graphic* AsGraphic() const { return nullptr; }
    virtual CanvasGroup* AsCanvasGroup() { return nullptr; }
    virtual const CanvasGroup* AsCanvasGroup() const { return nullptr; }
    virtual Button* AsButton() { return nullptr; }

protected:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // The base does nothing and takes the component off the world's list of Updates.
    virtual void Update();
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class World;

    // Brings live_ in line with the object and flag, calling OnEnable/OnDisable on a change.
    void RefreshLive();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool live_ = false;
    bool destroyed_ = false;
    bool hasUpdate_ = true;  // until the base Update runs: the class has no Update of its own
    bool listed_ = false;    // on the world's standing list: live, with an Update
    // The world's refresh of its list in which this component was made, and the last one
    // that already holds it in its Start walk.
    std::uint64_t bornRefresh_ = 0;
    std::uint64_t seenRefresh_ = 0;
};

// The readable form of a class's type name as typeid gives it ("N6engine5ImageE" is
// "engine::Image"); a name it cannot read comes back as it is.
std::string ReadableTypeName(std::string_view mangled);

}  // namespace engine
