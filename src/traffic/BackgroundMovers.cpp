/*
 * Holds a route mover at speed zero until its renderer reports visible, and moves tyre meshes to
 * their wheels' positions on every update.
 */
#include "traffic/BackgroundMovers.h"

#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Renderer.h"
#include "platform/route/RouteMover.h"

namespace Tavrix {

// The mover is expected on child 1 and the renderer on the first child of child 0. A missing child
// leaves its ref as it was, and without a renderer Update returns early.
void NpcController::Awake() {
    const auto& children = gameObject().children();
    if (children.size() > 1) trs = children[1]->GetComponent<Platform::RouteMover>();
    if (!children.empty() && !children[0]->children().empty()) {
        renderer = children[0]->children()[0]->GetComponent<Platform::Renderer>();
    }
    // Zeroed so that the mover waits; Update hands it `speed` later.
    if (Platform::RouteMover* mover = trs.Get()) mover->speed = 0.f;
}

void NpcController::Update() {
    Platform::Renderer* r = renderer.Get();
    if (!r || !r->IsVisible()) return;
    if (Platform::RouteMover* mover = trs.Get()) mover->speed = speed;
    renderer.Reset();  // once seen, it keeps going
}

void NpcController::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(trs);
    map.Remap(renderer);
}

void DummyController::Update() {
    for (std::size_t i = 0; i < wheelColliders.size() && i < tireMeshes.size(); ++i) {
        Platform::WheelCollider* wheel = wheelColliders[i].Get();
        Platform::Transform* tyre = tireMeshes[i].Get();
        if (!wheel || !tyre) continue;
        Platform::Vec3 position;
        Platform::Quat rotation;
        wheel->GetWorldPose(position, rotation);
        // Only the position is carried over; the rotation is fetched because GetWorldPose fills
        // both.
        tyre->SetPosition(position);
    }
}

void DummyController::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(wheelColliders);
    map.Remap(tireMeshes);
}

}  // namespace Tavrix
