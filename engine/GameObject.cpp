// Hierarchy, activation and transform of scene objects.
#include "GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "World.h"

namespace engine {

// Keeps a tree in which a parent owns its children, the world owns the roots and parent_ points
// back up. World position, rotation and scale are not stored: each call works them out by walking
// up parent_, so a moved parent has nothing to tell its children. The active state, pushed down
// the tree, and the tap target counts, added up through the ancestors, are stored and must be kept
// in step. SetParent and SetSiblingIndex therefore both change the lists inside MoveInHierarchy.
GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::ThrowNoChild(std::size_t index) const {
    throw std::out_of_range("object '" + name_ + "' has no child " + std::to_string(index));
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so an object is refused as its own parent too; a
    // loop in parent_ would keep the upward walks from ending. A throw here leaves the tree as it
    // was.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this)
            throw std::invalid_argument("cannot parent '" + name_ + "' under its own descendant");
    if (parent && &parent->GetWorld() != world_)
        throw std::invalid_argument("objects of different worlds");

    // Read before the move: these walk parent_, which the move replaces.
    Vec3 worldPos = Position();
    Vec3 worldEuler = EulerAngles();
    Vec3 lossy = LossyScale();

    MoveInHierarchy([&] {
        auto& from = parent_ ? parent_->children_ : world_->roots_;
        auto it =
            std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
        // The slot owns this object, so it is emptied into self first; erasing it while full would
        // destroy the object in the middle of its own method.
        std::unique_ptr<GameObject> self = std::move(*it);
        from.erase(it);
        auto& to = parent ? parent->children_ : world_->roots_;
        to.push_back(std::move(self));
        parent_ = parent;
    });

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerAngles(worldEuler);
        Vec3 parentScale = parent_ ? parent_->LossyScale() : Vec3::One();
        // A parent scale of nearly 0 cannot be divided out, so the world scale becomes the local
        // one: 3 under a parent of 2 gives 1.5, under a parent of 0 it stays 3.
        auto div = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        localScale_ = {div(lossy.x, parentScale.x), div(lossy.y, parentScale.y),
                       div(lossy.z, parentScale.z)};
    }
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

std::size_t GameObject::SiblingIndex() const {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    std::size_t from = SiblingIndex();
    // The index is the place in the finished list, as the object is taken out before it is put in:
    // in A B C D, moving A to 2 gives B C A D. Anything past the end means last.
    index = std::min(index, list.size() - 1);
    MoveInHierarchy([&] {
        auto self = std::move(list[from]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    });
}

void GameObject::MoveInHierarchy(const std::function<void()>& move) {
    world_->updatersChanged_ = true;  // the Update order follows the hierarchy
    std::vector<Component*> listed;
    world_->UnlistSubtree(*this, listed);
    // Taken off while parent_ is still the old parent and added once move has set the new one: a
    // subtree with 3 targets lowers the old ancestors by 3 and raises the new ones by 3.
    if (parent_) parent_->AddSubtreeTapTargets(-tapTargets_);
    move();
    if (parent_) parent_->AddSubtreeTapTargets(tapTargets_);
    for (Component* c : listed) world_->List(*c);
}

void GameObject::AddTapTargets(int delta) {
    ownTapTargets_ += delta;
    AddSubtreeTapTargets(delta);
}

void GameObject::AddSubtreeTapTargets(int delta) {
    if (delta == 0) return;
    for (GameObject* o = this; o; o = o->parent_) o->tapTargets_ += delta;
}

void GameObject::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    SetSiblingIndex(list.size() - 1);
}

GameObject* GameObject::FindDescendant(std::string_view name) const {
    for (auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (GameObject* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

bool GameObject::IsDescendantOf(const GameObject& other) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    // An unchanged state ends the walk, since the states below follow from this one: a child
    // switched off by itself stays off when its parent goes live, and its subtree is not visited.
    if (now == activeInHierarchy_) return;
    // Only the first change in a refresh is recorded; on, off and on again still leaves
    // activeAtRefresh_ true.
    if (world_->walkingStarts_ && activityRefresh_ != world_->refreshSerial_) {
        activityRefresh_ = world_->refreshSerial_;
        activeAtRefresh_ = activeInHierarchy_;
    }
    activeInHierarchy_ = now;
    // Parents go live before their children and stop after them, as a scene expects.
    if (now) {
        // Walked by index with the size read again each turn, as a call that adds a component
        // could leave an iterator dangling.
        for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->RefreshLive();
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i]->UpdateActiveInHierarchy(true);
    } else {
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i]->UpdateActiveInHierarchy(false);
        for (std::size_t i = 0; i < components_.size(); ++i) {
            components_[i]->RefreshLive();
            world_->StopTasksOf(components_[i].get());
        }
    }
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    component->gameObject_ = this;
    component->bornRefresh_ = world_->refreshSerial_;
    if (!firstGroup_) firstGroup_ = component->AsCanvasGroup();
    Component& ref = *component;
    components_.push_back(std::move(component));
    world_->Register(ref);
    return ref;
}

void GameObject::CollectComponents(std::vector<Component*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_) out.push_back(c.get());
    for (auto& child : children_) child->CollectComponents(out, includeInactive);
}

