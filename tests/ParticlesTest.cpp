// The particle system on a fixed frame length: bursts, emission over a run, lifetimes,
// looping, stopping, deactivation, gravity, direction and the world-space trail.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/Particles.h"
#include "engine/World.h"

using namespace engine;

namespace {

// An eighth of a second is exact in binary, so frame counts land on durations exactly.
constexpr float kFrame = 0.125f;

// Build fills both pointers, so a test calls it before it touches ps or object; until then they
// are null. The world is made without a platform, and each test gets a new one.
class ParticlesTest : public ::testing::Test {
protected:
    World world;
    GameObject* object = nullptr;
    ParticleSystem* ps = nullptr;

    // Built in one scope, as a scene arrives: playOnEnable sees the configured fields.
    void Build(const std::function<void(ParticleSystem&)>& configure) {
        World::BuildScope scope(world);
        object = &world.CreateObject("fx");
        ps = &object->AddComponent<ParticleSystem>();
        configure(*ps);
    }
    // Time passes only through these steps, each an eighth of a second, so Frames(4) is exactly
    // half a second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
};

}  // namespace

TEST_F(ParticlesTest, PlayingStartsWithTheBurstAtTheOrigin) {
    Build([](ParticleSystem& p) {
        p.burstCount = 12;
        p.startSize = 20;
        p.startColor = Color{1, 0.5f, 0, 1};
    });
    // No frame has been stepped yet: the burst comes when Build's scope closes. The particles have
    // had no time to move, so their positions can be compared exactly.
    EXPECT_TRUE(ps->isPlaying());
    const auto& particles = ps->Particles();
    ASSERT_EQ(particles.size(), 12u);
    for (const auto& p : particles) {
        EXPECT_EQ(p.position, Vec2{});
        EXPECT_FLOAT_EQ(p.size, 20);
        EXPECT_EQ(p.color, (Color{1, 0.5f, 0, 1}));
    }
}

// A player who asks for less motion: the runs keep their timing and end, with no particles.
TEST(ParticlesLessMotionTest, RunsKeepTheirTimeButEmitNothing) {
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "less motion" : "motion");
        NullPlatform platform;
        // Set before the scope below closes, since the burst is emitted or withheld at that
        // moment.
        platform.reducedMotion = calm;
        World world(&platform);
        ParticleSystem* ps = nullptr;
        {
            World::BuildScope scope(world);
            ps = &world.CreateObject("fx").AddComponent<ParticleSystem>();
            ps->burstCount = 6;
            ps->emissionRate = 8;
            ps->duration = 0.5f;
            ps->startLifetime = 0.25f;
        }
        EXPECT_EQ(ps->Particles().size(), calm ? 0u : 6u);
        world.Step(kFrame);
        // A rate of 8 a second over 0.125 s adds one particle to the burst of 6, and none has
        // reached its lifetime of 0.25 s.
        EXPECT_EQ(ps->Particles().size(), calm ? 0u : 7u);
        EXPECT_TRUE(ps->isPlaying());
        // Nine frames in all make 1.125 s, past the 0.5 s of emission and the 0.25 s that the last
        // particle may live after it.
        for (int i = 0; i < 8; ++i) world.Step(kFrame);
        EXPECT_FALSE(ps->isPlaying()) << "the run never ended";
    }
}

TEST_F(ParticlesTest, WithoutPlayOnEnableNothingStartsUntilPlay) {
    Build([](ParticleSystem& p) {
        p.playOnEnable = false;
        p.burstCount = 5;
    });
    Frames(2);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->ParticleCount(), 0u);
    // Play emits the burst at once, without waiting for a step.
    ps->Play();
    EXPECT_EQ(ps->ParticleCount(), 5u);
    ps->Play();  // already playing: no second burst
    EXPECT_EQ(ps->ParticleCount(), 5u);
}

TEST_F(ParticlesTest, EmissionEndsWithTheDurationWhenNotLooping) {
    Build([](ParticleSystem& p) {
        p.duration = 0.5f;
        p.emissionRate = 80;  // ten a frame
        p.startLifetime = 10;
    });
    // Four frames reach the duration of 0.5 s exactly. The last of them still emits its full ten,
    // giving 40, and emission counts as over at that very moment.
    Frames(4);
    EXPECT_EQ(ps->ParticleCount(), 40u);
    EXPECT_FALSE(ps->isEmitting());
    Frames(8);
    EXPECT_EQ(ps->ParticleCount(), 40u);
    EXPECT_TRUE(ps->isPlaying());  // until the last particle has died
}

