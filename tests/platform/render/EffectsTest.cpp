// Line points, trails that follow and fade, and particle emission and lifetimes.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/TrailRenderer.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

// Drives the line, trail and particle components on scene objects and checks the points and
// particles they hold. Lines are set and read back directly. Trails and particles change as time
// passes, so those tests set the fields, advance frames or seconds and count what is left, with
// rates and lifetimes picked so that the counts can be worked out by hand. The emission table
// calls Simulate() itself with a fixed step, and the streak test reads its result through
// RenderWorld::Collect().
class EffectsTest : public Tavrix::Testing::TestWorld {};

TEST_F(EffectsTest, LineRendererPoints) {
    SceneObject& o = Create("route");
    o.transform().SetLocalPosition({10, 0, 0});
    auto& line = o.AddComponent<LineRenderer>();
    line.SetPositions({{0, 0.3f, 0}, {0, 0.3f, 1}, {0, 0.3f, 2}, {0, 0.3f, 3}});
    EXPECT_EQ(line.positionCount(), 4);
    line.RemoveFirst();
    ASSERT_EQ(line.positionCount(), 3);
    EXPECT_EQ(line.GetPosition(0), Vec3(0, 0.3f, 1)) << "the rest move down by one";
    line.RemoveFirst(10);
    EXPECT_EQ(line.positionCount(), 0);

    line.SetPositionCount(2);
    line.SetPosition(1, {0, 0, 5});
    line.SetPosition(7, {9, 9, 9});  // out of range: ignored
    EXPECT_EQ(line.GetPosition(1), Vec3(0, 0, 5));
    EXPECT_EQ(line.GetPosition(7), Vec3(0.f));
    EXPECT_EQ(line.WorldPositions()[1], Vec3(0, 0, 5)) << "world-space points ignore the object";
    // The object sits at x = 10 without rotation, so once the points count as local the same
    // stored (0, 0, 5) comes out as (10, 0, 5).
    line.useWorldSpace = false;
    EXPECT_EQ(line.WorldPositions()[1], Vec3(10, 0, 5));
}

TEST_F(EffectsTest, TrailKeepsRecentPointsWhileEmittingAndFadesAfter) {
    SceneObject& car = Create("car");
    auto& trail = car.AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 0.1f;
    // Each 0.2 step is past the 0.1 minimum distance, so each frame adds a point, and 60 frames
    // end at z = 12.
    for (int i = 0; i < 60; ++i) {
        car.transform().SetLocalPosition(car.transform().localPosition() + Vec3{0.f, 0.f, 0.2f});
        Step(1);
    }
    // Half a second of points at one a frame.
    EXPECT_NEAR(trail.positionCount(), 30, 1);
    EXPECT_NEAR(trail.points().back().position.z, 12.f, 1e-4f);
    // 31 steps of 0.2 back from 12 is 5.8; a front point older than that would mean expired points
    // are not dropped.
    EXPECT_GT(trail.points().front().position.z, 12.f - 0.2f * 31.f);

    Step(5);  // standing still: no new points, just ageing
    int before = trail.positionCount();
    Step(1);
    EXPECT_LT(trail.positionCount(), before);

    // The car rolls on to z = 14 while the last point stays at 12. That point is then 16 frames
    // old, about 0.27 s, so it has not faded yet and back() still has something to return.
    trail.emitting = false;
    for (int i = 0; i < 10; ++i) {
        car.transform().SetLocalPosition(car.transform().localPosition() + Vec3{0.f, 0.f, 0.2f});
        Step(1);
    }
    EXPECT_LT(trail.points().back().position.z, 12.1f) << "no points while not emitting";
    RunSeconds(0.5f);
    EXPECT_EQ(trail.positionCount(), 0) << "faded out";
}

