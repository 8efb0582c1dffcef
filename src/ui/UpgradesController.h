#pragma once
// Speed, brake and acceleration upgrades, on the game controller's object: the price of each track's next level
// and the purchase of a level. Every track goes from level 1 to kMaxUpgradeLevel, shared by all cars.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tavrix {

class GameController;

class UpgradesController : public Platform::ComponentOf<UpgradesController> {
public:
    static constexpr int kMaxUpgradeLevel = 30;

    Platform::Ref<GameController> gameController;

    // Price of the track's next level: its base price plus its price per level for every level above the first.
    int CalculateSpeedUpgradePrice() const;
    int CalculateBrakeUpgradePrice() const;
    int CalculateAccelerationUpgradePrice() const;

    // A press of the track's upgrade button: pays for the next level, or asks for its video when the wallet is
    // short. A bought level reaches the car at its next set-up.
    void UpgradeSpeedButton();
    void UpgradeBrakeButton();
    void UpgradeAccelerationButton();

    // Raise the track by one level (never past the top), refresh its card and save.
    void UpgradeSpeed();
    void UpgradeBrake();
    void UpgradeAcceleration();

    void RemapRefs(const Platform::CloneMap& map) override;

private:
    GameController* Controller();
};

}  // namespace Tavrix
