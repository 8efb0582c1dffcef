#pragma once
// The small value types of the physics facility: layer masks, force modes, bounds, contacts and ray hits.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// A set of layers (bit n = layer n, 0 … 31), as scene objects carry them in SceneObject::layer.
struct LayerMask {
    std::uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(std::uint32_t bits) : value(bits) {}

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    // The mask of the given layer numbers; numbers outside 0 … 31 are left out.
    static constexpr LayerMask FromLayers(std::initializer_list<int> layers) {
        std::uint32_t bits = 0;
        for (int layer : layers) {
            if (layer >= 0 && layer < 32) bits |= 1u << layer;
        }
        return LayerMask(bits);
    }

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1u << layer)) != 0; }
    constexpr LayerMask operator|(LayerMask other) const { return LayerMask(value | other.value); }
    constexpr LayerMask operator&(LayerMask other) const { return LayerMask(value & other.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask&) const = default;
};

// How AddForce / AddTorque read their vector (the velocity change one physics step of dt gives, mass m):
//   Force          — a force in newtons, applied over the step:   Δv = F / m × dt
//   Acceleration   — an acceleration, mass ignored:               Δv = F × dt
//   Impulse        — an impulse, applied at once:                 Δv = F / m
//   VelocityChange — a velocity change, mass ignored:             Δv = F
// Whatever the mode, the change lands in the next physics step.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Whether a query reports trigger colliders: as the world's queriesHitTriggers says, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Movement a rigid body is not allowed, along or about the world axes.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) == static_cast<std::uint32_t>(flag);
}

// One point where two colliders touch, seen from the collider that receives the message.
struct ContactPoint {
    Vec3 point{0.f};
    Vec3 normal{0.f};        // from the other collider toward this one
    float separation = 0.f;  // negative while they overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives. The pointers are valid during the call; keep a Ref to hold on to one.
struct Collision {
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other collider's rigid body, if it has one
    SceneObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;
    Vec3 relativeVelocity{0.f};  // the other body's velocity minus this one's, just before they met
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<std::size_t>(index)); }
};

struct RaycastHit {
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

namespace PhysicsDetail {
// A member that a component's copy (Instantiate) does not take over: the copy starts with a fresh value.
template <class T>
struct NotCopied {
    T value{};
    NotCopied() = default;
    NotCopied(const NotCopied&) {}
    NotCopied& operator=(const NotCopied&) { return *this; }
};
}  // namespace PhysicsDetail

}  // namespace Tavrix::Platform