// Also at half density (the lighter graphics): half of every request, the fractions carried over, and half the cap.
TEST_F(EffectsTest, ParticleEmissionCounts) {
    struct Case {
        const char* name;
        float rate;
        int burst;
        bool looping;
        float duration;
        float seconds;
        int max;
        int expected;
        int expectedAtHalf;
    };
    // The one shot emits 20 × 0.5 = 10 plus its burst of 3, so 13; half of that is 6.5, of which 6
    // are whole. Thirty a second in cycles of 0.25 s is 7.5 a cycle, so 60 comes out only if the
    // fraction survives the cycle's end. The burst run lasts 1.02 s to get just past the third
    // burst. Half the cap of 9 rounds up to 5.
    const Case cases[] = {
        {"steady rate", 20.f, 0, true, 1.f, 1.f, 500, 20, 10},
        {"rate over several cycles", 30.f, 0, true, 0.25f, 2.f, 500, 60, 30},
        {"burst each cycle", 0.f, 5, true, 0.5f, 1.02f, 500, 15, 7},  // at 0, 0.5 and 1.0 s: 2, 3, 2
        {"one shot stops after its duration", 20.f, 3, false, 0.5f, 2.f, 500, 13, 6},
        {"the cap", 50.f, 0, true, 1.f, 1.f, 9, 9, 5},
    };
    for (float density : {1.f, 0.5f}) {
        RenderSettings::Current().particleDensity = density;
        for (const auto& c : cases) {
            auto& fx = Create(c.name).AddComponent<ParticleEffect>();
            fx.emissionRate = c.rate;
            fx.burstCount = c.burst;
            fx.looping = c.looping;
            fx.duration = c.duration;
            fx.maxParticles = c.max;
            // Longer than the longest run of 2 s, so no particle dies and the live count must
            // equal the emitted total.
            fx.startLifetime = 10.f;
            fx.playOnAwake = false;
            fx.Play();
            // Adding 0.5 rounds to the nearest step: 1.02 × 100 may land just under 102 in
            // floating point, and the cast alone would cut that to 101.
            for (int i = 0; i < static_cast<int>(c.seconds * 100.f + 0.5f); ++i) fx.Simulate(0.01f);
            const int expected = density < 1.f ? c.expectedAtHalf : c.expected;
            EXPECT_EQ(fx.emittedTotal(), expected) << c.name << " at density " << density;
            EXPECT_EQ(fx.particleCount(), expected) << c.name << " at density " << density;
        }
    }
}

TEST_F(EffectsTest, ParticlesLiveTheirLifetimeAndStopEndsEmission) {
    SceneObject& o = Create("smoke");
    o.transform().SetLocalRotation(Euler(-90, 0, 0));  // forward is up
    auto& fx = o.AddComponent<ParticleEffect>();     // plays on awake
    fx.emissionRate = 10.f;
    fx.startLifetime = 0.5f;
    fx.startSpeed = 4.f;
    fx.spreadAngle = 0.f;
    EXPECT_TRUE(fx.isPlaying());
    RunSeconds(2.f);
    EXPECT_NEAR(fx.particleCount(), 5, 1) << "half a second's worth alive at any time";
    for (const Particle& p : fx.particles()) {
        EXPECT_NEAR(p.velocity.y, 4.f, 1e-3f);
        EXPECT_NEAR(p.position.y, p.age * 4.f, 1e-3f) << "rises along the object's forward";
        EXPECT_LT(p.age, 0.5f);
    }

    fx.Stop();
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_TRUE(fx.IsAlive()) << "the particles in the air finish their flight";
    int left = fx.particleCount();
    EXPECT_GT(left, 0);
    // Longer than the 0.5 s lifetime, so even a particle born just before Stop() is gone.
    RunSeconds(0.6f);
    EXPECT_EQ(fx.particleCount(), 0);
    EXPECT_FALSE(fx.IsAlive());

    fx.Play();
    RunSeconds(0.3f);
    EXPECT_GT(fx.particleCount(), 0);
    // The plain Stop() above let live particles finish; this form drops them at once, without a
    // frame passing.
    fx.Stop(true, true);
    EXPECT_EQ(fx.particleCount(), 0) << "stopped and cleared";

    fx.maxParticles = 4;
    // Emit() works on a stopped effect too, but the cap still holds.
    fx.Emit(10);
    EXPECT_EQ(fx.particleCount(), 4);
}

TEST_F(EffectsTest, PlayAndStopReachChildEffects) {
    SceneObject& root = Create("tireMarks");
    auto& a = root.AddComponent<ParticleEffect>();
    auto& b = root.AddChild("left").AddComponent<ParticleEffect>();
    // Switched off before the first frame; an effect that started by itself would make the check
    // on b say nothing about a.Play().
    a.playOnAwake = b.playOnAwake = false;
    Step(1);
    a.Play();
    EXPECT_TRUE(b.isPlaying());
    a.Stop();
    EXPECT_FALSE(b.isPlaying());
    a.Play(false);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FALSE(b.isPlaying());

    // A one-shot finishes by itself once its cycle and its particles are done.
    b.looping = false;
    // The last particles are born just before 0.2 s and die just before 0.5 s: at 0.4 s the cycle
    // is over but some still live, at 0.6 s none do.
    b.duration = 0.2f;
    b.startLifetime = 0.3f;
    b.Play();
    RunSeconds(0.4f);
    EXPECT_TRUE(b.isPlaying());
    RunSeconds(0.2f);
    EXPECT_FALSE(b.isPlaying());
}

