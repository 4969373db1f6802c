// Scene objects: a name, an active flag, a place in the hierarchy, a rect transform and the
// components attached to it. Objects are owned by their parent (roots by the world) and are
// destroyed at the end of the frame in which Destroy was called.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Math.h"

namespace engine {

class World;
class Component;
class Graphic;
class CanvasGroup;

class GameObject {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& GetWorld() const { return *world_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // --- Hierarchy ---
    GameObject* Parent() const { return parent_; }
    std::size_t ChildCount() const { return children_.size(); }
    GameObject& Child(std::size_t index) const {
        if (index >= children_.size()) ThrowNoChild(index);
        return *children_[index];
    }
    // Reparents under `parent` (nullptr: a root). With worldPositionStays the object keeps its
    // world position, rotation and scale; otherwise it keeps its local values.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();
    // First descendant (depth first, this object excluded) with that name, or nullptr.
    GameObject* FindDescendant(std::string_view name) const;
    bool IsDescendantOf(const GameObject& other) const;

    // --- Activation ---
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // --- Transform (anchors sit at the parent's centre, so the anchored position is the local
    // position's x and y) ---
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec2 AnchoredPosition() const { return localPosition_.xy(); }
    void SetAnchoredPosition(Vec2 p) { localPosition_.x = p.x, localPosition_.y = p.y; }
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 s) { size_ = s; }
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 p) { pivot_ = p; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    // Degrees; only z turns the object on the flat canvas, x and y are carried for tweens.
    Vec3 LocalEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 e) { localEuler_ = e; }

    Vec3 Position() const;  // world position
    void SetPosition(Vec3 world);
    Vec3 EulerAngles() const;  // world rotation
    void SetEulerAngles(Vec3 world);
    Vec3 LossyScale() const;

    Affine LocalMatrix() const;
    Affine WorldMatrix() const;
    // Turns the object about z so that its local up axis points at `target` (world position).
    void LookAt2D(Vec3 target);

    // --- Components ---
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T& RequireComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    std::size_t ComponentCount() const { return components_.size(); }
    Component& ComponentAt(std::size_t i) const { return *components_.at(i); }

    // --- What tap routing asks of every object it walks ---
    // Live graphics that take taps, on this object and under it: a subtree without any is
    // skipped whole.
    int TapTargets() const { return tapTargets_; }
    int OwnTapTargets() const { return ownTapTargets_; }
    // The first canvas group attached, which alone decides whether the subtree blocks taps.
    CanvasGroup* FirstCanvasGroup() const { return firstGroup_; }

    // --- Life ---
    bool IsDestroyed() const { return destroyed_; }
    bool KeptAcrossScenes() const { return keepAcrossScenes_; }
    void KeepAcrossScenes() { keepAcrossScenes_ = true; }
    const std::shared_ptr<int>& LifeToken() const { return life_; }

private:
    friend class World;
    friend class Component;
    friend class Graphic;

    [[noreturn]] void ThrowNoChild(std::size_t index) const;
    Component& Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    void CollectComponents(std::vector<Component*>& out, bool includeInactive) const;
    // This object's own tap targets changed by `delta`: counted here and in every ancestor.
    void AddTapTargets(int delta);
    void AddSubtreeTapTargets(int delta);
    // Takes the subtree's components off the world's standing list of Updates and puts them
    // back at their new places once it has moved.
    void MoveInHierarchy(const std::function<void()>& move);

    World* world_;
    std::string name_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    bool keepAcrossScenes_ = false;
    int tapTargets_ = 0;
    int ownTapTargets_ = 0;
    // The last local matrix and the placement it was made from, bit for bit: an object that
    // has not moved gets the very same matrix without working it out again.
    mutable Affine localMatrix_;
    mutable float matrixKey_[5] = {};
    mutable bool matrixKnown_ = false;
    CanvasGroup* firstGroup_ = nullptr;
    // Whether the object was active when the world's refresh `activityRefresh_` began, kept
    // once it changes during that refresh's Start walk.
    std::uint64_t activityRefresh_ = 0;
    bool activeAtRefresh_ = false;
    Vec3 localPosition_;
    Vec3 localScale_ = Vec3::One();
    Vec3 localEuler_;
    Vec2 size_{100, 100};
    Vec2 pivot_{0.5f, 0.5f};
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// A reference that tells a destroyed object from a live one.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* target);
    T* Get() const { return life_.expired() ? nullptr : target_; }
    // The referenced object; throws when it is missing or destroyed.
    T& Require(const char* what = "reference") const {
        if (T* t = Get()) return *t;
        throw std::runtime_error(std::string("missing ") + what);
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Require(); }

private:
    T* target_ = nullptr;
    std::weak_ptr<int> life_;
};

}  // namespace engine

#include "Component.h"

namespace engine {

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T& GameObject::RequireComponent() const {
    if (T* t = GetComponent<T>()) return *t;
    throw std::runtime_error("object '" + name_ + "' has no required component");
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Component*> all;
    CollectComponents(all, includeInactive);
    std::vector<T*> out;
    for (auto* c : all)
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
WeakRef<T>::WeakRef(T* target) : target_(target) {
    if (!target) return;
    if constexpr (std::is_base_of_v<GameObject, T>)
        life_ = target->LifeToken();
    else
        life_ = target->gameObject().LifeToken();
}

}  // namespace engine
