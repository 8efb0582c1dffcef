#include "testdrive/TestdriveController.h"

#include <utility>

#include "platform/core/Log.h"

namespace Tavrix {
namespace {

// Until the test-drive offer is built its rewarded grants have nowhere to go; each says so the first time.
void SayNotBuiltOnce(bool& said, const char* operation) {
    if (std::exchange(said, true)) return;
    Platform::Log::Info("test drive: ", operation, " is not built yet");
}

}  // namespace

void TestdriveController::RewardedCoins() {
    static bool said = false;
    SayNotBuiltOnce(said, "RewardedCoins");
}

void TestdriveController::BuyCarOffer() {
    static bool said = false;
    SayNotBuiltOnce(said, "BuyCarOffer");
}

}  // namespace Tavrix
