/*
 * Turns follow and look-at targets into a camera pose, stores it in the object's own transform and
 * returns it with the field of view. UpdateShot settles the position first because the aim is
 * taken from it; CurrentShot only reads back what the transform holds. Enabling takes a fresh
 * activation stamp before registering with CameraSystem.
 */
#include "platform/render/VirtualCamera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Transform.h"
#include "platform/render/CameraBrain.h"

namespace Tavrix::Platform {

CameraShot VirtualCamera::UpdateShot() {
    Transform& self = transform();
    // Wraps into [-180, 180): 190 becomes 370, then 10, then -170. fmod keeps the sign of its
    // input, so -190 gives -10 and needs the extra 360 to end at 170.
    if (orbital.horizontalValue >= 180.f || orbital.horizontalValue < -180.f) {
        orbital.horizontalValue = std::fmod(orbital.horizontalValue + 180.f, 360.f);
        if (orbital.horizontalValue < 0.f) orbital.horizontalValue += 360.f;
        orbital.horizontalValue -= 180.f;
    }
    Transform* const followed = follow.Get();
    Transform* const aimedAt = lookAt.Get();
    // Read from the object only what no target decides (a chase camera has both).
    Vec3 position = followed ? Vec3{0.f} : self.position();
    Quat rotation = aimedAt ? Quat{1.f, 0.f, 0.f, 0.f} : self.rotation();
    if (Transform* target = followed) {
        Quat frame{1.f, 0.f, 0.f, 0.f};
        switch (body.bindingMode) {
            case CameraBinding::LockToTargetWithWorldUp: {
                Vec3 f = target->forward();
                Vec3 flat{f.x, 0.f, f.z};
                // Heading is measured from +Z toward +X, so a target facing +X gives 90 degrees.
                // One facing straight up or down has no heading, and the offset then stays in
                // world axes.
                if (glm::length(flat) > 1e-5f) frame = AngleAxis(std::atan2(flat.x, flat.z) * kRad2Deg, kUp);
                break;
            }
            case CameraBinding::LockToTarget:
                frame = target->rotation();
                break;
            case CameraBinding::World:
                break;
        }
        Vec3 offset = body.followOffset;
        // The orbit turns the offset before the target's frame does, so its angle is relative to
        // that frame: at 90 degrees (0, 5, -10) becomes (-10, 5, 0).
        if (orbital.enabled) offset = AngleAxis(orbital.horizontalValue, kUp) * offset;
        position = target->position() + frame * offset;
    }
    if (Transform* target = aimedAt) {
        Vec3 aimPoint = target->position() + target->rotation() * aim.aimOffset;
        // With the aim point practically on the camera there is no direction to look along, so the
        // last rotation stays.
        rotation = Distance(aimPoint, position) > 1e-4f ? LookRotation(aimPoint - position, kUp) : self.rotation();
    }
    self.SetPositionAndRotation(position, rotation);
    return {position, rotation, fieldOfView};
}

CameraShot VirtualCamera::CurrentShot() const { return {transform().position(), transform().rotation(), fieldOfView}; }

void VirtualCamera::RemapRefs(const CloneMap& map) {
    map.Remap(follow);
    map.Remap(lookAt);
}

void VirtualCamera::OnEnable() {
    CameraSystem& system = Engine::Current().System<CameraSystem>();
    activationStamp_ = system.NextActivationStamp();
    system.Register(*this);
}

void VirtualCamera::OnDisable() {
    if (auto* system = Engine::Current().FindSystem<CameraSystem>()) system->Unregister(*this);
}

}  // namespace Tavrix::Platform
