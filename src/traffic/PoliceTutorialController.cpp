/*
 * Counts tagged hazards as they enter the officer's volume and, at the last one, sets tutorialGo
 * on the car riding at that moment.
 */
#include "traffic/PoliceTutorialController.h"

#include "car/CarController.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/physics/Collider.h"
#include "platform/widgets/Animator.h"

namespace Tavrix {

namespace {
CarController* RidingCar() {
    GameController* controller = GameController::Instance();
    Platform::SceneObject* car = controller ? controller->currentCar.Get() : nullptr;
    return car ? car->GetComponent<CarController>() : nullptr;
}
}  // namespace

void PoliceTutorialController::Awake() {
    animator = GetComponentInChildren<Platform::Animator>(true);
    carController = RidingCar();
}

void PoliceTutorialController::OnTriggerEnter(Platform::Collider& other) {
    if (!other.CompareTag("Enemy") || enemyNr <= 0) return;
    // The officer's own body is tagged like any hazard; it never passes through its own volume.
    if (other.GetComponentInParent<PoliceTutorialController>() == this) return;
    // With enemyNr 2 the first hazard leaves 1 and returns here, and the second brings it to 0 and
    // goes on to the car. Later entries stop at the check for enemyNr above, so the release runs
    // at most once.
    if (--enemyNr > 0) return;
    carController = RidingCar();
    if (CarController* car = carController.Get()) {
        car->tutorialGo = true;
        Platform::Log::Info("tutorial: the crossing car has passed the officer; the car may go");
    }
}

void PoliceTutorialController::RemapRefs(const Platform::CloneMap& map) { map.Remap(animator); }

}  // namespace Tavrix
