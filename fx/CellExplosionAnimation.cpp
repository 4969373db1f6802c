// The explosion copy: trembling, then particles, then self-removal.
#include "fx/CellExplosionAnimation.h"

#include "engine/GameObject.h"
#include "engine/Particles.h"
#include "engine/World.h"
#include "fx/UITweenRectPosition.h"

#include <stdexcept>

// Checks all three scene references before touching anything, then keeps the particles inactive
// until the trembling's OnFinished brings them on.
void CellExplosionAnimation::Start() {
    if (!particles || !trembling || !FX)
        throw std::logic_error("explosion '" + gameObject().Name() +
                               "' lacks particles, trembling or FX");
    particles->gameObject().SetActive(false);
    trembling->OnFinished.Add(this, &CellExplosionAnimation::OnTremblingFinished);
}

void CellExplosionAnimation::OnTremblingFinished() {
    particles->gameObject().SetActive(true);
    FX->SetActive(false);
    // A particle emitted at the very end of the duration still lives its startLifetime, hence the
    // sum: 0.5 and 0.3 would give a delay of 0.8.
    world().Destroy(gameObject(), particles->duration + particles->startLifetime);
}
