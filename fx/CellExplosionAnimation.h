// An explosion copy placed where cells are destroyed: a trembling run, then a burst of
// particles, then the copy removes itself once the particles have died out.
#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

class UITweenRectPosition;

class CellExplosionAnimation : public engine::Component {
public:
    // --- Scene ---
    engine::ParticleSystem* particles = nullptr;
    // Runs once by itself when the copy is enabled.
    UITweenRectPosition* trembling = nullptr;
    engine::GameObject* FX = nullptr;

protected:
    void Start() override;

private:
    void OnTremblingFinished();
};
