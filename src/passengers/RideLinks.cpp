/*
 * Forwards ride events to the game controller, reaching the difficulty manager through it on each
 * call; the star count is passed as given, wrapped in a report object.
 */
#include "passengers/RideLinks.h"

#include "difficulty/DifficultyManager.h"
#include "game/GameController.h"

namespace Tavrix::RideLinks {

void LevelComplete(GameController& controller) { controller.LevelComplete(); }

void StartSpeedTracking(GameController& controller) { controller.DifficultyManager().SpeedTracker.StartTracking(); }

void ReportRideCompletion(GameController& controller, int stars) {
    controller.DifficultyManager().playerSkillHandler.HandleSkillReport(Difficulty::PlayerRideCompletionReport(stars));
}

}  // namespace Tavrix::RideLinks
