/*
 * Rewrites the game controller's hazard values for one skill interval. Each change finds the
 * controller, asks PlayerSkillVariables::Entry for the interval's value and leaves the current
 * setting alone when there is none. Speeds are scaled from defaults kept in this component, while
 * detection distance and jump chance are replaced outright, so repeating a call with the same
 * interval and constants gives the same result.
 */
#include "difficulty/GameplayChanges.h"

#include "game/GameController.h"
#include "platform/core/Log.h"

namespace Tavrix::Difficulty {
namespace {

// The start-delay multiplier that goes with a speed: a hazard that does not move (speed 0, as a remote value left
// out reads) keeps its delay instead of dividing by zero.
float DelayMultiplier(float defaultSpeed, float speed) { return speed > 0.f ? defaultSpeed / speed : 1.f; }

}  // namespace

GameController* GameplayChanges::Controller() {
    // An empty reference is looked up again on the next call, so changes asked for before the
    // controller exists do nothing and later ones still find it.
    if (!gameController) {
        if (GameController* instance = GameController::Instance()) gameController = instance;
    }
    return gameController.Get();
}

void GameplayChanges::ChangeObstaclesSpeed(int interval) {
    GameController* controller = Controller();
    if (!controller) return;
    // Must run before the writes below. Scaling the live speed instead would compound: 10 at a
    // multiplier of 1.2 gives 12, then 14.4 on the next call.
    if (!defaultsCaptured) {
        defaultsCaptured = true;
        defaultObstacleCarSpeed = controller->obstacleCarSpeed;
        defaultObstaclePedestrianSpeed = controller->obstaclePedestrianSpeed;
    }
    const PlayerSkillVariables& constants = controller->PlayerSkillVariables;
    if (auto k = PlayerSkillVariables::Entry(constants.CARS_SPEED_MULTIPLIER, interval, "CARS_SPEED_MULTIPLIER")) {
        controller->obstacleCarSpeed = defaultObstacleCarSpeed * *k;
        // Reads the speed written just above, so the order matters: default 10 and multiplier 1.25
        // give speed 12.5 and delay multiplier 0.8.
        controller->obstacleCarDelayMultiplier = DelayMultiplier(defaultObstacleCarSpeed, controller->obstacleCarSpeed);
    }
    // Looked up separately from the cars, so a short list for one kind of hazard does not stop the
    // other from changing.
    if (auto k = PlayerSkillVariables::Entry(constants.PEDESTRIANS_SPEED_MULTIPLIER, interval,
                                             "PEDESTRIANS_SPEED_MULTIPLIER")) {
        controller->obstaclePedestrianSpeed = defaultObstaclePedestrianSpeed * *k;
        controller->obstaclePedestrianDelayMultiplier =
            DelayMultiplier(defaultObstaclePedestrianSpeed, controller->obstaclePedestrianSpeed);
    }
}

void GameplayChanges::ChangeObstacleCarDetectionDistance(int interval) {
    GameController* controller = Controller();
    if (!controller) return;
    const auto& list = controller->PlayerSkillVariables.CARS_DETECT_DISTANCE;
    if (auto distance = PlayerSkillVariables::Entry(list, interval, "CARS_DETECT_DISTANCE")) {
        controller->carDetectDistance = *distance;
        Platform::Log::Info("CAR DETECTION DISTANCE HAS CHANGED. NEW VALUE IS ", *distance);
    }
}

void GameplayChanges::ChangePedestrianJumpChance(int interval) {
    GameController* controller = Controller();
    if (!controller) return;
    const auto& list = controller->PlayerSkillVariables.PEDESTRIAN_JUMP_CHANCE;
    if (auto chance = PlayerSkillVariables::Entry(list, interval, "PEDESTRIAN_JUMP_CHANCE")) {
        controller->pedestrianJumpChance = *chance;
    }
}

}  // namespace Tavrix::Difficulty