TEST_F(ParticlesTest, ParticlesDieAtTheirLifetimeAndTheRunEnds) {
    Build([](ParticleSystem& p) {
        p.burstCount = 6;
        p.duration = 0.25f;
        p.startLifetime = 0.5f;
    });
    // After three frames the particles are 0.375 s old. Emission ended at 0.25 s, so only they
    // keep the run going; the fourth frame brings them to exactly 0.5 s, and reaching the lifetime
    // is enough to die.
    Frames(3);
    EXPECT_EQ(ps->ParticleCount(), 6u);
    EXPECT_TRUE(ps->IsAlive());
    Frames(1);
    EXPECT_EQ(ps->ParticleCount(), 0u);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();  // a finished run can be played again
    EXPECT_EQ(ps->ParticleCount(), 6u);
}

TEST_F(ParticlesTest, LoopingKeepsEmittingPastManyDurations) {
    Build([](ParticleSystem& p) {
        p.looping = true;
        p.duration = 0.5f;
        p.emissionRate = 8;  // one a frame
        p.startLifetime = 0.25f;
    });
    // Forty frames are 5 s, ten times the duration, so a gap or an extra particle where one round
    // meets the next would change the count.
    for (int frame = 1; frame <= 40; ++frame) {
        world.Step(kFrame);
        // One emitted this frame and one the frame before; older ones have died.
        ASSERT_EQ(ps->ParticleCount(), frame == 1 ? 1u : 2u) << "frame " << frame;
    }
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticlesTest, StopEndsEmissionAndLetsParticlesFinish) {
    Build([](ParticleSystem& p) {
        p.looping = true;
        p.emissionRate = 16;
        p.startLifetime = 0.5f;
    });
    Frames(4);
    std::size_t before = ps->ParticleCount();
    ASSERT_GT(before, 0u);
    ps->Stop();
    // Unlike a run that ends by its duration, a stopped one no longer counts as playing while its
    // particles live on; IsAlive is what still reports them.
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_EQ(ps->ParticleCount(), before);
    for (int i = 0; i < 3; ++i) {
        std::size_t count = ps->ParticleCount();
        world.Step(kFrame);
        EXPECT_LE(ps->ParticleCount(), count);
    }
    // The fourth frame since Stop completes 0.5 s, a whole lifetime, so even the youngest particle
    // is gone.
    Frames(1);
    EXPECT_EQ(ps->ParticleCount(), 0u);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticlesTest, DeactivatingClearsAndReactivatingPlaysAgain) {
    Build([](ParticleSystem& p) {
        p.burstCount = 4;
        p.looping = true;
        p.emissionRate = 8;
        p.startLifetime = 5;
    });
    Frames(3);
    ASSERT_GT(ps->ParticleCount(), 4u);
    // The particles could live 5 s, so an empty count right after this comes from clearing and not
    // from age.
    object->SetActive(false);
    EXPECT_EQ(ps->ParticleCount(), 0u);
    EXPECT_FALSE(ps->isPlaying());
    Frames(2);
    EXPECT_EQ(ps->ParticleCount(), 0u);
    object->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    // Exactly the new burst: neither the old particles nor the old emission carry over.
    EXPECT_EQ(ps->ParticleCount(), 4u);
}

TEST_F(ParticlesTest, GravityPullsDownAlongMinusY) {
    Build([](ParticleSystem& p) {
        p.burstCount = 3;
        p.startSpeed = 0;
        p.gravity = 64;
        p.startLifetime = 10;
    });
    // Gravity adds 64 * 0.125 = 8 to the downward speed each frame, so the speeds 8, 16, 24 and 32
    // move a particle by 1, 2, 3 and 4 units, ending at y = -10.
    Frames(4);
    // Velocity is updated before position each frame: y = -g dt² n(n+1)/2.
    const float expected = -64 * kFrame * kFrame * 4 * 5 / 2;
    for (const auto& p : ps->Particles()) {
        EXPECT_FLOAT_EQ(p.position.x, 0);
        EXPECT_FLOAT_EQ(p.position.y, expected);
    }
}

