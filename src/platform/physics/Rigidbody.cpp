/*
 * Gathers what callers ask of a body and reports its present state, leaving the simulation to the
 * physics world. Velocities, forces and moves are only noted in the pending record with its flag
 * raised, while sleeping, waking and changes to the mass centre act at once through the live
 * state. Reads go from the most recent source to the oldest: a pending velocity, then the Bullet
 * body, then the transform. The state pointer may be null, so each use of it is guarded.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <limits>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace Tavrix::Platform {

using namespace PhysicsDetail;

Rigidbody::~Rigidbody() {
    if (state_.value) {
        if (WorldImpl* world = WorldImpl::Find()) world->Destroyed(*this);
    }
}

void Rigidbody::OnEnable() { WorldImpl::Current().Enabled(*this); }

void Rigidbody::OnDisable() {
    if (WorldImpl* world = WorldImpl::Find()) world->Disabled(*this);
}

Vec3 Rigidbody::velocity() const {
    const Pending& p = pending_.value;
    // Gathered velocity changes are not counted: after SetVelocity to 5 and a VelocityChange of 2
    // along the same axis, this still returns 5.
    if (p.hasVelocity) return p.velocity;
    if (BodyState* s = state_.value; s && !s->kinematic) return FromBt(s->body->getLinearVelocity());
    return Vec3{0.f};
}

void Rigidbody::SetVelocity(const Vec3& v) {
    pending_.value.any = true;
    pending_.value.hasVelocity = true;
    pending_.value.velocity = v;
}

Vec3 Rigidbody::angularVelocity() const {
    const Pending& p = pending_.value;
    if (p.hasAngularVelocity) return p.angularVelocity;
    if (BodyState* s = state_.value; s && !s->kinematic) return FromBt(s->body->getAngularVelocity());
    return Vec3{0.f};
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    pending_.value.any = true;
    pending_.value.hasAngularVelocity = true;
    pending_.value.angularVelocity = w;
}

Vec3 Rigidbody::position() const {
    if (BodyState* s = state_.value; s && s->inWorld) {
        const btTransform& xf = s->body->getWorldTransform();
        // Bullet keeps a body's origin at its centre of mass, so the turned offset is taken off to
        // find the object's origin. With the Bullet origin at height 5 and a centre 1 above the
        // object's origin, an upright body gives 4, an upside-down one 6.
        return FromBt(xf.getOrigin()) - FromBt(xf.getRotation()) * s->com;
    }
    return transform().position();
}

Quat Rigidbody::rotation() const {
    if (BodyState* s = state_.value; s && s->inWorld) return FromBt(s->body->getWorldTransform().getRotation());
    return transform().rotation();
}

Vec3 Rigidbody::centerOfMass() const {
    if (hasCenterOfMass_) return centerOfMass_;
    if (BodyState* s = state_.value) return s->com;
    return Vec3{0.f};
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    hasCenterOfMass_ = true;
    centerOfMass_ = local;
    if (WorldImpl* world = WorldImpl::Find(); world && state_.value) world->BodyChanged(*this);
}

void Rigidbody::ResetCenterOfMass() {
    hasCenterOfMass_ = false;
    if (WorldImpl* world = WorldImpl::Find(); world && state_.value) world->BodyChanged(*this);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (BodyState* s = state_.value; s && s->inWorld) return FromBt(s->body->getCenterOfMassPosition());
    // The local centre is turned but not scaled, as it is held in the unscaled frame.
    return transform().position() + transform().rotation() * centerOfMass();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    Pending& p = pending_.value;
    p.any = true;
    // The floor keeps the impulse division finite for a zero mass. At mass 2, an acceleration of 3
    // is stored as force 6 and an impulse of 10 as velocity change 5; the mass counts as it is at
    // the call.
    float m = std::max(mass, 1e-6f);
    switch (mode) {
        case ForceMode::Force:
            p.force += force;
            break;
        case ForceMode::Acceleration:
            p.force += force * m;
            break;
        case ForceMode::Impulse:
            p.velocityChange += force / m;
            break;
        case ForceMode::VelocityChange:
            p.velocityChange += force;
            break;
    }
}

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) { AddForce(rotation() * localForce, mode); }

// Unlike in AddForce, each mode keeps its own sum, since no inertia is applied here to convert one
// into another.
void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    Pending& p = pending_.value;
    p.any = true;
    switch (mode) {
        case ForceMode::Force:
            p.torque += torque;
            break;
        case ForceMode::Acceleration:
            p.angularAcceleration += torque;
            break;
        case ForceMode::Impulse:
            p.angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            p.angularVelocityChange += torque;
            break;
    }
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode) {
    AddForce(force, mode);
    // The lever arm starts at the centre of mass, so a force through it adds no spin. A force of
    // 10 up, applied 2 along +x from it, gives a torque of 20 about +z.
    AddTorque(glm::cross(worldPosition - worldCenterOfMass(), force), mode);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vec3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    // Distance to the near side of the body: a blast at a car's bumper catches the car even with a small radius.
    float distance = std::numeric_limits<float>::max();
    auto consider = [&](const Collider& c) {
        distance = std::min(distance, Distance(c.ClosestPoint(explosionPosition), explosionPosition));
    };
    if (BodyState* s = state_.value; s && !s->solids.empty()) {
        for (ColliderState* c : s->solids) consider(*c->owner);
    } else {
        for (Collider* c : gameObject().GetComponentsInChildren<Collider>()) {
            // The search also finds colliders that belong to nested bodies; the attachment check
            // drops them.
            if (!c->isTrigger && c->enabled() && c->attachedRigidbody() == this) consider(*c);
        }
    }
    Vec3 com = worldCenterOfMass();
    // Without a solid collider, the distance is measured to the centre of mass.
    if (distance == std::numeric_limits<float>::max()) distance = Distance(com, explosionPosition);
    if (explosionRadius > 0.f && distance > explosionRadius) return;
    // A force of 100 with radius 10 and distance 4 keeps 0.6 of its strength, so 60 is applied.
    float falloff = explosionRadius > 0.f ? 1.f - distance / explosionRadius : 1.f;
    // Only the direction uses the lowered centre; the falloff above is already fixed. A body 4 to
    // the side at the same height, with a modifier of 3, is pushed along (0.8, 0.6).
    Vec3 origin = explosionPosition - Vec3{0.f, upwardsModifier, 0.f};
    Vec3 direction = Normalized(com - origin);
    // A blast right at the centre of mass has no direction of its own, so it pushes straight up.
    if (direction == Vec3{0.f}) direction = kUp;
    AddForce(direction * (explosionForce * falloff), mode);
}

void Rigidbody::MovePosition(const Vec3& p) {
    pending_.value.any = true;
    pending_.value.hasMovePosition = true;
    pending_.value.movePosition = p;
}

void Rigidbody::MoveRotation(const Quat& r) {
    pending_.value.any = true;
    pending_.value.hasMoveRotation = true;
    pending_.value.moveRotation = glm::normalize(r);
}

bool Rigidbody::IsSleeping() const {
    BodyState* s = state_.value;
    return s && s->inWorld && s->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (BodyState* s = state_.value; s && s->inWorld && !s->kinematic) {
        s->body->setLinearVelocity(btVector3(0, 0, 0));
        s->body->setAngularVelocity(btVector3(0, 0, 0));
        s->body->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (BodyState* s = state_.value; s && s->inWorld) s->body->activate(true);
}

}  // namespace Tavrix::Platform
