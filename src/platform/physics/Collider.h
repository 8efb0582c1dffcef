#pragma once
// Colliders: the shapes the physics world knows. A collider belongs to the nearest enabled Rigidbody on its object
// or above it (its attachedRigidbody) and moves with that body; without one it is static and follows its own
// transform. The world scale of the object scales the shape.
//
// Triggers (isTrigger) are volumes that report who is inside them and push nothing. As in mainstream engines a
// pair reports trigger messages only when at least one of the two has a rigid body (a kinematic one counts), and a
// pair of solid colliders reports collisions only when at least one body is dynamic. Colliders of one rigid body
// never meet each other, nor a ragdoll's muscles the colliders on the ragdoll's own object.
//
// Fields may be changed at any time; the world picks the change up before its next step. A collider that is
// disabled, or whose object is deactivated or destroyed, leaves the world at once and its trigger partners get an
// OnTriggerExit (at the end of the physics step's messages when it happens during them).
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace Tavrix::Platform {

namespace PhysicsDetail {
class WorldImpl;
class PairFilter;
struct ColliderState;
}  // namespace PhysicsDetail

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0.f};  // in the object's local space

    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;

    // The world-space box around the shape, worked out from the current transform.
    Bounds bounds() const;
    // The rigid body this collider moves with: the nearest enabled one on its object or a parent.
    Rigidbody* attachedRigidbody() const;
    // The point of the shape nearest to `position` (the position itself when it is inside).
    Vec3 ClosestPoint(const Vec3& position) const;

    // What the shape is, in the object's unscaled local frame.
    struct Shape {
        enum class Kind { Box, Sphere, Capsule } kind = Kind::Box;
        Vec3 size{1.f};       // box
        float radius = 0.5f;  // sphere, capsule
        float height = 2.f;   // capsule, end to end
        int direction = 1;    // capsule axis: 0 = X, 1 = Y, 2 = Z
    };
    virtual Shape shape() const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsDetail::WorldImpl;
    friend class PhysicsDetail::PairFilter;
    friend class RagdollRig;
    // For a collider without a body: it never meets the bodies of this group (a ragdoll's own muscles).
    PhysicsDetail::NotCopied<int> selfCollisionGroup_;
    PhysicsDetail::NotCopied<PhysicsDetail::ColliderState*> state_;
};

// The base of the concrete colliders: gives each its copy for templates.
template <class T>
class ColliderOf : public Collider {
public:
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

class BoxCollider final : public ColliderOf<BoxCollider> {
public:
    Vec3 size{1.f};  // full edge lengths, local space
    Shape shape() const override {
        Shape s;
        s.kind = Shape::Kind::Box;
        s.size = size;
        return s;
    }
};

class SphereCollider final : public ColliderOf<SphereCollider> {
public:
    float radius = 0.5f;
    Shape shape() const override {
        Shape s;
        s.kind = Shape::Kind::Sphere;
        s.radius = radius;
        return s;
    }
};

class CapsuleCollider final : public ColliderOf<CapsuleCollider> {
public:
    float radius = 0.5f;
    float height = 2.f;  // end to end, caps included; never less than 2 × radius
    int direction = 1;   // 0 = X, 1 = Y, 2 = Z
    Shape shape() const override {
        Shape s;
        s.kind = Shape::Kind::Capsule;
        s.radius = radius;
        s.height = height;
        s.direction = direction;
        return s;
    }
};

}  // namespace Tavrix::Platform
