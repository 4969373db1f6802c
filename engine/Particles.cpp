// Particle emission and simulation.
#include "Particles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "GameObject.h"
#include "Platform.h"
#include "Random.h"
#include "World.h"

namespace engine {

void ParticleSystem::OnEnable() {
    if (playOnEnable) Play();
}

// Clearing playing_ matters because Play returns early while it is set; left true, the next
// OnEnable would start no new run and no burst.
void ParticleSystem::OnDisable() {
    Clear();
    playing_ = false;
    runTime_ = 0;
}

double ParticleSystem::IdleSeconds() const {
    return IsAlive() ? 0 : std::numeric_limits<double>::infinity();
}

// Living particles move before new ones are emitted, so a newborn is first seen at its start
// position with age 0. The end of a run is tested last, once this frame's deaths and births are
// both known.
void ParticleSystem::Update() {
    // Never negative: RunEmission uses dt as the upper bound of a clamp whose lower bound is 0.
    float dt = std::max(DeltaTime(), 0.0f);
    Advance(dt);
    RunEmission(dt);
    if (playing_ && !looping && runTime_ >= duration && states_.empty()) playing_ = false;
}

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    runTime_ = 0;
    emissionDebt_ = 0;
    // A negative burstCount becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned count.
    Emit(static_cast<std::size_t>(std::max(burstCount, 0)));
}

bool ParticleSystem::Calm() const { return world().GetPlatform().PrefersReducedMotion(); }

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() {
    states_.clear();
    particles_.clear();
    emissionDebt_ = 0;
}

bool ParticleSystem::isEmitting() const { return playing_ && (looping || runTime_ < duration); }

// The returned reference is to a buffer refilled on each call, so its contents last only until the
// next call or Clear.
const std::vector<ParticleSystem::Particle>& ParticleSystem::Particles() const {
    Affine toLocal = simulateInWorld ? gameObject().WorldMatrix().Inverse() : Affine{};
    particles_.clear();
    for (const State& s : states_) {
        float left = 1 - Clamp01(s.age / s.lifetime);  // lifetime > 0: Emit skips the rest
        Color c = s.color;
        if (fadeOut) c.a *= left;
        particles_.push_back({simulateInWorld ? toLocal.Apply(s.position) : s.position,
                              shrink ? s.size * left : s.size, c, s.rotation});
    }
    return particles_;
}

void ParticleSystem::Advance(float dt) {
    for (State& s : states_) {
        s.age += dt;
        // Velocity changes before position, so this frame's gravity already counts in this frame's
        // move.
        s.velocity.y -= gravity * dt;
        s.position = s.position + s.velocity * dt;
        s.rotation += angularSpeed * dt;
    }
    std::erase_if(states_, [](const State& s) { return s.age >= s.lifetime; });
}

void ParticleSystem::RunEmission(float dt) {
    if (!playing_) return;
    float emitTime = dt;
    if (looping) {
        runTime_ += dt;
        // The remainder carries into the next cycle: with duration 1, 0.95 + 0.1 leaves about
        // 0.05. The burst is not repeated here, only by Play.
        if (duration > 0) runTime_ = std::fmod(runTime_, duration);
    } else {
        // Only the part of the frame inside the run emits: with duration 1, runTime_ 0.95 and dt
        // 0.1, that is about 0.05 seconds.
        emitTime = std::clamp(duration - runTime_, 0.0f, dt);
        runTime_ += dt;
    }
    if (!(emissionRate > 0) || emitTime <= 0) return;
    // At a rate of 50 and 0.03 seconds the debt grows by 1.5: one particle goes out now and 0.5
    // waits. Whole particles that find no room are dropped, not owed.
    emissionDebt_ += emissionRate * emitTime;
    float whole = std::floor(emissionDebt_);
    emissionDebt_ -= whole;
    // Compared as floats first: a huge rate must not overflow the count.
    float room = static_cast<float>(maxParticles - std::min(maxParticles, states_.size()));
    Emit(static_cast<std::size_t>(std::min(whole, room)));
}

void ParticleSystem::Emit(std::size_t count) {
    // A player who asks for less motion gets the runs (their timing, their end) without the
    // particles.
    if (count == 0 || Calm()) return;
    // The inner min keeps the unsigned subtraction from wrapping when maxParticles has been
    // lowered below the live count.
    count = std::min(count, maxParticles - std::min(maxParticles, states_.size()));
    Random& rng = Rng();
    Vec2 origin = simulateInWorld ? gameObject().Position().xy() : Vec2{};
    // A factor from 1 - spread to 1: a spread of 0.25 gives 0.75 to 1.
    auto spreadOf = [&rng](float spread) { return 1 - Clamp01(spread) * rng.Value(); };
    for (std::size_t i = 0; i < count; ++i) {
        float cone = std::clamp(coneDegrees, 0.0f, 360.0f);
        float angle = (directionDegrees + rng.Range(-cone / 2, cone / 2)) * kDegToRad;
        float speed = startSpeed * spreadOf(speedSpread);
        State s{};
        s.velocity = Vec2{std::cos(angle), std::sin(angle)} * speed;
        s.position = origin;
        if (emitterRadius > 0) {
            // The square root spreads starts evenly over the disc, not bunched at its centre.
            float r = emitterRadius * std::sqrt(rng.Value());
            float a = rng.Range(0.0f, 360.0f) * kDegToRad;
            s.position = origin + Vec2{std::cos(a), std::sin(a)} * r;
        }
        s.size = startSize * spreadOf(sizeSpread);
        s.lifetime = startLifetime * spreadOf(lifetimeSpread);
        s.rotation = randomRotation ? rng.Range(0.0f, 360.0f) : 0;
        s.color = startColor;
        // A lifetimeSpread of 1 can draw a lifetime of exactly 0, which Particles would divide by.
        if (s.lifetime > 0) states_.push_back(s);
    }
}

}  // namespace engine
