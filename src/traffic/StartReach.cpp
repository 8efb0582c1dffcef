#include "traffic/StartReach.h"

#include "car/CarController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "platform/route/RouteMover.h"

namespace Tavrix {

namespace {
constexpr float kSettingOffSeconds = 0.15f;  // a standing hazard takes about this long to come up to speed

// A passenger's stop lies between `from` and `to`: the car will stand there first.
bool StopBetween(const GameController& controller, float from, float to) {
    const LevelManager* level = controller.CurrentLevelData();
    if (!level) return false;
    for (const Checkpoint& c : level->checkpoints) {
        for (float stop : {c.startPoint, c.endPoint}) {
            if (stop > from && stop < to) return true;
        }
    }
    return false;
}
}  // namespace

bool PlayerWithinStartReach(const GameController& controller, float crossing, const StartReach& reach, float speed,
                            float delay) {
    Platform::SceneObject* car = controller.currentCar.Get();
    const CarController* riding = car ? car->GetComponent<CarController>() : nullptr;
    const Platform::RouteMover* mover = riding ? riding->trs.Get() : nullptr;
    if (!riding || !riding->active || !mover) return false;
    const float ahead = crossing - mover->distance;
    if (ahead < 0.f) return false;
    float within = reach.road;
    if (reach.toLane > 0.f && speed > 0.f && mover->speed > 0.f &&
        !StopBetween(controller, mover->distance, crossing)) {
        within += mover->speed * (reach.toLane / speed + kSettingOffSeconds + delay);
    }
    return ahead <= within;
}

}  // namespace Tavrix
