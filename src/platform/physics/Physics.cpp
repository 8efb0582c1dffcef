#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace Tavrix::Platform {

using namespace PhysicsDetail;

namespace PhysicsDetail {
namespace {

// Closest-point tests report shapes a hair apart; only touching or overlapping ones count.
constexpr float kOverlapSlack = 1e-4f;
// Rays are cut at this length: far beyond any level.
constexpr float kLongestRay = 1e5f;

// The leaves of one of the broad phase's trees whose boxes meet `box`, in the order btDbvt::collideTV visits them,
// without its policy object and virtual call per leaf, and on a stack of our own rather than by recursion.
void CollectOverlapping(const btDbvtNode* root, const btDbvtVolume& box, std::vector<const btDbvtNode*>& stack,
                        std::vector<const btCollisionObject*>& out) {
    if (!root) return;
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        if (!Intersect(node->volume, box)) continue;
        if (node->isinternal()) {
            stack.push_back(node->childs[0]);
            stack.push_back(node->childs[1]);  // taken first
            continue;
        }
        out.push_back(
            static_cast<const btCollisionObject*>(static_cast<btBroadphaseProxy*>(node->data)->m_clientObject));
    }
}

}  // namespace

// What a query may report: the layers it asks for, and triggers only when it wants them.
struct QueryFilter {
    LayerMask mask;
    bool triggers;

    bool Accepts(const ColliderState& st) const {
        if (!triggers && st.key.trigger) return false;
        return mask.Contains(st.owner->gameObject().layer);
    }
    // Bodies are judged collider by collider, once the hit child is known.
    bool Passes(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
        if (!tag) return false;
        if (tag->kind == TagKind::Collider) return Accepts(*static_cast<const ColliderState*>(tag->state));
        return true;
    }
};

bool WorldImpl::GatherCandidates(const btVector3& lo, const btVector3& hi, LayerMask mask) {
    const btVector3 slack(kOverlapSlack, kOverlapSlack, kOverlapSlack);
    const btDbvtVolume box = btDbvtVolume::FromMM(lo - slack, hi + slack);
    queryCandidates.clear();
    // The few layers a look-ahead asks for are searched by their lists; otherwise both trees, as
    // btDbvtBroadphase::aabbTest walks them: what moves lately, and what has stood still.
    if (!queryIndex.Collect(colliders, world->getNumCollisionObjects(), mask, box, queryCandidates)) {
        for (const btDbvt& tree : broadphase->m_sets) CollectOverlapping(tree.m_root, box, queryStack, queryCandidates);
    }
    return !queryCandidates.empty();
}

template <class Skip, class Take>
void WorldImpl::JudgeCandidates(const btConvexShape& shape, const btTransform& at, const btVector3& lo,
                                const btVector3& hi, const QueryFilter& filter, Skip&& skip, Take&& take) {
    const btVector3 slack(kOverlapSlack, kOverlapSlack, kOverlapSlack);
    const TriggerPart probe{&shape, at, nullptr};
    const btVector3 probeLo = lo - slack, probeHi = hi + slack;
    // One collider's shape where it stands: true when `take` has had enough. A compound's children are judged in
    // their order, each placed only once its collider is known to be asked for.
    auto judge = [&](const btCollisionShape* part, const btTransform& objectAt, const btTransform* childAt) {
        auto* tag = static_cast<const ObjectTag*>(part->getUserPointer());
        if (!part->isConvex() || !tag || tag->kind != TagKind::Collider) return false;
        Collider* collider = static_cast<ColliderState*>(tag->state)->owner;
        if (skip(collider)) return false;  // first: a car's look ahead always meets its own body
        ColliderState* st = WorldImpl::StateOf(*collider);
        if (!st || !filter.Accepts(*st)) return false;
        const TriggerPart candidate{static_cast<const btConvexShape*>(part), childAt ? objectAt * *childAt : objectAt,
                                    collider};
        btVector3 partLo, partHi;
        candidate.shape->getAabb(candidate.at, partLo, partHi);
        if (!TestAabbAgainstAabb2(probeLo, probeHi, partLo, partHi)) return false;
        return !TriggerPartsApart(probe, candidate) && take(collider);
    };
    for (const btCollisionObject* o : queryCandidates) {
        if (!filter.Passes(o->getBroadphaseHandle())) continue;
        const btCollisionShape* objectShape = o->getCollisionShape();
        if (!objectShape->isCompound()) {
            if (judge(objectShape, o->getWorldTransform(), nullptr)) return;
            continue;
        }
        auto* compound = static_cast<const btCompoundShape*>(objectShape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            if (judge(compound->getChildShape(i), o->getWorldTransform(), &compound->getChildTransform(i))) return;
        }
    }
}

template <class Skip, class Take>
void WorldImpl::EachOverlap(const btConvexShape& shape, const btTransform& at, const QueryFilter& filter, Skip&& skip,
                            Take&& take) {
    // Our colliders are boxes, balls and capsules: the broad phase finds what is near, each candidate collider is
    // judged by its layer before any shape test, and the closed forms of the trigger test settle the overlap. Looking
    // ahead for pedestrians no longer pays a penetration solve against every car body close by.
    btVector3 lo, hi;
    shape.getAabb(at, lo, hi);
    if (GatherCandidates(lo, hi, filter.mask)) JudgeCandidates(shape, at, lo, hi, filter, skip, take);
}

std::vector<Collider*> WorldImpl::Overlap(const btCollisionShape& shape, const btTransform& at, LayerMask mask,
                                          bool triggers) {
    BeforeQuery();
    const QueryFilter filter{mask, triggers};
    if (!shape.isConvex()) return ContactTestOverlap(shape, at, filter);
    std::vector<Collider*> found;
    EachOverlap(
        static_cast<const btConvexShape&>(shape), at, filter,
        [&](const Collider* c) { return std::find(found.begin(), found.end(), c) != found.end(); },
        [&](Collider* c) {
            found.push_back(c);
            return false;
        });
    return found;
}

