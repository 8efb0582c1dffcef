#pragma once
// CPU particles, simulated in the model so tests can count them and any backend can draw them as camera-facing
// quads. An effect emits `emissionRate` particles a second plus `burstCount` at the start of each cycle of `duration`
// seconds; a looping effect starts cycle after cycle, a one-shot one stops emitting after its first. Particles leave
// from the object along its forward axis within a cone of `spreadAngle` degrees (180 = every direction), fly at
// `startSpeed`, fall with `gravityModifier` × 9.81, and fade from startColor to endColor over `startLifetime`;
// with `velocityStretch` they are drawn as streaks along their flight.
//
// Play/Stop follow mainstream engines: Play on a playing effect does nothing; Stop ends emission but lets the
// living particles finish (isPlaying reads false at once, IsAlive() stays true until the last one dies) unless asked
// to clear. Both reach the effects below this object too, unless told otherwise.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"

namespace Tavrix::Platform {

struct Particle {
    Vec3 position{0.f};  // world space, or the effect's local space when not worldSpace
    Vec3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float size = 0.2f;
    Color color = Color::White();
    Color tint = Color::White();  // drawn at birth from the effect's startColorChoices
};

class ParticleEffect : public ComponentOf<ParticleEffect> {
public:
    ParticleEffect() = default;
    ParticleEffect(const ParticleEffect& other);

    bool playOnAwake = true;
    bool looping = true;
    float duration = 1.f;
    float emissionRate = 10.f;
    int burstCount = 0;
    int maxParticles = 500;
    float startLifetime = 1.f;
    float startSpeed = 5.f;
    float startSize = 0.3f;
    float endSizeScale = 1.f;  // size at the end of life, as a share of startSize
    Color startColor = Color::White();
    Color endColor = Color{1, 1, 1, 0};
    // When set, each particle takes one of these at random, times its fade from startColor to endColor (confetti).
    std::vector<Color> startColorChoices;
    float gravityModifier = 0.f;
    float spreadAngle = 25.f;
    float shapeRadius = 0.f;  // particles start anywhere within this radius of the object
    // Above 0 a particle is drawn as a streak along its velocity, as long as its travel in this many seconds (rain);
    // at 0 it is a round quad facing the camera.
    float velocityStretch = 0.f;
    bool worldSpace = true;
    bool useUnscaledTime = false;
    // A one-shot effect that takes its object away once it is over (hit effects left where something was hit).
    bool destroyObjectWhenDone = false;
    std::shared_ptr<Material> material;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);

    bool isPlaying() const { return playing; }
    bool isEmitting() const { return playing && emittingNow; }
    bool IsAlive() const { return playing || !alive.empty(); }
    int particleCount() const { return static_cast<int>(alive.size()); }
    const std::vector<Particle>& particles() const { return alive; }
    // Seconds into the current cycle.
    float time() const { return cycleTime; }
    int emittedTotal() const { return emitted; }

    // One simulation step, called by the render system each frame while the effect is enabled.
    void Simulate(float dt);
    // A particle's position in the world.
    Vec3 WorldPosition(const Particle& p) const;
    Bounds bounds() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void PlaySelf();
    void StopSelf(bool clear);
    void Spawn();

    std::vector<Particle> alive;
    bool playing = false;
    bool emittingNow = false;
    bool burstPending = false;
    float cycleTime = 0.f;
    float emitCredit = 0.f;
    float densityCredit = 0.f;  // the fraction of a particle RenderSettings::particleDensity has held back
    int emitted = 0;
};

}  // namespace Tavrix::Platform
