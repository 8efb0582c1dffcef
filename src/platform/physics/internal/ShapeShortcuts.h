#pragma once
// Facility-internal: closed-form answers for the shapes our colliders are built from (boxes, balls, capsules), taken
// in place of Bullet's iterative convex cast and GJK on the step's hot paths (wheel rays, trigger overlaps). Each
// gives the exact answer Bullet's own test approximates, or says it has none and the caller asks Bullet.
#ifndef TAVRIX_INSIDE_PHYSICS
#error "the physics facility's internals: outside platform/physics, include its public headers instead"
#endif
#include <btBulletCollisionCommon.h>

namespace Tavrix::Platform::PhysicsDetail {

// One ray against one convex shape, read the way Bullet's ray test reads it: a hit is the ray entering the shape
// from outside at a fraction below `maxFraction` of the way from `from` to `to`. A ray that starts inside the shape
// or on its surface finds nothing.
struct ConvexRayHit {
    enum class Status { Hit, Miss, Unsupported } status = Status::Unsupported;
    float fraction = 1.f;
    btVector3 normal{0.f, 0.f, 0.f};  // world space, unit, facing the ray
};
ConvexRayHit RayCastConvex(const btCollisionShape& shape, const btTransform& at, const btVector3& from,
                           const btVector3& to, float maxFraction);

// btCollisionWorld::rayTest, with the shortcut above for boxes, balls and capsules (alone or as a body's compound
// children); any other shape goes through Bullet. The callback filters and collects as it does with Bullet's.
void RayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& callback);
// RayTest for several rays that lie close together (a car's wheels), with one walk of the broad phase's trees for
// all of them: each ray meets the same objects in the same order as it would alone, so each callback ends as RayTest
// would leave it.
struct RayQuery {
    btVector3 from, to;
    btCollisionWorld::RayResultCallback* callback;
};
void RayTestTogether(btCollisionWorld& world, const RayQuery* rays, int count);

// Whether two convex shapes overlap as the trigger test counts it: they are apart when their cores (a box inside its
// margin, a ball's centre, a capsule's axis) lie farther apart than both margins and `slack`. Unknown when no closed
// form settles it (two boxes that nearly touch, shapes other than ours): ask GJK then.
enum class ConvexOverlap { Yes, No, Unknown };
ConvexOverlap TestConvexOverlap(const btConvexShape& a, const btTransform& atA, const btConvexShape& b,
                                const btTransform& atB, float slack);

}  // namespace Tavrix::Platform::PhysicsDetail
