/*
 * Turns a collision between a car's model and a collider tagged Enemy into a crash of that car,
 * and of the pedestrian too when one was hit.
 */
#include "traffic/CollisionChecker.h"

#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "traffic/AICarController.h"
#include "traffic/PedestrianController.h"

namespace Tavrix {

void CollisionChecker::Awake() { aICarController = GetComponentInParent<AICarController>(); }

void CollisionChecker::OnCollisionEnter(const Platform::Collision& collision) {
    if (!collision.collider || !collision.collider->CompareTag("Enemy")) return;
    // A model copied in before it had a parent finds its car now.
    if (!aICarController) aICarController = GetComponentInParent<AICarController>();
    AICarController* car = aICarController.Get();
    // Once the car has left its route, further contacts do nothing here, to a pedestrian either.
    if (!car || !car->OnRoute()) return;
    car->OnPlayerCollision();
    // The pedestrian is looked for exactly two levels above the collider; at another depth none is
    // found and only the car crashes.
    Platform::SceneObject* parent = collision.collider->gameObject().parentObject();
    Platform::SceneObject* grandparent = parent ? parent->parentObject() : nullptr;
    if (auto* pedestrian = grandparent ? grandparent->GetComponent<PedestrianController>() : nullptr) {
        pedestrian->ActivatePhysics();
        pedestrian->OnPlayerCollision();
    }
}

void CollisionChecker::RemapRefs(const Platform::CloneMap& map) { map.Remap(aICarController); }

}  // namespace Tavrix
