// Hit shapes, canvas-group inheritance and button clicks.
#include "Ui.h"

#include <cmath>
#include <exception>

#include "GameObject.h"
#include "Log.h"

namespace engine {

namespace {
// The object's rect in its local space: size around the pivot.
bool InRect(const GameObject& o, Vec2 p, float& nx, float& ny) {
    Vec2 size = o.Size(), pivot = o.Pivot();
    if (size.x <= 0 || size.y <= 0) return false;
    float left = -pivot.x * size.x, bottom = -pivot.y * size.y;
    nx = (p.x - left) / size.x;  // 0..1 across the rect
    ny = (p.y - bottom) / size.y;
    return nx >= 0 && nx <= 1 && ny >= 0 && ny <= 1;
}
}  // namespace

void Graphic::SetRaycastTarget(bool v) {
    if (v == raycastTarget_) return;
    raycastTarget_ = v;
    // Tap routing counts the live targets under every object.
    if (IsActiveAndEnabled()) gameObject().AddTapTargets(v ? 1 : -1);
}

bool Graphic::Raycast(Vec2 localPoint) const {
    float nx, ny;
    return InRect(gameObject(), localPoint, nx, ny);
}

Material& Image::material() {
    if (!material_) material_ = std::make_shared<Material>();
    return *material_;
}

bool Image::Raycast(Vec2 localPoint) const {
    float nx, ny;
    if (!InRect(gameObject(), localPoint, nx, ny)) return false;
    float x = std::fabs(nx * 2 - 1), y = std::fabs(ny * 2 - 1);  // 0 at the centre, 1 at the edge
    switch (hitShape_) {
        case HitShape::Rect:
            return true;
        case HitShape::Ellipse:
            return x * x + y * y <= 1;
        case HitShape::Hexagon:
            // Pointy-top hexagon filling the rect: flat sides left and right, slanted edges
            // from the middle of each side to the top and bottom points.
            return x <= 1 && y <= 1 - 0.5f * x;
    }
    return true;
}

float GroupAlpha(const GameObject& object) {
    float a = 1;
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled()) a *= g->alpha();
    return a;
}

bool GroupsInteractable(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable())
            return false;
    return true;
}

bool GroupsBlockRaycasts(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->blocksRaycasts())
            return false;
    return true;
}

bool Button::IsInteractable() const {
    return interactable_ && IsActiveAndEnabled() && GroupsInteractable(gameObject());
}

void Button::Click() {
    if (!IsInteractable()) return;
    onClick.InvokeEach([this](auto&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            LogError("exception in click handler of " + DebugName() + ": " + e.what());
        }
    });
}

}  // namespace engine
