#pragma once
// The collision relay on a traffic car's model: a car that runs into another hazard (another car's model, a
// pedestrian's body) while its route still drives it crashes as if the player had hit it, and a pedestrian it runs
// into falls limp.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tavrix {

class AICarController;

class CollisionChecker : public Platform::ComponentOf<CollisionChecker> {
public:
    Platform::Ref<AICarController> aICarController;

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void OnCollisionEnter(const Platform::Collision& collision) override;
};

}  // namespace Tavrix
