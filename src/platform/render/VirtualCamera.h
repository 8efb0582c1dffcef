#pragma once
// A virtual camera: a description of a shot that the CameraBrain on the real camera can take. It has two stages:
// the body (where the camera stands) and the aim (where it looks).
//   body:  with a `follow` target, the camera stands at the target + followOffset, the offset turned with the target
//          by `bindingMode` (by default only the target's heading counts, so a car on a slope does not tilt the
//          chase camera). With the orbital stage enabled, the offset is further turned about world up by
//          `horizontalValue` degrees (the garage's slowly turning view). Without a target the camera stays where its
//          object is.
//   aim:   with a `lookAt` target, the camera looks at the target + aimOffset, the offset in the target's own axes
//          (so a positive z looks ahead of a car). Without one it keeps its object's rotation.
// Every enabled virtual camera writes its shot into its own transform each frame (LateUpdate phase, by the camera
// system), live or not: clearing the targets leaves it standing where it last was.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {

class Transform;

enum class CameraBinding {
    LockToTargetWithWorldUp,  // the offset turns with the target's heading only
    LockToTarget,             // the offset turns with the target's full rotation
    World,                    // the offset is in world axes
};

struct CameraShot {
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    float fieldOfView = 60.f;
};

class VirtualCamera : public ComponentOf<VirtualCamera> {
public:
    struct BodyStage {
        Vec3 followOffset{0.f, 5.f, -10.f};
        CameraBinding bindingMode = CameraBinding::LockToTargetWithWorldUp;
    };
    struct AimStage {
        Vec3 aimOffset{0.f};
    };
    struct OrbitalStage {
        bool enabled = false;
        float horizontalValue = 0.f;  // degrees, kept within [−180, 180)
    };

    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    float fieldOfView = 60.f;
    BodyStage body;
    AimStage aim;
    OrbitalStage orbital;

    BodyStage* GetBody() { return &body; }
    AimStage* GetAim() { return &aim; }
    // Null unless the orbital stage is enabled.
    OrbitalStage* GetOrbital() { return orbital.enabled ? &orbital : nullptr; }

    void SetFollow(Transform* target) { follow = target; }
    void SetLookAt(Transform* target) { lookAt = target; }

    // Works out the shot from the targets and writes it into this object's transform.
    CameraShot UpdateShot();
    // The shot as it stands in the transform (after the last UpdateShot).
    CameraShot CurrentShot() const;
    // Counts up each time a virtual camera is enabled: the most recently enabled wins a tie in priority.
    unsigned long long activationStamp() const { return activationStamp_; }

    void RemapRefs(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    unsigned long long activationStamp_ = 0;
};

}  // namespace Tavrix::Platform
