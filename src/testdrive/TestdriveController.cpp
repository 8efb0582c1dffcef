#include "testdrive/TestdriveController.h"

#include <utility>

#include "platform/core/Log.h"

namespace Tavrix {
namespace {

// Until the test-drive garage and offer are built, what the game flow asks of them has nowhere to go; each
// operation says so the first time.
void SayNotBuiltOnce(bool& said, const char* operation) {
    if (std::exchange(said, true)) return;
    Platform::Log::Info("test drive: ", operation, " is not built yet");
}

}  // namespace

void TestdriveController::ResetDay() { triesCount = 0; }

void TestdriveController::DisableTestDrive() {
    static bool said = false;
    SayNotBuiltOnce(said, "DisableTestDrive");
}

void TestdriveController::UpdateGarage() {
    static bool said = false;
    SayNotBuiltOnce(said, "UpdateGarage");
}

void TestdriveController::RewardedCoins() {
    static bool said = false;
    SayNotBuiltOnce(said, "RewardedCoins");
}

void TestdriveController::BuyCarOffer() {
    static bool said = false;
    SayNotBuiltOnce(said, "BuyCarOffer");
}

}  // namespace Tavrix
