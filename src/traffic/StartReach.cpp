#include "traffic/StartReach.h"

#include "car/CarController.h"
#include "game/GameController.h"
#include "platform/route/RouteMover.h"

namespace Tavrix {

bool PlayerWithinStartReach(const GameController& controller, float crossing, float reach) {
    Platform::SceneObject* car = controller.currentCar.Get();
    const CarController* riding = car ? car->GetComponent<CarController>() : nullptr;
    const Platform::RouteMover* mover = riding ? riding->trs.Get() : nullptr;
    if (!riding || !riding->active || !mover) return false;
    return mover->distance >= crossing - reach && mover->distance <= crossing;
}

}  // namespace Tavrix
