#pragma once
// The police officer of the first level's tutorial stop. It counts the hazards that pass through its volume and,
// when the last one has passed, lets the player's car go. It acts on the car that rides at that moment, not on one
// it found earlier: a car reloaded since (another car tried) is the one waiting.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {
class Animator;
class Collider;
}  // namespace Tavrix::Platform

namespace Tavrix {

class CarController;

class PoliceTutorialController : public Platform::ComponentOf<PoliceTutorialController> {
public:
    int enemyNr = 1;  // editor: hazards that must pass before the player may go
    Platform::Ref<Platform::Animator> animator;
    Platform::Ref<CarController> carController;

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void OnTriggerEnter(Platform::Collider& other) override;
};

}  // namespace Tavrix
