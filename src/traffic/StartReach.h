#pragma once
// When a crossing hazard that waits for the player's car sets off, and how it keeps its meeting with that car.
//
// The reach is a fixed stretch of road, where the car is simply to be near (a tutorial stop's zone, a hazard that
// waits until the car is close), or it is timed: the hazard sets off when the car, its throttle held, would reach
// the crossing just as the hazard comes out into the middle of its lane (its delay, setting off, and the way to the
// lane at its own speed); the other hazards of its group follow it closely, in the order of their delays. The car's
// arrival is foreseen along its own acceleration curve, not at its present pace: a car pulling away from a passenger's
// stop shortly before a crossing is slow at that moment but soon fast. One that comes sooner than the hazard can make
// it at its own pace finds the hazard cutting its wait short and hurrying.
//
// On its way to the lane a timed hazard keeps the meeting: while the player holds on, it goes at the pace that brings
// it there as the car arrives, so a bend or a change of speed on the way does not let a car that keeps coming slip
// past. A player who lets go breaks the meeting for good: the hazard keeps the pace it has and is across before the
// braking car gets there. A car standing still, held by a passenger getting in or out, or that will stop for one
// before the crossing, is not coming yet.
//
// The reach is measured along the road rather than by a volume around the crossing: a winding road passes close to
// crossings it reaches only much later, and a volume the car is already inside — at the level's start, after a
// revive, or before the crossing's checkpoint has shown its hazards — reports no entry to start anything.
#include <optional>

namespace Tavrix {

class GameController;

struct StartReach {
    float road = 0.f;    // route units before the crossing, whatever the car's pace
    float toLane = 0.f;  // route units of its own route the hazard covers to the car's lane; 0: not timed
    // Seconds after the group's first hazard this one is due in the lane: the first meets the car, the others come
    // on one behind another rather than all onto the same spot at once.
    float follow = 0.f;
};

// How a waiting hazard sets off.
struct HazardStart {
    bool go = false;    // the riding car has come within reach: set off now
    float delay = 0.f;  // seconds to stand before moving
    float speed = 0.f;  // the pace to set off at
};

// How far a hazard meeting the player strays from its own pace, either way: a walker breaks into a run or dawdles,
// a driver puts his foot down or eases off.
inline constexpr float kMostHazardHurry = 2.f;
// A standing hazard takes about this long to come up to speed.
inline constexpr float kHazardSettingOffSeconds = 0.15f;

// Seconds a car going at `speed` takes to cover `distance` with the throttle held, closing each second the share
// `rate` of what it lacks of `maxSpeed` (the car's speed model).
float SecondsToCover(float distance, float speed, float maxSpeed, float rate);

// Whether and how a hazard waiting at the crossing at route distance `crossing` sets off for the car that rides now,
// with its own `speed` and `delay`. A car past the crossing sets nothing off.
HazardStart PlanStartForPlayer(const GameController& controller, float crossing, const StartReach& reach, float speed,
                               float delay);

// The pace that brings a timed hazard, `toLane` units of its route short of the middle of the car's lane, there
// `follow` seconds after the riding car reaches the crossing; none once the player has let go, stands, stops for a
// passenger first or is past the crossing: the meeting is off.
std::optional<float> PaceToMeetPlayer(const GameController& controller, float crossing, float toLane, float ownSpeed,
                                      float follow);

}  // namespace Tavrix
