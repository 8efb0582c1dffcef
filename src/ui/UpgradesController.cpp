/*
 * Sells upgrade levels for cash or hands the request over to a rewarded video, with one code path
 * for all three tracks. A Track names the controller fields and methods that differ, and Press,
 * Raise and PriceOf work through it. Press checks the level and the wallet, takes the coins and
 * then calls the public upgrade method, which ends in Raise. Levels, prices and coins live in
 * GameController, so this class holds no progress of its own.
 */
#include "ui/UpgradesController.h"

#include <algorithm>

#include "game/GameController.h"
#include "platform/core/ObjectTemplate.h"
#include "ui/UIManager.h"

namespace Tavrix {
namespace {

// The level is the one already reached: at level 1 the next costs just the base, and with base 500
// and 200 per level, level 3 gives 500 + 200 * 2 = 900.
int Price(int base, int perLevel, int level) { return base + perLevel * (level - 1); }

// The three tracks differ only in their fields and in what they call.
struct Track {
    // Pointers to members, not values: each use reads the controller's current field, so the
    // constant tracks below never go stale.
    int GameController::*level;
    int GameController::*basePrice;
    int GameController::*pricePerLevel;
    void (GameController::*showRewarded)();
    void (UIManager::*refresh)();
};
constexpr Track kSpeed{&GameController::speedUpgradeLevel, &GameController::baseSpeedPrice,
                       &GameController::speedPricePerLevel, &GameController::ShowRewardedSpeedUpgrade,
                       &UIManager::UpdateSpeedUpgradeButton};
constexpr Track kBrake{&GameController::brakeUpgradeLevel, &GameController::baseBrakePrice,
                       &GameController::brakePricePerLevel, &GameController::ShowRewardedBrakeUpgrade,
                       &UIManager::UpdateBrakeUpgradeButton};
constexpr Track kAcceleration{&GameController::accelerationUpgradeLevel, &GameController::baseAccelerationPrice,
                              &GameController::accelerationPricePerLevel,
                              &GameController::ShowRewardedAccelerationUpgrade,
                              &UIManager::UpdateAccelerationUpgradeButton};

int PriceOf(const GameController* controller, const Track& track) {
    if (!controller) return 0;
    return Price(controller->*track.basePrice, controller->*track.pricePerLevel, controller->*track.level);
}

// Takes no payment, so it can serve a level that was not bought with cash; charging is left to
// Press.
void Raise(GameController* controller, const Track& track) {
    if (!controller) return;
    int& level = controller->*track.level;
    // At level 30 the result stays 30, though the card is still refreshed and the progress saved.
    level = std::clamp(level + 1, 0, UpgradesController::kMaxUpgradeLevel);
    // The level is written first because the refresh reads it back from the controller.
    if (UIManager* ui = controller->uIManager.Get()) (ui->*track.refresh)();
    controller->SaveProgress();
}

void Press(GameController* controller, const Track& track, void (UpgradesController::*raise)(),
           UpgradesController& upgrades) {
    if (!controller) return;
    // The top level sells nothing, neither for cash nor for a video.
    if (controller->*track.level >= UpgradesController::kMaxUpgradeLevel) return;
    const int price = PriceOf(controller, track);
    // Too few coins: only the video is requested, and neither the wallet nor the level changes
    // here.
    if (controller->coins < price) {
        (controller->*track.showRewarded)();
        return;
    }
    // Coins go before the level rises, because Raise redraws the card and saves. With 1000 coins
    // and a price of 900, the card then compares the remaining 100 with the next price, and the
    // save holds both changes.
    controller->coins -= price;
    (upgrades.*raise)();
    // Raise refreshes only the track's card, so the wallet display needs its own update.
    if (UIManager* ui = controller->uIManager.Get()) ui->UpdateMoneyTexts();
}

}  // namespace

// Looks the controller up on first use and keeps it. If none is found, the reference stays empty,
// Press and Raise do nothing, and the next call looks again.
GameController* UpgradesController::Controller() {
    if (!gameController) gameController = GameController::Instance();
    return gameController.Get();
}

// The price methods are const and read the reference as it stands, without the lookup in
// Controller(); an empty reference gives 0.
int UpgradesController::CalculateSpeedUpgradePrice() const { return PriceOf(gameController.Get(), kSpeed); }
int UpgradesController::CalculateBrakeUpgradePrice() const { return PriceOf(gameController.Get(), kBrake); }
int UpgradesController::CalculateAccelerationUpgradePrice() const {
    return PriceOf(gameController.Get(), kAcceleration);
}

void UpgradesController::UpgradeSpeedButton() { Press(Controller(), kSpeed, &UpgradesController::UpgradeSpeed, *this); }
void UpgradesController::UpgradeBrakeButton() { Press(Controller(), kBrake, &UpgradesController::UpgradeBrake, *this); }
void UpgradesController::UpgradeAccelerationButton() {
    Press(Controller(), kAcceleration, &UpgradesController::UpgradeAcceleration, *this);
}

void UpgradesController::UpgradeSpeed() { Raise(Controller(), kSpeed); }
void UpgradesController::UpgradeBrake() { Raise(Controller(), kBrake); }
void UpgradesController::UpgradeAcceleration() { Raise(Controller(), kAcceleration); }

void UpgradesController::RemapRefs(const Platform::CloneMap& map) { map.Remap(gameController); }

}  // namespace Tavrix