Affine GameObject::LocalMatrix() const {
    // Most objects are not turned: the same matrix without a sine and a cosine, which hit tests
    // and drawing pay for every object they walk.
    if (localEuler_.z == 0)
        return {localScale_.x, 0, 0, localScale_.y, localPosition_.x, localPosition_.y};
    // A turned one keeps its last matrix while it stays where it is.
    const float key[5] = {localPosition_.x, localPosition_.y, localScale_.x, localScale_.y,
                          localEuler_.z};
    if (matrixKnown_ && std::memcmp(key, matrixKey_, sizeof key) == 0) return localMatrix_;
    localMatrix_ = Affine::Translate(localPosition_.xy()) * Affine::Rotate(localEuler_.z) *
                   Affine::Scale({localScale_.x, localScale_.y});
    std::memcpy(matrixKey_, key, sizeof key);
    matrixKnown_ = true;
    return localMatrix_;
}

Affine GameObject::WorldMatrix() const {
    return parent_ ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

Vec3 GameObject::Position() const {
    // x and y go through the parent's full matrix, while z is a plain sum that no scale or turn
    // touches.
    Vec2 p = parent_ ? parent_->WorldMatrix().Apply(localPosition_.xy()) : localPosition_.xy();
    float z = localPosition_.z;
    for (const GameObject* o = parent_; o; o = o->parent_) z += o->localPosition_.z;
    return {p.x, p.y, z};
}

void GameObject::SetPosition(Vec3 world) {
    Vec2 local = parent_ ? parent_->WorldMatrix().Inverse().Apply(world.xy()) : world.xy();
    float parentZ = parent_ ? parent_->Position().z : 0;
    localPosition_ = {local.x, local.y, world.z - parentZ};
}

Vec3 GameObject::EulerAngles() const {
    // Angles are added and not wrapped: 20 under a parent of 350 gives 370.
    Vec3 e = localEuler_;
    for (const GameObject* o = parent_; o; o = o->parent_) e = e + o->localEuler_;
    return e;
}

void GameObject::SetEulerAngles(Vec3 world) {
    Vec3 parentEuler = parent_ ? parent_->EulerAngles() : Vec3{};
    localEuler_ = world - parentEuler;
}

Vec3 GameObject::LossyScale() const {
    Vec3 s = localScale_;
    for (const GameObject* o = parent_; o; o = o->parent_)
        s = {s.x * o->localScale_.x, s.y * o->localScale_.y, s.z * o->localScale_.z};
    return s;
}

void GameObject::LookAt2D(Vec3 target) {
    Vec3 from = Position();
    float dx = target.x - from.x, dy = target.y - from.y;
    // A target at the object's own x and y gives no direction, so the rotation stays. One straight
    // to the right, (1, 0), gives atan2(-1, 0), which is -90 degrees.
    if (dx == 0 && dy == 0) return;
    // Local up (0, 1) turned by angle a points at (-sin a, cos a).
    float degrees = std::atan2(-dx, dy) / kDegToRad;
    Vec3 e = EulerAngles();
    SetEulerAngles({e.x, e.y, degrees});
}

}  // namespace engine
