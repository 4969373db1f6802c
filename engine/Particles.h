// A small particle system: bursts and streams of sprites that fly, fall, fade and shrink.
// The simulation runs in Update on the frame clock and the world's random generator, so a
// seeded run repeats exactly; a renderer draws Particles() with the object's transform.
#pragma once

#include <cstddef>
#include <vector>

#include "Math.h"
#include "Ui.h"

namespace engine {

// Designer fields are read when used: `startColor`, speeds, sizes and lifetimes at each
// emission, the rest every frame. Set them before the object goes live (inside a
// World::BuildScope, or on an inactive object) when `playOnEnable` should see them.
class ParticleSystem : public Renderer {
public:
    struct Particle {
        Vec2 position;   // the object's local space, canvas units
        float size = 0;  // canvas units, the diameter of the drawn sprite
        Color color;
        float rotation = 0;  // degrees, counter-clockwise
    };

    Color startColor;
    float duration = 1;          // seconds of emission per run (per cycle when looping)
    float startLifetime = 0.5f;  // seconds
    float startSpeed = 100;      // canvas units per second
    float startSize = 16;        // canvas units
    float emissionRate = 0;      // particles per second while emitting
    int burstCount = 0;          // emitted at once when a run starts
    bool looping = false;
    bool playOnEnable = true;
    float gravity = 0;            // canvas units per second², pulling along -y
    bool fadeOut = false;         // alpha falls to 0 over each particle's life
    bool shrink = false;          // size falls to 0 over each particle's life
    float coneDegrees = 360;      // spread of the directions, centred on directionDegrees
    float directionDegrees = 90;  // counter-clockwise from +x; 90 is up
    // Each particle draws its speed, size and lifetime between (1 - spread) and 1 times the
    // start value, so no particle outlives startLifetime.
    float speedSpread = 0, sizeSpread = 0, lifetimeSpread = 0;
    float emitterRadius = 0;      // canvas units: particles start anywhere within this disc
    bool randomRotation = false;  // a random start rotation in place of 0
    float angularSpeed = 0;       // degrees per second
    // Particles stay where they were emitted while the object moves on (a trail), in place
    // of moving with it; directions and gravity then follow the world's axes. They are still
    // reported in the object's local space. Switch it only while no particles are out.
    bool simulateInWorld = false;
    std::size_t maxParticles = 1000;  // emission beyond this is dropped

    // Starts a run: emission clock at 0 and the burst. Nothing while a run is going on.
    void Play();
    // Ends emission; particles already out live on.
    void Stop();
    // Removes every particle.
    void Clear();
    // A run is going on: from Play until Stop, or until a run that does not loop has
    // passed its duration and its last particle has died.
    bool isPlaying() const { return playing_; }
    // Particles are being emitted now.
    bool isEmitting() const;
    std::size_t ParticleCount() const { return states_.size(); }
    // Playing, or particles remain.
    bool IsAlive() const { return playing_ || !states_.empty(); }
    double IdleSeconds() const override;

    const std::vector<Particle>& Particles() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct State {
        Vec2 position;  // local space, or world space when simulated there
        Vec2 velocity;
        float age;
        float lifetime;
        float size;
        float rotation;
        Color color;
    };

    void Emit(std::size_t count);
    void Advance(float dt);
    void RunEmission(float dt);
    bool Calm() const;

    std::vector<State> states_;
    // Rebuilt from states_ by Particles(), after the object may have moved.
    mutable std::vector<Particle> particles_;
    bool playing_ = false;
    float runTime_ = 0;       // seconds since the run (or the current cycle) began
    float emissionDebt_ = 0;  // fractional particles carried to the next frame
};

}  // namespace engine
