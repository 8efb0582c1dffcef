/*
 * Turns a collider's local shape and its object's world transform into what the physics world and
 * the geometric queries need. A transform is read into a pose, and the collider's shape and the
 * pose's scale are reduced to a ShapeKey holding world-sized dimensions, from which the Bullet
 * shape is built. The bounds and closest-point queries derive the same key afresh on each call, so
 * they agree with that shape without needing the collider to be in the world. Enabling, disabling
 * and destroying a collider are passed on to the world.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace Tavrix::Platform {
namespace PhysicsDetail {
namespace {

constexpr float kMinExtent = 1e-3f;

// Keeps the axis usable as a vector index: -1 becomes 0 and 7 becomes 2.
int ClampAxis(int direction) { return std::clamp(direction, 0, 2); }

Vec3 AbsScale(const Vec3& s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

Vec3 AxisVector(int axis) {
    Vec3 v{0.f};
    v[axis] = 1.f;
    return v;
}

constexpr std::size_t kSignatureBasis = 1469598103934665603ull;
constexpr std::size_t kSignaturePrime = 1099511628211ull;

}  // namespace

Pose WorldPose(const Transform& t) {
    Pose pose;
    t.GetWorldPose(pose.position, pose.rotation, pose.scale);
    // SamePose and the matrix conversion in bounds() both assume a unit quaternion.
    pose.rotation = glm::normalize(pose.rotation);
    return pose;
}

// Folds in the address of each transform from this one up to the root, so reparenting at any level
// changes the result, while moving a link does not.
std::size_t ChainSignature(const Transform& t) {
    std::size_t signature = kSignatureBasis;
    for (const Transform* link = &t; link; link = link->parent())
        signature = (signature ^ reinterpret_cast<std::uintptr_t>(link)) * kSignaturePrime;
    return signature;
}

bool SamePose(const Vec3& p0, const Quat& r0, const Vec3& p1, const Quat& r1) {
    constexpr float kPositionSlack = 1e-4f;
    constexpr float kRotationSlack = 1e-6f;  // on 1 − |cos(half angle)|
    Vec3 d = p0 - p1;
    if (glm::dot(d, d) > kPositionSlack * kPositionSlack) return false;
    // The absolute value is needed because q and -q are the same rotation. The slack allows a turn
    // of about 0.16 degrees.
    return 1.f - std::fabs(glm::dot(r0, r1)) <= kRotationSlack;
}

// The meaning of dims depends on the kind: half extents for a box, the radius in x for a sphere,
// and radius, half the cylinder length and axis for a capsule. Scale signs are dropped, so
// mirrored objects keep positive sizes.
ShapeKey MakeShapeKey(const Collider& c, const Vec3& worldScale) {
    Collider::Shape s = c.shape();
    Vec3 scale = AbsScale(worldScale);
    ShapeKey key;
    key.kind = s.kind;
    key.trigger = c.isTrigger;
    switch (s.kind) {
        case Collider::Shape::Kind::Box: {
            Vec3 half = AbsScale(s.size) * scale * 0.5f;
            key.dims = glm::max(half, Vec3{kMinExtent});
            break;
        }
        case Collider::Shape::Kind::Sphere: {
            float r = std::fabs(s.radius) * std::max({scale.x, scale.y, scale.z});
            key.dims = {std::max(r, kMinExtent), 0.f, 0.f};
            break;
        }
        case Collider::Shape::Kind::Capsule: {
            int axis = ClampAxis(s.direction);
            float axial = scale[axis];
            float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            float r = std::max(std::fabs(s.radius) * radial, kMinExtent);
            // Height never falls below the two caps, so the half cylinder cannot be negative. With
            // radius 0.5, height 2, axis Y and scale (1, 2, 3), r is 1.5, h is 4 and the half
            // cylinder is 0.5.
            float h = std::max(std::fabs(s.height) * axial, 2.f * r);
            key.dims = {r, (h - 2.f * r) * 0.5f, static_cast<float>(axis)};
            break;
        }
    }
    return key;
}

// Compares exactly, without slack; center and isTrigger are not part of a Shape and need their own
// check.
bool SameShape(const Collider::Shape& a, const Collider::Shape& b) {
    return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.height == b.height &&
           a.direction == b.direction;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& key) {
    switch (key.kind) {
        case Collider::Shape::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(key.dims));
            // Bullet keeps its margin inside the box; a thin box needs a thinner one.
            float smallest = std::min({key.dims.x, key.dims.y, key.dims.z});
            // A smallest half extent of 0.04 gives a margin of 0.01; from 0.16 upward it stays at
            // 0.04.
            box->setMargin(std::min(0.04f, smallest * 0.25f));
            return box;
        }
        case Collider::Shape::Kind::Sphere:
            return std::make_unique<btSphereShape>(key.dims.x);
        case Collider::Shape::Kind::Capsule: {
            float r = key.dims.x, cylinder = key.dims.y * 2.f;
            // With practically no cylinder left the capsule is a ball, and its axis no longer
            // matters.
            if (cylinder < 1e-4f) return std::make_unique<btSphereShape>(r);
            switch (static_cast<int>(key.dims.z)) {
                case 0:
                    return std::make_unique<btCapsuleShapeX>(r, cylinder);
                case 2:
                    return std::make_unique<btCapsuleShapeZ>(r, cylinder);
                default:
                    return std::make_unique<btCapsuleShape>(r, cylinder);
            }
        }
    }
    return std::make_unique<btSphereShape>(kMinExtent);
}

btTransform ColliderWorldTransform(const Collider& c, const Pose& pose) {
    // The offset is scaled before it is rotated, and with the signed scale, so a negative scale
    // mirrors the center.
    Vec3 origin = pose.position + pose.rotation * (pose.scale * c.center);
    return ToBt(origin, pose.rotation);
}

}  // namespace PhysicsDetail

using namespace PhysicsDetail;

Collider::~Collider() {
    // Without a state there is nothing for the world to let go of.
    if (state_.value) {
        if (WorldImpl* world = WorldImpl::Find()) world->Destroyed(*this);
    }
}

void Collider::OnEnable() { WorldImpl::Current().Enabled(*this); }

void Collider::OnDisable() {
    // Unlike enabling, this tolerates there being no world.
    if (WorldImpl* world = WorldImpl::Find()) world->Disabled(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The attachment rule itself (the world uses the same): the nearest enabled body on an active object.
    for (const SceneObject* o = &gameObject(); o; o = o->parentObject()) {
        for (const auto& comp : o->components()) {
            auto* rb = ComponentCast<Rigidbody>(comp.get());
            // A body that fails these tests does not end the search; the next component or parent
            // is tried.
            if (rb && !rb->IsDestroyPending() && rb->isActiveAndEnabled()) return rb;
        }
    }
    return nullptr;
}

Bounds Collider::bounds() const {
    Pose pose = WorldPose(transform());
    ShapeKey key = MakeShapeKey(*this, pose.scale);
    Bounds b;
    b.center = pose.position + pose.rotation * (pose.scale * center);
    glm::mat3 r = glm::mat3_cast(pose.rotation);
    switch (key.kind) {
        case Shape::Kind::Box: {
            glm::mat3 a;
            // Absolute entries add up each box axis's reach along the world axes: a unit half cube
            // turned 45 degrees about Z reaches 1.414 in X and Y.
            for (int i = 0; i < 3; ++i) a[i] = glm::abs(r[i]);
            b.extents = a * key.dims;
            break;
        }
        case Shape::Kind::Sphere:
            b.extents = Vec3{key.dims.x};
            break;
        case Shape::Kind::Capsule: {
            Vec3 axis = r * AxisVector(static_cast<int>(key.dims.z));
            // The core segment's reach along each world axis, plus the radius all round.
            b.extents = glm::abs(axis) * key.dims.y + Vec3{key.dims.x};
            break;
        }
    }
    return b;
}

Vec3 Collider::ClosestPoint(const Vec3& position) const {
    Pose pose = WorldPose(transform());
    ShapeKey key = MakeShapeKey(*this, pose.scale);
    Vec3 c = pose.position + pose.rotation * (pose.scale * center);
    // Only rotation and position are undone, because the key's dimensions already include the
    // scale.
    Vec3 local = glm::inverse(pose.rotation) * (position - c);
    Vec3 nearest = local;
    switch (key.kind) {
        case Shape::Kind::Box:
            nearest = glm::clamp(local, -key.dims, key.dims);
            break;
        case Shape::Kind::Sphere: {
            float len = glm::length(local);
            // The radius is at least kMinExtent, so a point at the center never leads to a
            // division by zero.
            if (len > key.dims.x) nearest = local / len * key.dims.x;
            break;
        }
        case Shape::Kind::Capsule: {
            int axis = static_cast<int>(key.dims.z);
            Vec3 onAxis{0.f};
            // Finds the nearest point on the core segment; from there the capsule is handled like
            // a sphere.
            onAxis[axis] = std::clamp(local[axis], -key.dims.y, key.dims.y);
            Vec3 d = local - onAxis;
            float len = glm::length(d);
            if (len > key.dims.x) nearest = onAxis + d / len * key.dims.x;
            break;
        }
    }
    return c + pose.rotation * nearest;
}

}  // namespace Tavrix::Platform
