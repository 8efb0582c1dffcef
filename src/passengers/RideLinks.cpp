#include "passengers/RideLinks.h"

#include "difficulty/DifficultyManager.h"
#include "game/GameController.h"
#include "platform/core/Log.h"

namespace Tavrix::RideLinks {
namespace {

// The parts of the difficulty model the ride reports to join with the difficulty work; until a part is there, its
// call is logged once instead of made.
void ReportMissing(bool& reported, const char* what) {
    if (reported) return;
    reported = true;
    Platform::Log::Error("the ride cannot reach ", what, " yet");
}

template <class M>
void StartTrackingOf(M& manager) {
    if constexpr (requires { manager.SpeedTracker.StartTracking(); }) {
        manager.SpeedTracker.StartTracking();
    } else if constexpr (requires { manager.SpeedTracker->StartTracking(); }) {
        if (manager.SpeedTracker) manager.SpeedTracker->StartTracking();
    } else if constexpr (requires { manager.SpeedTracker().StartTracking(); }) {
        manager.SpeedTracker().StartTracking();
    } else {
        static bool reported = false;
        ReportMissing(reported, "the difficulty model's speed tracker");
    }
}

template <class M>
void ReportStarsOf(M& manager, int stars) {
    if constexpr (requires { manager.ReportRideCompletion(stars); }) {
        manager.ReportRideCompletion(stars);
    } else {
        static bool reported = false;
        ReportMissing(reported, "the difficulty model's ride report");
    }
}

}  // namespace

void LevelComplete(GameController& controller) { controller.LevelComplete(); }

void StartSpeedTracking(GameController& controller) { StartTrackingOf(controller.DifficultyManager()); }

void ReportRideCompletion(GameController& controller, int stars) {
    ReportStarsOf(controller.DifficultyManager(), stars);
}

}  // namespace Tavrix::RideLinks
