#pragma once
// When a crossing hazard that waits for the player's car sets off: once the car, riding, is within the hazard's
// reach of the crossing along the road (the level builder sizes the reach so the hazard is in the car's lane when a
// car riding at the usual pace gets there).
//
// The reach is measured along the road rather than by a volume around the crossing: a winding road passes close to
// crossings it reaches only much later, and a volume the car is already inside — at the level's start, after a
// revive, or before the crossing's checkpoint has shown its hazards — reports no entry to start anything.
namespace Tavrix {

class GameController;

// The car that rides now is between `reach` route units before the crossing at route distance `crossing` and the
// crossing itself.
bool PlayerWithinStartReach(const GameController& controller, float crossing, float reach);

}  // namespace Tavrix
