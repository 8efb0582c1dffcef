#include "traffic/StartReach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "car/CarController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "platform/input/Input.h"
#include "platform/route/RouteMover.h"

namespace Tavrix {

namespace {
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

// Route units covered in `seconds` from `speed` with the throttle held: the speed closes on `maxSpeed` as
// v(t) = max − (max − v₀)·e^(−rate·t).
float DistanceCovered(float seconds, float speed, float maxSpeed, float rate) {
    if (rate <= 0.f || maxSpeed <= 0.f) return speed * seconds;
    return maxSpeed * seconds - (maxSpeed - speed) * (1.f - std::exp(-rate * seconds)) / rate;
}

// The riding car on its way to the crossing at `crossing`.
struct Approach {
    const CarController* car = nullptr;
    float at = 0.f;     // route distance the car has come
    float ahead = 0.f;  // route units to the crossing
    float speed = 0.f;
};

std::optional<Approach> RidingTowards(const GameController& controller, float crossing) {
    Platform::SceneObject* object = controller.currentCar.Get();
    const CarController* car = object ? object->GetComponent<CarController>() : nullptr;
    const Platform::RouteMover* mover = car ? car->trs.Get() : nullptr;
    if (!car || !car->active || !mover || crossing < mover->distance) return std::nullopt;
    return Approach{car, mover->distance, crossing - mover->distance, mover->speed};
}

// The car is on its way: moving, not held by a passenger getting in or out, and with no stop before the crossing.
bool Coming(const GameController& controller, const Approach& a) {
    return a.speed > 0.f && !a.car->autoStop && !StopBetween(controller, a.at, a.at + a.ahead);
}

float ArrivalSeconds(const Approach& a, float distance) {
    return SecondsToCover(distance, a.speed, a.car->maxSpeed, a.car->acceleration);
}
}  // namespace

float SecondsToCover(float distance, float speed, float maxSpeed, float rate) {
    if (distance <= 0.f) return 0.f;
    const float slowest = rate > 0.f && maxSpeed > 0.f ? std::min(speed, maxSpeed) : speed;
    if (slowest <= 0.f) return std::numeric_limits<float>::infinity();
    // The distance grows steadily with time, never slower than the slowest speed on the way: halve the bracket.
    float lo = 0.f, hi = distance / slowest;
    for (int i = 0; i < 40; ++i) {
        const float mid = (lo + hi) / 2.f;
        (DistanceCovered(mid, speed, maxSpeed, rate) < distance ? lo : hi) = mid;
    }
    return hi;
}

HazardStart PlanStartForPlayer(const GameController& controller, float crossing, const StartReach& reach, float speed,
                               float delay) {
    HazardStart plan{false, delay, speed};
    const std::optional<Approach> approach = RidingTowards(controller, crossing);
    if (!approach) return plan;
    const float beyondRoad = approach->ahead - reach.road;
    if (beyondRoad <= 0.f) {
        plan.go = true;
        return plan;
    }
    if (reach.toLane <= 0.f || speed <= 0.f || !Coming(controller, *approach)) return plan;

    const CarController& car = *approach->car;
    const float ownTime = delay + kHazardSettingOffSeconds + reach.toLane / speed;
    if (DistanceCovered(ownTime, approach->speed, car.maxSpeed, car.acceleration) < beyondRoad) return plan;
    plan.go = true;
    // Due in the lane as the car gets there, or as far behind the group's first hazard as it follows it.
    const float due = ArrivalSeconds(*approach, beyondRoad) + std::max(reach.follow, 0.f);
    const float early = ownTime - due;  // what the hazard has in hand: a follower waits the longer
    if (early <= delay) {
        plan.delay = delay - early;
        return plan;
    }
    // The car comes sooner than the hazard's own pace brings it to the lane: no waiting, and a quicker pace.
    plan.delay = 0.f;
    const float crossTime = due - kHazardSettingOffSeconds;
    plan.speed =
        crossTime > 0.f ? std::min(reach.toLane / crossTime, speed * kMostHazardHurry) : speed * kMostHazardHurry;
    return plan;
}

std::optional<float> PaceToMeetPlayer(const GameController& controller, float crossing, float toLane, float ownSpeed,
                                      float follow) {
    const std::optional<Approach> approach = RidingTowards(controller, crossing);
    if (!approach || toLane <= 0.f || !Platform::Input::IsHeld() || !Coming(controller, *approach)) {
        return std::nullopt;
    }
    const float due = ArrivalSeconds(*approach, approach->ahead) + std::max(follow, 0.f);
    const float fastest = ownSpeed * kMostHazardHurry;
    return due > 0.f ? std::clamp(toLane / due, ownSpeed / kMostHazardHurry, fastest) : fastest;
}

}  // namespace Tavrix
