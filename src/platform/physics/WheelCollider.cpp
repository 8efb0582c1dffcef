/*
 * Reports a wheel's arrival and departure to the physics world, and answers queries from what
 * Bullet last worked out for it. The getters go through LiveWheel, which follows the shared state_
 * pointer to the wheel's entry in the vehicle. While there is none, the pose comes from the
 * component's own fields, rpm is zero and the wheel counts as off the ground.
 */
#include "platform/physics/WheelCollider.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace Tavrix::Platform {

using namespace PhysicsDetail;

namespace {

constexpr float kTwoPi = 6.28318530718f;

// The wheel's place in its car's vehicle once the vehicle has run a step; null before.
const btWheelInfo* LiveWheel(const WheelState* ws) {
    if (!ws || !ws->body || !ws->body->inWorld || !ws->body->vehicle || !ws->body->vehicle->vehicle) return nullptr;
    const Vehicle& v = *ws->body->vehicle->vehicle;
    auto i = static_cast<std::size_t>(ws->wheelIndex);
    // An unplaced wheel has index -1, which the cast turns into a huge number, so the sign is
    // tested on the int.
    if (ws->wheelIndex < 0 || ws->wheelIndex >= v.getNumWheels() || i >= v.primed.size() || !v.primed[i])
        return nullptr;
    return &v.getWheelInfo(ws->wheelIndex);
}

}  // namespace

WheelCollider::~WheelCollider() {
    if (state_.value) {
        // Find, unlike Current, makes no new world during teardown.
        if (WorldImpl* world = WorldImpl::Find()) world->Destroyed(*this);
    }
}

void WheelCollider::OnEnable() { WorldImpl::Current().Enabled(*this); }

void WheelCollider::OnDisable() {
    if (WorldImpl* world = WorldImpl::Find()) world->Disabled(*this);
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    Pose pose = WorldPose(transform());
    Quat steered = pose.rotation * AngleAxis(steerAngle, kUp);
    if (const btWheelInfo* info = LiveWheel(state_.value)) {
        const auto& ray = info->m_raycastInfo;
        position = FromBt(ray.m_hardPointWS + ray.m_wheelDirectionWS * ray.m_suspensionLength);
        // Multiplying on the right spins the wheel about its already steered axle.
        rotation = glm::normalize(steered * AngleAxis(info->m_rotation * kRad2Deg, kRight));
        return;
    }
    // Not on a running vehicle (yet): hanging at full travel below its object.
    Vec3 top = pose.position + pose.rotation * (pose.scale * center);
    // Scale moves the centre but not the travel: scale 2, centre 0.1 up and travel 0.3 give 0.2 -
    // 0.3, or 0.1 below the object.
    position = top - pose.rotation * kUp * suspensionDistance;
    rotation = steered;
}

float WheelCollider::rpm() const {
    const btWheelInfo* info = LiveWheel(state_.value);
    if (!info) return 0.f;
    WorldImpl* world = WorldImpl::Find();
    float dt = world ? world->lastStep() : 0.02f;
    if (dt <= 0.f) return 0.f;
    // Radians per step to turns per minute: 0.2 over 0.02 s is 10 rad/s, about 95.5 rpm.
    return info->m_deltaRotation / dt * 60.f / kTwoPi;
}

bool WheelCollider::isGrounded() const {
    const btWheelInfo* info = LiveWheel(state_.value);
    return info && info->m_raycastInfo.m_isInContact;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    if (WheelState* ws = state_.value; ws && ws->body) return ws->body->owner;
    return GetComponentInParent<Rigidbody>();
}

}  // namespace Tavrix::Platform
