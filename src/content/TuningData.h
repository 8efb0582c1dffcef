#pragma once
// The tuning values a designer sets for the game controller (assets/tuning.json): the settings that have no
// built-in default, plus the colours of the interface and the road. Every setting must be present; a name the game
// does not know is reported too, so a misspelt setting cannot silently keep its old value.
#include <string>
#include <vector>

#include "content/JsonReader.h"
#include "platform/core/Math.h"

namespace Tavrix::Content {

struct DecalColorPair {
    Platform::Color activeColor;
    Platform::Color inactiveColor;
};

// One day of the daily-reward calendar: cash, a car, or both.
struct DailyRewardData {
    std::string unit;
    bool getMoney = false;
    int rewardMoney = 0;
    bool getCar = false;
    int rewardCarIndex = 0;
};

struct TuningData {
    // Driving and camera.
    int brakingMode = 0;
    int cameraVariant = 0;
    float cameraDistanceBase = 10.f;
    float cameraDistanceFactor = 30.f;
    // Upgrade curves and prices.
    float speedBaseValue = 32.f, speedValuePerLevel = 0.6f;
    float accelerationBaseValue = 1.2f, accelerationValuePerLevel = 0.04f;
    float brakeBaseValue = 4.f, brakeValuePerLevel = 0.08f;
    int baseSpeedPrice = 300, speedPricePerLevel = 150;
    int baseBrakePrice = 250, brakePricePerLevel = 125;
    int baseAccelerationPrice = 300, accelerationPricePerLevel = 150;
    // Fares and level end.
    int cashEarnedBadRide = 400, cashEarnedOkRide = 800, cashEarnedGoodRide = 1200;
    // The ride timer: a ride may take its length ÷ (clientTimerFactor + clientTimerLevelFactor × the level's tens)
    // seconds, and half of that earns three stars.
    float clientTimerFactor = 5.6f, clientTimerLevelFactor = 0.6f;
    int rewardedVideoLevelEndCashMultiplierLowValue = 2;
    int rewardedVideoLevelEndCashMultiplierHighValue = 3;
    int rewardedVideoLevelEndCashMultiplierHighChance = 20;
    int crashesSkipLevel = 3;
    // Hazards.
    float carDetectDistance = 18.f;
    float obstacleCarSpeed = 11.f;
    float obstaclePedestrianSpeed = 2.2f;
    float pedestrianJumpChance = 60.f;
    bool enablePedestrians = true;
    bool enableMoreThanOneCar = true;
    bool autoStartAI = false;
    // Ads, shop and offers.
    int adFrequencyLevels = 2;
    int adFirstLevelAppear = 3;
    std::string levelsOrder;
    std::string testDriveString;
    std::string giftRewardsString;
    std::string dealRewardsString;
    std::string shopSkinUnlockCosts;
    std::string shopSkinCostIncreases;
    std::string shopSkinUnlockDirectCosts;
    int shopPaintUnlockDirectCost = 500;
    int carPanelLayout = 1;
    bool buySpecificCar = true;
    // Presentation.
    bool showLevelName = true;
    bool showLevelButtons = false;
    Platform::Color lineColorEmpty, lineColorClient;
    Platform::Color starActiveColor, starInactiveColor;
    std::vector<Platform::Color> progressColors;  // inactive, in progress, done
    DecalColorPair carsDecalColors, pedestriansDecalColors;
    Platform::Color goodRideColor, okRideColor, badRideColor;
    Platform::Color levelFinnishedColor, levelCurrentColor, levelUpcomingColor;
    Platform::Color color3x, color2x;
    Platform::Color categoryButtonsColorOn, categoryButtonsColorOff;
    Platform::Color unlockBuyColor, unlockAdColor;
    std::vector<Platform::Color> performanceSliderColors;  // five, low to high
    // The daily-reward calendar, day 1 first.
    std::vector<DailyRewardData> dailyRewards;
};

TuningData ReadTuning(const JsonValue& root);

// The names of every setting, in file order (for tests and for the remote-configuration example).
std::vector<std::string> TuningSettingNames();

}  // namespace Tavrix::Content