bool WorldImpl::AnyBallOverlap(const Vec3& center, float radius, LayerMask mask, bool triggers,
                               const Collider* ignored) {
    BeforeQuery();
    // The ball's box as btSphereShape::getAabb has it: its margin is its radius.
    const btScalar r = std::max(radius, 1e-4f);
    const btVector3 origin = ToBt(center);
    const btVector3 lo = origin - btVector3(r, r, r), hi = origin + btVector3(r, r, r);
    if (!GatherCandidates(lo, hi, mask)) return false;  // as a look-ahead on a clear road mostly finds
    const btSphereShape ball(r);
    bool any = false;
    JudgeCandidates(
        ball, ToBt(center, Quat{1.f, 0.f, 0.f, 0.f}), lo, hi, QueryFilter{mask, triggers},
        [&](const Collider* c) { return c == ignored; }, [&](Collider*) { return any = true; });
    return any;
}

std::vector<Collider*> WorldImpl::ContactTestOverlap(const btCollisionShape& shape, const btTransform& at,
                                                     const QueryFilter& queryFilter) {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    probe.setWorldTransform(at);

    struct Callback : btCollisionWorld::ContactResultCallback {
        Callback(const btCollisionObject& p, QueryFilter f) : probe(p), filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Passes(proxy); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > kOverlapSlack) return 0;
            bool probeFirst = w0->getCollisionObject() == &probe;
            const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
            Collider* c =
                ResolveCollider(other->getCollisionShape(), other->getCollisionObject(), probeFirst ? index1 : index0);
            if (!c) return 0;
            ColliderState* st = WorldImpl::StateOf(*c);
            if (!st || !filter.Accepts(*st)) return 0;
            if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
            return 0;
        }
        const btCollisionObject& probe;
        QueryFilter filter;
        std::vector<Collider*> found;
    } callback(probe, queryFilter);
    world->contactTest(&probe, callback);
    return std::move(callback.found);
}

bool WorldImpl::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, bool triggers,
                        RaycastHit* hit) {
    Vec3 dir = Normalized(direction);
    if (dir == Vec3{0.f} || !(maxDistance > 0.f)) return false;
    float length = std::min(maxDistance, kLongestRay);
    BeforeQuery();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);

    struct Callback : btCollisionWorld::RayResultCallback {
        Callback(const Vec3& o, QueryFilter f) : origin(o), filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Passes(proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = ResolveCollider(r.m_collisionObject, index);
            if (!c) return m_closestHitFraction;
            ColliderState* st = WorldImpl::StateOf(*c);
            if (!st || !filter.Accepts(*st)) return m_closestHitFraction;
            // A ray that starts inside a collider does not report it (a probe from inside a car's body).
            if (Distance(c->ClosestPoint(origin), origin) < 1e-5f) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            collider = c;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
        Vec3 origin;
        QueryFilter filter;
        Collider* collider = nullptr;
        btVector3 normal{0, 0, 0};
    } callback(origin, QueryFilter{mask, triggers});
    world->rayTest(from, to, callback);
    if (!callback.collider) return false;
    if (hit) {
        float fraction = callback.m_closestHitFraction;
        hit->distance = fraction * length;
        hit->point = origin + dir * hit->distance;
        hit->normal = Normalized(FromBt(callback.normal));
        hit->collider = callback.collider;
    }
    return true;
}

}  // namespace PhysicsDetail

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                              QueryTriggerInteraction triggers) {
    WorldImpl& world = WorldImpl::Current();
    btSphereShape sphere(std::max(radius, 1e-4f));
    return world.Overlap(sphere, ToBt(center, Quat{1.f, 0.f, 0.f, 0.f}), mask, world.HitsTriggers(triggers));
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                           LayerMask mask, QueryTriggerInteraction triggers) {
    WorldImpl& world = WorldImpl::Current();
    ShapeKey key;
    key.kind = Collider::Shape::Kind::Box;
    key.dims = glm::max(glm::abs(halfExtents), Vec3{1e-4f});
    std::unique_ptr<btCollisionShape> box = MakeShape(key);
    return world.Overlap(*box, ToBt(center, glm::normalize(orientation)), mask, world.HitsTriggers(triggers));
}

bool Physics::CheckSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers) {
    return CheckSphere(center, radius, mask, triggers, nullptr);
}

bool Physics::CheckSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers,
                          const Collider* ignored) {
    WorldImpl& world = WorldImpl::Current();
    return world.AnyBallOverlap(center, radius, mask, world.HitsTriggers(triggers), ignored);
}

bool Physics::CheckBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation, LayerMask mask,
                       QueryTriggerInteraction triggers) {
    return !OverlapBox(center, halfExtents, orientation, mask, triggers).empty();
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    WorldImpl& world = WorldImpl::Current();
    return world.Raycast(origin, direction, maxDistance, mask, world.HitsTriggers(triggers), &hit);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    WorldImpl& world = WorldImpl::Current();
    return world.Raycast(origin, direction, maxDistance, mask, world.HitsTriggers(triggers), nullptr);
}

Vec3 Physics::gravity() { return Engine::Current().System<PhysicsWorld>().gravity(); }
void Physics::SetGravity(const Vec3& g) { Engine::Current().System<PhysicsWorld>().SetGravity(g); }
void Physics::SyncTransforms() { Engine::Current().System<PhysicsWorld>().SyncTransforms(); }

}  // namespace Tavrix::Platform
