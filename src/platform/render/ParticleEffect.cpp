/*
 * Runs a particle effect from birth to death on the CPU. Enabling registers it with the render
 * system, whose LateUpdate drives Simulate; that step ages and moves the living particles, drops
 * the dead, then emits new ones through Emit and Spawn. The playing flag gates emission but not
 * ageing, so a stopped effect still finishes its particles. Fractions of a particle are carried
 * from step to step as credit, which keeps the emission rate independent of the frame rate.
 */
#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/core/Engine.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSystem.h"

namespace Tavrix::Platform {

// Runtime fields are missing from this list and so take their default initialisers. A new setting
// has to be added here by hand, or copies silently fall back to its default.
ParticleEffect::ParticleEffect(const ParticleEffect& other)
    : ComponentOf<ParticleEffect>(other),
      playOnAwake(other.playOnAwake),
      looping(other.looping),
      duration(other.duration),
      emissionRate(other.emissionRate),
      burstCount(other.burstCount),
      maxParticles(other.maxParticles),
      startLifetime(other.startLifetime),
      startSpeed(other.startSpeed),
      startSize(other.startSize),
      endSizeScale(other.endSizeScale),
      startColor(other.startColor),
      endColor(other.endColor),
      startColorChoices(other.startColorChoices),
      gravityModifier(other.gravityModifier),
      spreadAngle(other.spreadAngle),
      shapeRadius(other.shapeRadius),
      velocityStretch(other.velocityStretch),
      worldSpace(other.worldSpace),
      useUnscaledTime(other.useUnscaledTime),
      destroyObjectWhenDone(other.destroyObjectWhenDone),
      material(other.material) {}  // a copy starts still, with no particles

void ParticleEffect::OnEnable() {
    Engine::Current().System<RenderSystem>().Register(*this);
    if (playOnAwake) PlaySelf();
}

void ParticleEffect::OnDisable() {
    StopSelf(true);
    // The lookup may give null, in which case there is no list left to leave.
    if (auto* system = Engine::Current().FindSystem<RenderSystem>()) system->Unregister(*this);
}

void ParticleEffect::Play(bool withChildren) {
    if (!withChildren) {
        PlaySelf();
        return;
    }
    for (ParticleEffect* e : GetComponentsInChildren<ParticleEffect>()) e->PlaySelf();
}

void ParticleEffect::Stop(bool withChildren, bool clear) {
    if (!withChildren) {
        StopSelf(clear);
        return;
    }
    for (ParticleEffect* e : GetComponentsInChildren<ParticleEffect>(true)) e->StopSelf(clear);
}

void ParticleEffect::Clear(bool withChildren) {
    if (!withChildren) {
        alive.clear();
        return;
    }
    for (ParticleEffect* e : GetComponentsInChildren<ParticleEffect>(true)) e->alive.clear();
}

void ParticleEffect::PlaySelf() {
    // A second call does not restart the cycle. After a stop without clearing, a new cycle begins
    // while the old particles live on.
    if (playing) return;
    playing = true;
    emittingNow = true;
    cycleTime = 0.f;
    emitCredit = 0.f;
    // Fired by the first simulation step, so an effect set up right after it was added (and so already playing on
    // awake) still gets the burst it was given.
    burstPending = true;
}

void ParticleEffect::StopSelf(bool clear) {
    playing = false;
    emittingNow = false;
    if (clear) alive.clear();
}

void ParticleEffect::Emit(int count) {
    int cap = maxParticles;
    const float density = Clamp01(Engine::Current().System<RenderSystem>().settings().particleDensity);
    if (density < 1.f) {
        // The lighter look keeps its share of each request; the fractions add up, so half of 1 + 1 is one.
        densityCredit += static_cast<float>(std::max(count, 0)) * density;
        count = static_cast<int>(std::floor(densityCredit + 1e-4f));
        // The slack in the floor can take slightly more than the credit held, hence the clamp at
        // zero.
        densityCredit = std::max(0.f, densityCredit - static_cast<float>(count));
        // Rounded up, so a small density above zero still leaves room for one particle: 500 at 0.5
        // gives 250, 1 at 0.1 gives 1.
        cap = static_cast<int>(std::ceil(static_cast<float>(maxParticles) * density));
    }
    // Requests beyond the cap are dropped, not queued for later.
    for (int i = 0; i < count && static_cast<int>(alive.size()) < cap; ++i) Spawn();
}

void ParticleEffect::Spawn() {
    std::mt19937& rng = Engine::Current().System<RenderSystem>().effectsRandom();
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    // A direction within the cone around +Z: cos θ uniform over the cap gives an even spread.
    float spread = Clamp(spreadAngle, 0.f, 180.f) * kDeg2Rad;
    // At 180 degrees this runs from 1 to -1, the whole sphere; at 0 it stays 1, straight along +Z.
    float cosTheta = 1.f - unit(rng) * (1.f - std::cos(spread));
    float sinTheta = std::sqrt(std::max(0.f, 1.f - cosTheta * cosTheta));
    float phi = unit(rng) * 6.28318530718f;
    Vec3 localDir{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
    Vec3 localOffset{0.f};
    if (shapeRadius > 0.f) {
        Vec3 r{unit(rng) * 2.f - 1.f, unit(rng) * 2.f - 1.f, unit(rng) * 2.f - 1.f};
        // Volume grows with the cube of the radius, so the cube root keeps particles from crowding
        // the centre: a draw of 0.125 lands at half the radius.
        localOffset = Normalized(r) * shapeRadius * std::cbrt(unit(rng));
    }
    Particle p;
    // Simulate divides by the lifetime, so it must stay above zero.
    p.lifetime = std::max(1e-3f, startLifetime);
    if (!startColorChoices.empty()) {
        const auto pick = static_cast<std::size_t>(unit(rng) * static_cast<float>(startColorChoices.size()));
        // The clamp covers a product that rounds up to the list's size.
        p.tint = startColorChoices[std::min(pick, startColorChoices.size() - 1)];
    }
    p.size = startSize;
    p.color = Color{startColor.r * p.tint.r, startColor.g * p.tint.g, startColor.b * p.tint.b, startColor.a * p.tint.a};
    if (worldSpace) {
        // Placed once in world space, so moving the object later does not drag the particle along.
        // In the other branch WorldPosition applies the object's current transform at each read.
        const Transform& t = transform();
        p.position = t.position() + t.rotation() * localOffset;
        p.velocity = t.rotation() * localDir * startSpeed;
    } else {
        p.position = localOffset;
        p.velocity = localDir * startSpeed;
    }
    alive.push_back(p);
    ++emitted;
}

void ParticleEffect::Simulate(float dt) {
    if (dt < 0.f) dt = 0.f;
    const Vec3 gravity = Vec3{0.f, -9.81f, 0.f} * gravityModifier;
    // Local particles are turned with the object when read, so gravity is turned back first;
    // otherwise a tilted object would make them fall sideways.
    Vec3 localGravity = worldSpace ? gravity : glm::inverse(transform().rotation()) * gravity;
    for (Particle& p : alive) {
        p.age += dt;
        p.velocity += localGravity * dt;
        p.position += p.velocity * dt;
        float k = Clamp01(p.age / p.lifetime);
        const Color fade = Lerp(startColor, endColor, k);
        p.color = Color{fade.r * p.tint.r, fade.g * p.tint.g, fade.b * p.tint.b, fade.a * p.tint.a};
        // Read from the settings at each step, so a change reaches living particles too. With
        // startSize 0.3 and endSizeScale 2, half a life gives 0.45.
        p.size = startSize * LerpUnclamped(1.f, endSizeScale, k);
    }
    std::erase_if(alive, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing) return;
    // A cycle shorter than a millisecond would spin this loop without ever using up the step.
    const float cycle = std::max(duration, 1e-3f);
    // Ahead of the loop, so a step of zero length still fires the burst.
    if (burstPending && emittingNow) Emit(burstCount);
    burstPending = false;
    float remaining = dt;
    // Splits the step at cycle ends. With a cycle of 1, 0.9 already elapsed and a step of 0.3, it
    // emits for 0.1, restarts with a burst if looping, then emits for 0.2.
    while (remaining > 0.f && emittingNow) {
        float cycleLeft = std::max(0.f, cycle - cycleTime);
        float span = std::min(remaining, cycleLeft);
        emitCredit += emissionRate * span;
        // The small slack keeps 0.1 × 10 from coming out as 0.99999 particles.
        int n = static_cast<int>(std::floor(emitCredit + 1e-4f));
        if (n > 0) {
            emitCredit -= static_cast<float>(n);
            Emit(n);
        }
        cycleTime += span;
        remaining -= span;
        // The tolerance accepts a sum of spans that rounding left just short of the cycle.
        if (cycleTime >= cycle - 1e-6f) {
            if (looping) {
                cycleTime = 0.f;
                Emit(burstCount);
            } else {
                emittingNow = false;
            }
        }
    }
    // A one-shot effect is over once its cycle has ended and its last particle has died.
    if (!emittingNow && alive.empty()) {
        // With this cleared, later steps return at the check above and do not ask for the
        // destruction again. An effect ended by StopSelf returns there too.
        playing = false;
        if (destroyObjectWhenDone) Destroy(&gameObject());
    }
}

Vec3 ParticleEffect::WorldPosition(const Particle& p) const {
    return worldSpace ? p.position : transform().TransformPoint(p.position);
}

Bounds ParticleEffect::bounds() const {
    if (alive.empty()) return Bounds{transform().position(), Vec3{0.f}};
    // Seeded from a particle rather than the object, which may have moved far from what it left
    // behind.
    Bounds b{WorldPosition(alive[0]), Vec3{0.f}};
    for (const Particle& p : alive) Encapsulate(b, WorldPosition(p));
    // Padded by the larger of the birth and end sizes, since the box so far holds centres alone.
    Expand(b, startSize * std::max(1.f, endSizeScale));
    return b;
}

}  // namespace Tavrix::Platform
