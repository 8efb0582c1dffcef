#pragma once
// A rigid body: the colliders on its object and below it (down to the next Rigidbody) form its shape.
//
// Dynamic bodies are moved by the physics world: after each step their pose is written back to the transform
// (parents before children, so nested bodies such as ragdoll bones land where they should). Setting the transform
// of a dynamic body between steps teleports it and keeps its velocity.
// Kinematic bodies (isKinematic) follow their transform: each step starts by placing them where the transform is,
// as a teleport, so they push nothing by their own motion; MovePosition / MoveRotation instead move them through
// the step with the velocity that takes, and write the result to the transform. Forces on a kinematic body are
// ignored.
//
// Fields take effect at the next physics step. Forces, impulses and velocity changes are gathered and applied in
// the next step (see ForceMode); velocity() reads back a velocity set with SetVelocity at once.
// The centre of mass is, unless set, the volume-weighted centre of the solid colliders; the inertia follows from
// their shapes.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace Tavrix::Platform {

namespace PhysicsDetail {
class WorldImpl;
struct BodyState;
}  // namespace PhysicsDetail

class Rigidbody : public ComponentOf<Rigidbody> {
public:
    float mass = 1.f;
    float drag = 0.f;           // linear damping: each step the velocity is divided by (1 + drag × dt)
    float angularDrag = 0.05f;  // the same for the spin
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;  // world axes

    ~Rigidbody() override;

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second, about the world axes
    void SetAngularVelocity(const Vec3& w);

    // The body's pose as of the last physics step (its transform until it is in the world).
    Vec3 position() const;
    Quat rotation() const;

    // In the object's local (unscaled) frame.
    Vec3 centerOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode = ForceMode::Force);
    // A blast centred at `explosionPosition`: the body is pushed away from the blast, by the whole force when it
    // touches the centre, fading linearly to nothing at `explosionRadius` (measured to the nearest point of its
    // colliders, so a large body is caught by its near side); nothing happens beyond the radius, and a radius of 0
    // gives the whole force at any distance. `upwardsModifier` lowers the apparent centre by that much, so the
    // push also lifts. The push goes through the centre of mass.
    void AddExplosionForce(float explosionForce, const Vec3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.f, ForceMode mode = ForceMode::Force);

    // Kinematic bodies: reach this pose by the end of the next step, sweeping what is in the way.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsDetail::WorldImpl;
    friend class RagdollRig;

    struct Pending {
        Vec3 force{0.f};  // newtons, integrated over the step
        Vec3 velocityChange{0.f};
        Vec3 torque{0.f};  // newton-metres, integrated over the step
        Vec3 angularAcceleration{0.f};
        Vec3 angularImpulse{0.f};
        Vec3 angularVelocityChange{0.f};
        bool hasVelocity = false;
        Vec3 velocity{0.f};
        bool hasAngularVelocity = false;
        Vec3 angularVelocity{0.f};
        bool hasMovePosition = false;
        Vec3 movePosition{0.f};
        bool hasMoveRotation = false;
        Quat moveRotation{1.f, 0.f, 0.f, 0.f};
        bool any = false;  // something above was set or added since the step took it (most bodies have nothing)
    };

    bool hasCenterOfMass_ = false;
    Vec3 centerOfMass_{0.f};
    // Bodies sharing a non-zero group never collide (the parts of one ragdoll); given out at run time.
    PhysicsDetail::NotCopied<int> selfCollisionGroup_;
    PhysicsDetail::NotCopied<Pending> pending_;
    PhysicsDetail::NotCopied<PhysicsDetail::BodyState*> state_;
};

}  // namespace Tavrix::Platform
