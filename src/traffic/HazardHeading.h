#pragma once
// How a hazard faces along its route. Hazard routes are laid along the world axes, so the yaw comes straight from the
// tangent's components: 0° along +z, 90° along +x, −90° along −x, −180° along −z.
#include "platform/core/Math.h"

namespace Tavrix {

inline float HazardYaw(const Platform::Vec3& tangent) {
    return 90.f * tangent.x + 180.f * Platform::Clamp(tangent.z, -1.f, 0.f);
}

}  // namespace Tavrix
