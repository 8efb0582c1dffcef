#pragma once
// The physics world: Bullet's discrete dynamics world behind the Rigidbody, collider, wheel and ragdoll components.
// Reached as Engine::Current().System<PhysicsWorld>(); the components find it themselves.
//
// Each fixed step (after FixedUpdate and after the route movers, which run at a lower Order):
//   1. structural changes are applied (colliders, bodies and wheels that appeared, changed shape or left);
//   2. kinematic bodies and static and trigger colliders are placed where their transforms are; dynamic bodies
//      whose transform was moved since the last step are teleported there; gathered forces are applied;
//   3. one step of `dt`;
//   4. dynamic bodies write their poses back to their transforms (parents first);
//   5. contacts found during the step are gathered, one entry per pair of colliders, and the messages go out:
//      OnTriggerExit, OnTriggerEnter, OnTriggerStay, then OnCollisionEnter. Each goes to every component of the
//      collider's object and, when the collider's rigid body sits on another object, of that object too; both
//      sides of a pair get theirs. As in mainstream engines, disabled components receive them as well (so one can
//      switch itself on in response); inactive and dying objects do not.
// Colliders enabled, disabled or destroyed by those messages take effect when the messages are over (still in the
// same step), and the OnTriggerExit that a leaving collider causes goes out then.
//
// Queries (Physics::OverlapSphere, Raycast, …) see the world as of the last step, plus colliders that appeared
// since, at the place they were created; SyncTransforms() (or autoSyncTransforms) brings every pose up to date.
#include <cstddef>
#include <memory>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

namespace PhysicsDetail {
class WorldImpl;
}

class PhysicsWorld : public EngineSystem {
public:
    static constexpr int kOrder = 100;  // route movers (50) and anything else that places bodies runs before

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    int Order() const override { return kOrder; }
    void FixedStep(float dt) override;

    Vec3 gravity() const;
    void SetGravity(const Vec3& g);

    bool queriesHitTriggers = true;   // what QueryTriggerInteraction::UseGlobal means
    bool autoSyncTransforms = false;  // every query syncs all poses first (costs a pass over the world)

    // Applies pending changes and places every body and collider where its transform is, now.
    void SyncTransforms();

    std::size_t bodyCount() const;      // rigid bodies in the world
    std::size_t colliderCount() const;  // enabled colliders
    long long stepCount() const;

    PhysicsDetail::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<PhysicsDetail::WorldImpl> impl_;
};

}  // namespace Tavrix::Platform