TEST_F(ParticlesTest, AZeroConeSendsEveryParticleOneWayAndAFullCircleAllWays) {
    Build([](ParticleSystem& p) {
        p.burstCount = 40;
        p.coneDegrees = 0;
        p.directionDegrees = 0;
        p.startSpeed = 80;
        p.startLifetime = 10;
    });
    Frames(1);
    // One frame at speed 80 covers 80 * 0.125 = 10 units, all of it along +x at zero degrees.
    for (const auto& p : ps->Particles()) {
        EXPECT_NEAR(p.position.x, 10, 1e-4);
        EXPECT_NEAR(p.position.y, 0, 1e-4);
    }

    // Play does nothing while a run is on, so Stop must come first; Clear removes the old
    // particles, which would otherwise be measured with the new ones.
    ps->Clear();
    ps->Stop();
    ps->coneDegrees = 360;
    ps->Play();
    Frames(1);
    int quadrants[4] = {};
    for (const auto& p : ps->Particles()) {
        EXPECT_NEAR(p.position.Length(), 10, 1e-3);
        // The index adds 1 for a negative x and 2 for a negative y, so (-7, -7) lands in 3 and (7,
        // 7) in 0.
        ++quadrants[(p.position.x < 0) + 2 * (p.position.y < 0)];
    }
    for (int q : quadrants) EXPECT_GT(q, 0);
}

TEST_F(ParticlesTest, FadeAndShrinkFollowTheAge) {
    Build([](ParticleSystem& p) {
        p.burstCount = 1;
        p.startLifetime = 1;
        p.startSize = 30;
        p.startColor = Color{1, 1, 1, 0.8f};
        p.fadeOut = true;
        p.shrink = true;
    });
    Frames(4);  // half the lifetime
    ASSERT_EQ(ps->Particles().size(), 1u);
    // At half the lifetime both values are halved: size 30 to 15, and alpha 0.8 to 0.4, since the
    // fade scales the starting alpha.
    EXPECT_FLOAT_EQ(ps->Particles()[0].size, 15);
    EXPECT_FLOAT_EQ(ps->Particles()[0].color.a, 0.4f);
}

TEST_F(ParticlesTest, ParticlesSimulatedInTheWorldStayBehindAMovingEmitter) {
    Build([](ParticleSystem& p) {
        p.burstCount = 2;
        p.startSpeed = 0;
        p.startLifetime = 10;
        p.simulateInWorld = true;
    });
    object->SetLocalPosition({100, 50, 0});
    // Particles() gives places relative to the object. These stayed at the world's origin, which
    // lies at (-100, -50) as seen from (100, 50).
    for (const auto& p : ps->Particles()) EXPECT_EQ(p.position, (Vec2{-100, -50}));

    ps->simulateInWorld = false;  // local particles move with the object
    ps->Stop();
    ps->Clear();
    ps->Play();
    // The new burst was emitted at (100, 50). Had it stayed there in the world, it would now read
    // (100, 50) instead of zero.
    object->SetLocalPosition({0, 0, 0});
    for (const auto& p : ps->Particles()) EXPECT_EQ(p.position, Vec2{});
}

TEST_F(ParticlesTest, EmissionStopsAtMaxParticles) {
    Build([](ParticleSystem& p) {
        p.maxParticles = 25;
        p.burstCount = 30;
        p.emissionRate = 1e9f;
        p.startLifetime = 10;
    });
    EXPECT_EQ(ps->ParticleCount(), 25u);
    ps->Clear();
    // Clear leaves the run playing, so emission refills the system. The rate asks for 125 million
    // particles a frame, and the limit has to hold against that as well as against the burst.
    Frames(2);
    EXPECT_EQ(ps->ParticleCount(), 25u);
}

TEST(ParticlesDeterminism, TheSameSeedRepeatsTheSameParticles) {
    auto run = [] {
        World world;
        // Seeded before the build, because the burst already draws random numbers when the scope
        // closes.
        world.Rng().Seed(77);
        ParticleSystem* ps;
        {
            World::BuildScope scope(world);
            ps = &world.CreateObject("fx").AddComponent<ParticleSystem>();
            ps->burstCount = 10;
            ps->emissionRate = 30;
            ps->speedSpread = 0.5f;
            ps->sizeSpread = 0.5f;
            ps->emitterRadius = 12;
            ps->randomRotation = true;
            ps->gravity = 40;
        }
        for (int i = 0; i < 6; ++i) world.Step(kFrame);
        std::vector<float> out;
        for (const auto& p : ps->Particles())
            out.insert(out.end(), {p.position.x, p.position.y, p.size, p.rotation});
        return out;
    };
    std::vector<float> first = run();
    // Each particle gives four floats, so the burst of ten alone makes 40; more than that shows
    // that emission over time is compared too.
    EXPECT_GT(first.size(), 40u);
    // Compared without tolerance: one random draw more, fewer or in another order in the second
    // run would show up here.
    EXPECT_EQ(first, run());
}
