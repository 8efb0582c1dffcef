#pragma once
// Calls from the ride into the game flow and the difficulty model: the level-complete sequence when the last client
// is dropped off, the idle tracker when the ride starts, and the skill report of a rated ride.
namespace Tavrix {

class GameController;

namespace RideLinks {

// The last drop-off of the level.
void LevelComplete(GameController& controller);
// The car started riding: the difficulty model's speed tracker starts counting idle time.
void StartSpeedTracking(GameController& controller);
// A ride was rated with `stars` (1 … 3).
void ReportRideCompletion(GameController& controller, int stars);

}  // namespace RideLinks
}  // namespace Tavrix
