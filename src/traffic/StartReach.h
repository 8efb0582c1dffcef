#pragma once
// When a crossing hazard that waits for the player's car sets off: once the riding car is within the hazard's reach
// of the crossing along the road.
//
// The reach is a fixed stretch of road, where the car is simply to be near (a tutorial stop's zone, a hazard that
// waits until the car is close), or it is timed: as far as the car goes at its present pace while the hazard comes
// out into its lane (its delay, setting off, and the way to the lane at its own speed). A timed hazard is in the
// lane when the car gets there however fast the car comes; a car standing at a passenger's stop, or that will stand
// at one before the crossing, is not coming yet.
//
// The reach is measured along the road rather than by a volume around the crossing: a winding road passes close to
// crossings it reaches only much later, and a volume the car is already inside — at the level's start, after a
// revive, or before the crossing's checkpoint has shown its hazards — reports no entry to start anything.
namespace Tavrix {

class GameController;

struct StartReach {
    float road = 0.f;    // route units before the crossing, whatever the car's pace
    float toLane = 0.f;  // route units of its own route the hazard covers to the car's lane; 0: not timed
};

// The car that rides now has come within `reach` of the crossing at route distance `crossing`, and is not past it;
// `speed` and `delay` are the hazard's.
bool PlayerWithinStartReach(const GameController& controller, float crossing, const StartReach& reach, float speed,
                            float delay);

}  // namespace Tavrix
