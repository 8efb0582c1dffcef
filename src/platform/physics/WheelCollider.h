#pragma once
// A wheel of a vehicle: sits on an object below the car's Rigidbody and drives that body through Bullet's raycast
// vehicle. The wheel hangs below its object (plus `center`) along the car's down axis: the suspension lets it travel
// from the object (fully compressed) down to `suspensionDistance` below it (fully extended, where it rests in the
// air). A ray from the object finds the ground; the spring and damper push the car up, the wheel drives it forward
// with motorTorque ÷ radius and holds it back with brakeTorque ÷ radius, and sideways grip keeps it from sliding.
//
// On a kinematic car the wheels still find the ground and turn with the car's movement (for the tyre meshes), but
// push nothing. A disabled wheel is no part of the car. Motor and brake torque act together: the brake pulls against
// the way the wheel rolls, and holds the car at a crawl when it is the stronger. Bullet applies the springs after
// each step, so a car resting on its wheels reads a small upward velocity (g × dt): measure speed along the ground.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace Tavrix::Platform {

namespace PhysicsDetail {
class WorldImpl;
struct WheelState;
}  // namespace PhysicsDetail

struct JointSpring {
    float spring = 35000.f;  // newtons per metre of compression
    float damper = 4500.f;   // newtons per metre per second
};

class WheelCollider : public ComponentOf<WheelCollider> {
public:
    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    JointSpring suspensionSpring;
    Vec3 center{0.f};           // the wheel's top of travel, in the object's local space
    float motorTorque = 0.f;    // newton-metres; positive drives the car forward
    float brakeTorque = 0.f;    // newton-metres, not negative
    float steerAngle = 0.f;     // degrees about the car's up axis; positive turns right
    float frictionSlip = 1.2f;  // grip: how much of the load on the wheel it can turn into traction before sliding

    ~WheelCollider() override;

    // Where the wheel is now (centre) and how it is turned (car, then steering, then spin about its axle).
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    float rpm() const;        // revolutions per minute, positive rolling forward
    bool isGrounded() const;  // the ray found ground within reach
    Rigidbody* attachedRigidbody() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsDetail::WorldImpl;
    PhysicsDetail::NotCopied<PhysicsDetail::WheelState*> state_;
};

}  // namespace Tavrix::Platform
