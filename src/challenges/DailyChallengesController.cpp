#include "challenges/DailyChallengesController.h"

#include <utility>

#include "platform/core/Log.h"

namespace Tavrix {
namespace {

// Until the challenges are built the game plays on without them; each operation says so the first time it is asked.
void SayNotBuiltOnce(bool& said, const char* operation) {
    if (std::exchange(said, true)) return;
    Platform::Log::Info("daily challenges: ", operation, " is not built yet");
}

}  // namespace

void DailyChallengesController::IncrementProgress(int, ChallengeTypes) {
    static bool said = false;
    SayNotBuiltOnce(said, "IncrementProgress");
}

void DailyChallengesController::CheckProgress() {
    static bool said = false;
    SayNotBuiltOnce(said, "CheckProgress");
}

void DailyChallengesController::ResetDay() {
    static bool said = false;
    SayNotBuiltOnce(said, "ResetDay");
}

bool DailyChallengesController::CheckPrizeAvailable() {
    static bool said = false;
    SayNotBuiltOnce(said, "CheckPrizeAvailable");
    return false;
}

}  // namespace Tavrix
