#pragma once
// Questions to the current engine's physics world. Every query takes a layer mask (the layers of the colliders'
// objects it may report) and whether trigger colliders count (QueryTriggerInteraction; UseGlobal follows
// PhysicsWorld::queriesHitTriggers, true unless changed). Touching counts as overlapping.
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace Tavrix::Platform {

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Every collider that overlaps the sphere, each once.
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                LayerMask mask = LayerMask::Everything(),
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider that overlaps the box of these half extents, turned by `orientation`.
    static std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                             const Quat& orientation = Quat{1.f, 0.f, 0.f, 0.f},
                                             LayerMask mask = LayerMask::Everything(),
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::Everything(),
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Whether a collider other than `ignored` overlaps the sphere (a look-ahead that must not see its own body):
    // OverlapSphere's answer, without making the list.
    static bool CheckSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers,
                            const Collider* ignored);
    static bool CheckBox(const Vec3& center, const Vec3& halfExtents,
                         const Quat& orientation = Quat{1.f, 0.f, 0.f, 0.f}, LayerMask mask = LayerMask::Everything(),
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The nearest collider along the ray within maxDistance. A ray that starts inside a collider does not report
    // that collider. A zero direction hits nothing.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask mask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        LayerMask mask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
    static void SyncTransforms();
};

}  // namespace Tavrix::Platform
