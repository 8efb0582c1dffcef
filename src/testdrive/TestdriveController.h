#pragma once
// Test drives of locked cars, on the game controller's object. Declared here with what the game flow calls and
// reads; the offers, batches and timers come with the test-drive work.
#include <vector>

#include "platform/core/Component.h"

namespace Tavrix {

class TestdriveController : public Platform::ComponentOf<TestdriveController> {
public:
    std::vector<bool> currentBatchCarsUsed;      // per car of the current batch: already driven once
    std::vector<bool> currentBatchCarsDisabled;  // per car of the current batch: no longer offered
    int selectedCarIndex = 0;                    // position in the current batch of the car being tried
    int triesCount = 0;

    // A new day of the month: the cooldowns start again from the shortest.
    void ResetDay();
    // Closes the offer while a test drive runs.
    void DisableTestDrive();
    // Refreshes the test-drive garage after a car was used up.
    void UpdateGarage();
    // After the offer's cash video paid out: closes the not-enough-cash panel and shows the new wallet.
    void RewardedCoins();
    // After the offer's sale video: pays the discounted price and buys the tried car.
    void BuyCarOffer();
};

}  // namespace Tavrix
