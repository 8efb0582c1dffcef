#include "difficulty/PlayerSpeedTracker.h"

#include "car/CarController.h"
#include "difficulty/DifficultyManager.h"
#include "difficulty/SkillReports.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/route/RouteMover.h"

namespace Tavrix::Difficulty {
namespace {

constexpr float kCountedIdleMinimum = 1e-4f;  // seconds: far below one frame

// The player is driving: the current car rides, has not crashed and is not held by the game.
bool PlayerDrives(const GameController& controller) {
    const Platform::SceneObject* carObject = controller.currentCar.Get();
    const CarController* car = carObject ? carObject->GetComponent<CarController>() : nullptr;
    return car && car->active && !car->crashed && !car->autoStop && !controller.gameOver && !controller.levelFinished;
}

}  // namespace

void PlayerSpeedTracker::Update() {
    if (!IsActive) return;
    GameController* controller = GameController::Instance();
    if (!controller) return;
    Platform::RouteMover* mover = controller->PlayerTrs.Get();
    if (!mover || !PlayerDrives(*controller)) return;
    if (mover->speed > minimumMotionSpeed) {
        HandleMovingState();
    } else {
        HandleIdleState();
    }
}

void PlayerSpeedTracker::SetMovingState() {
    if (state == PlayerSpeedTrackerState::Moving) return;
    state = PlayerSpeedTrackerState::Moving;
    const float spell = CurrentIdleTime;
    // Frame times summed in floating point overshoot a spell of exactly the dead zone by a hair; that hair must not
    // turn a level without idle time into one with idle time (and cost its bonus).
    const float counted = spell - stationaryDeadzone;
    if (counted > kCountedIdleMinimum) LevelTotalIdleTime += counted;
    Platform::Log::Info("[PlayerSpeedTracker] Stopped being idle. Current idle time this level is: ",
                        LevelTotalIdleTime, " This idle instance was: ", spell);
    CurrentIdleTime = 0.f;
}

void PlayerSpeedTracker::SetIdleState() {
    if (state != PlayerSpeedTrackerState::Idle) state = PlayerSpeedTrackerState::Idle;
}

void PlayerSpeedTracker::HandleIdleState() {
    SetIdleState();
    CurrentIdleTime += Platform::Time::deltaTime();
}

void PlayerSpeedTracker::HandleMovingState() { SetMovingState(); }

void PlayerSpeedTracker::HandleReport() {
    LastReportedIdleTime = LevelTotalIdleTime;
    if (GameController* controller = GameController::Instance()) {
        controller->DifficultyManager().playerSkillHandler.HandleSkillReport(PlayerIdleTimeReport(LevelTotalIdleTime));
    }
    Reset();
}

void PlayerSpeedTracker::Reset() {
    CurrentIdleTime = 0.f;
    LevelTotalIdleTime = 0.f;
    state = PlayerSpeedTrackerState::OutOfGame;
    IsActive = false;
}

}  // namespace Tavrix::Difficulty