TEST_F(EffectsTest, DeactivatingAnEffectClearsIt) {
    auto& fx = Create("rain").AddComponent<ParticleEffect>();
    // Five seconds outlasts the run, so only the deactivation can explain a count of zero.
    fx.startLifetime = 5.f;
    RunSeconds(1.f);
    EXPECT_GT(fx.particleCount(), 0);
    fx.gameObject().SetActive(false);
    EXPECT_EQ(fx.particleCount(), 0);
    fx.gameObject().SetActive(true);
    EXPECT_TRUE(fx.isPlaying()) << "plays again on enabling";
}

TEST_F(EffectsTest, AHitEffectTakesItsObjectAwayOnceOver) {
    SceneObject& hit = Create("pow");
    SceneObject& sign = hit.AddChild("sign");
    auto& fx = hit.AddComponent<ParticleEffect>();
    fx.looping = false;
    fx.duration = 0.5f;
    fx.emissionRate = 0.f;
    fx.burstCount = 10;
    // The burst is dead at 0.3 s but the cycle runs to 0.5 s, so at 0.4 s the effect has no
    // particles and must still keep its object; by 0.7 s both are over.
    fx.startLifetime = 0.3f;
    fx.destroyObjectWhenDone = true;
    // Plain references dangle once the object is destroyed; a Ref can still be asked and then
    // gives null.
    Ref<SceneObject> kept(&hit), child(&sign);
    RunSeconds(0.4f);
    EXPECT_TRUE(kept.Get()) << "its cycle is not over";
    RunSeconds(0.3f);
    EXPECT_FALSE(kept.Get());
    EXPECT_FALSE(child.Get()) << "whatever it carries goes with it";

    // Without the flag a finished effect stays where it is.
    auto& smoke = Create("smoke").AddComponent<ParticleEffect>();
    smoke.looping = false;
    smoke.duration = 0.1f;
    smoke.startLifetime = 0.1f;
    Ref<SceneObject> stays(&smoke.gameObject());
    RunSeconds(0.5f);
    EXPECT_FALSE(smoke.isPlaying());
    EXPECT_TRUE(stays.Get());
}

// Rain is drawn as streaks: each particle carries its flight in world space, scaled by the stretch, also when the
// effect simulates in its own turned space.
TEST_F(EffectsTest, StreakedParticlesCarryTheirFlightToTheDraw) {
    SceneObject& eye = Create("Camera");
    eye.tag = "MainCamera";
    eye.transform().SetLocalPosition({0, 5, -10});
    eye.AddComponent<Camera>();
    SceneObject& cloud = Create("rain");
    cloud.transform().SetLocalRotation(Euler(90, 0, 0));  // forward points down
    auto& fx = cloud.AddComponent<ParticleEffect>();
    fx.spreadAngle = 0.f;
    fx.startSpeed = 20.f;
    fx.startLifetime = 5.f;
    // In its own space the velocity is (0, 0, 20); if the draw did not turn it into world space,
    // the streak would point along z instead of down.
    fx.worldSpace = false;
    fx.velocityStretch = 0.05f;
    RunSeconds(0.5f);
    ASSERT_GT(fx.particleCount(), 0);
    ASSERT_EQ(RenderWorld::Collect().particles.size(), 1u);
    for (const ParticleDraw& draw : RenderWorld::Collect().particles) {
        ASSERT_FALSE(draw.quads.empty());
        for (const ParticleDraw::Quad& q : draw.quads) {
            EXPECT_NEAR(q.streak.y, -1.f, 1e-3f) << "20 a second for 0.05 s, downwards";
            EXPECT_NEAR(q.streak.x, 0.f, 1e-3f);
            EXPECT_NEAR(q.streak.z, 0.f, 1e-3f);
        }
    }
    fx.velocityStretch = 0.f;
    for (const ParticleDraw& draw : RenderWorld::Collect().particles) {
        for (const ParticleDraw::Quad& q : draw.quads) EXPECT_EQ(q.streak, Vec3(0.f)) << "round puffs";
    }
}
