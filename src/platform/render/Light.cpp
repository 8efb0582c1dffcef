/*
 * Keeps a light registered with the current engine's render system while it is enabled, and reads
 * its direction from the object's transform.
 */
#include "platform/render/Light.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSystem.h"

namespace Tavrix::Platform {

Vec3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() { Engine::Current().System<RenderSystem>().Register(*this); }

void Light::OnDisable() {
    if (auto* system = Engine::Current().FindSystem<RenderSystem>()) system->Unregister(*this);
}

}  // namespace Tavrix::Platform
