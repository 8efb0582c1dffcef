// GameController: the remote configuration values and the parsing of the configuration strings.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "ads/AnalyticsEvents.h"
#include "car/CarController.h"
#include "game/GameController.h"
#include "persistence/RemoteConfigUtils.h"
#include "persistence/SaveKeys.h"
#include "platform/core/Log.h"
#include "platform/services/RemoteConfigService.h"
#include "platform/storage/SaveStore.h"
#include "ui/UIManager.h"

namespace Tavrix {
namespace {

using Platform::Log;
using Platform::RemoteConfigService;

void ReadText(const RemoteConfigService& service, const char* key, std::string& field) {
    field = service.GetValue(key).StringValue();
}

void ReadNumber(const RemoteConfigService& service, const char* key, float& field) {
    field = static_cast<float>(service.GetValue(key).DoubleValue());
}

void ReadInteger(const RemoteConfigService& service, const char* key, int& field) {
    std::int64_t value = service.GetValue(key).LongValue();
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    if (value < lo || value > hi) {
        Log::Error("remote value ", key, " = ", value, " does not fit an integer; using ", value < lo ? lo : hi);
        value = std::clamp(value, lo, hi);
    }
    field = static_cast<int>(value);
}

void ReadBoolean(const RemoteConfigService& service, const char* key, bool& field) {
    field = service.GetValue(key).BooleanValue();
}

// Entry i of a "_"-separated list replaces `current[i]` when it reads as a number; missing or bad entries keep
// the value already there. The result has the length `count`, starting from `current` (0 where it is shorter).
template <class T>
std::vector<T> ReadPerIndex(const std::vector<std::optional<T>>& entries, const std::vector<T>& current,
                            std::size_t count) {
    std::vector<T> result(count, T{});
    std::copy_n(current.begin(), std::min(count, current.size()), result.begin());
    for (std::size_t i = 0; i < std::min(count, entries.size()); ++i) {
        if (entries[i]) result[i] = *entries[i];
    }
    return result;
}

}  // namespace

Platform::TimedSequence GameController::CheckForConfig() {
    PlayerSkillVariables.UseDVR = true;
    // One frame, so the rest of the start-up (LoadProgress first of all) runs before the remote values land.
    co_await Platform::NextFrame();
    if (level == 1) AnalyticsEvents::Activation();
    LoadRemoteConfigs();
    GetDVRPlayerSkillVariables();
    ParseConfigStrings(true);
}

void GameController::LoadRemoteConfigs() {
    if (!PlayerSkillVariables.UseDVR) return;
    const RemoteConfigService& s = RemoteConfigService::Instance();
    // A key the configuration does not define reads "", 0 or false and replaces the value all the same.
    ReadText(s, "CAR_SPEED_MAX", carSpeedMax);
    ReadText(s, "CAR_SPEED_ACCELERATION", carSpeedAcceleration);
    ReadText(s, "CAR_SPEED_DECELERATION", carSpeedDeceleration);
    ReadText(s, "LEVELS_ORDER", levelsOrder);
    ReadNumber(s, "OBSTACLE_CAR_SPEED", obstacleCarSpeed);
    ReadNumber(s, "OBSTACLE_PEDESTRIAN_SPEED", obstaclePedestrianSpeed);
    ReadNumber(s, "CAMERA_DISTANCE_BASE", cameraDistanceBase);
    ReadNumber(s, "CAMERA_DISTANCE_FACTOR", cameraDistanceFactor);
    ReadInteger(s, "CASH_EARNED_BAD_RIDE", cashEarnedBadRide);
    ReadInteger(s, "CASH_EARNED_OK_RIDE", cashEarnedOkRide);
    ReadInteger(s, "REWARDED_VIDEO_LEVEL_END_CASH_MULTIPLIER_LOW_VALUE", rewardedVideoLevelEndCashMultiplierLowValue);
    ReadInteger(s, "REWARDED_VIDEO_LEVEL_END_CASH_MULTIPLIER_HIGH_VALUE", rewardedVideoLevelEndCashMultiplierHighValue);
    ReadInteger(s, "REWARDED_VIDEO_LEVEL_END_CASH_MULTIPLIER_HIGH_CHANCE",
                rewardedVideoLevelEndCashMultiplierHighChance);
    ReadBoolean(s, "ENABLE_PEDESTRIANS", enablePedestrians);
    ReadBoolean(s, "ENABLE_MORE_THAN_ONE_CAR", enableMoreThanOneCar);
    ReadInteger(s, "AD_FREQUENCY_LEVELS", adFrequencyLevels);
    ReadInteger(s, "AD_FREQUENCY_GAME_OVER", adFrequencyGO);
    ReadInteger(s, "AD_FIRST_LEVEL_APPEAR", adFirstLevelAppear);
    ReadText(s, "SHOP_SKIN_UNLOCK_COSTS", shopSkinUnlockCosts);
    ReadText(s, "SHOP_SKIN_COST_INCREASES", shopSkinCostIncreases);
    ReadText(s, "SHOP_SKIN_UNLOCK_DIRECT_COSTS", shopSkinUnlockDirectCosts);
    ReadText(s, "GIFT_REWARDS_STRING", giftRewardsString);
    ReadText(s, "DEAL_REWARDS_STRING", dealRewardsString);
    ReadInteger(s, "CAR_PANEL_LAYOUT", carPanelLayout);
    ReadInteger(s, "TUTORIAL_CAMERA_FOCUS", tutorialCameraFocus);
    ReadInteger(s, "REWARDED_MONEY", rewardedMoney);
    ReadInteger(s, "CAMERA_VARIANT", cameraVariant);
    ReadInteger(s, "CASH_EARNED_GOOD_RIDE", cashEarnedGoodRide);
    ReadInteger(s, "SHOP_PAINT_UNLOCK_DIRECT_COST", shopPaintUnlockDirectCost);
    ReadInteger(s, "BRAKING_MODE", brakingMode);
    ReadBoolean(s, "ENABLE_BLOWER", enableBlower);
    ReadNumber(s, "TOP_SPEED_MULTIPLIER", topSpeedMultiplier);
    ReadNumber(s, "ACCELERATION_MULTIPLIER", accelerationMultiplier);
    ReadNumber(s, "BRAKING_MULTIPLIER", brakingMultiplier);
    ReadNumber(s, "EXAGERATE_SPEED_BRAKING", exagerateSpeedBraking);
    ReadNumber(s, "CHALLENGE_DEFAULT_MULTIPLIER", challengeDefaultMultiplier);
    ReadNumber(s, "CHALLENGE_TIER_MULTIPLIER", challengeTierMultiplier);
    ReadInteger(s, "TESTDRIVE_TIMER_WAIT_TIME", testDriveTimerWaitTime);
    ReadInteger(s, "UNLOCKCAR_TIMER_WAIT_TIME", unlockCarTimerWaitTime);
    ReadNumber(s, "REWARD_LEVEL_PROGRESSION_MULTIPLIER", rewardLevelProgressionMultiplier);
    ReadNumber(s, "CLIENT_TIMER_FACTOR", clientTimerFactor);
    ReadNumber(s, "CLIENT_TIMER_LEVEL_FACTOR", clientTimerLevelFactor);
    ReadNumber(s, "REVIVE_DISTANCE_OFFSET", reviveDistanceOffset);
    ReadNumber(s, "CAR_DETECT_DISTANCE", carDetectDistance);
    ReadBoolean(s, "BLOWER_SLOW_MOTION", blowerSlowMo);
    ReadBoolean(s, "BUY_SPECIFIC_CAR", buySpecificCar);
    ReadBoolean(s, "OLD_GARAGE", oldGarage);
    ReadNumber(s, "SPEED_BASE_VALUE", speedBaseValue);
    ReadNumber(s, "SPEED_VALUE_PER_LEVEL", speedValuePerLevel);
    ReadNumber(s, "ACCELERATION_BASE_VALUE", accelerationBaseValue);
    ReadNumber(s, "ACCELERATION_VALUE_PER_LEVEL", accelerationValuePerLevel);
    ReadNumber(s, "BRAKE_BASE_VALUE", brakeBaseValue);
    ReadNumber(s, "BRAKE_VALUE_PER_LEVEL", brakeValuePerLevel);
    ReadInteger(s, "BASE_SPEED_PRICE", baseSpeedPrice);
    ReadInteger(s, "SPEED_PRICE_PER_LEVEL", speedPricePerLevel);
    ReadInteger(s, "BASE_BRAKE_PRICE", baseBrakePrice);
    ReadInteger(s, "BRAKE_PRICE_PER_LEVEL", brakePricePerLevel);
    ReadInteger(s, "BASE_ACCELERATION_PRICE", baseAccelerationPrice);
    ReadInteger(s, "ACCELERATION_PRICE_PER_LEVEL", accelerationPricePerLevel);
    Log::Info("remote configuration read");

    SaveProgress();
    Platform::SaveStore::Current().Save(SaveKeys::remoteConfigs, true, SaveKeys::remoteConfigsFile);
}

void GameController::GetDVRPlayerSkillVariables() {
    if (PlayerSkillVariables.UseDVR) PlayerSkillVariables.LoadDVRValues();
}

void GameController::ParseConfigStrings(bool remotePass) {
    using Utils = RemoteConfigUtils;

    // Gifts and deals: one per entry, in string order. A part that is missing or not a number keeps the value of
    // the entry that stood at that position before; an empty text leaves the list as it is.
    if (auto entries = Utils::Split(giftRewardsString, '_'); !entries.empty()) {
        std::vector<RewardSystem::Gift> parsed;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            RewardSystem::Gift gift = i < gifts.size() ? gifts[i] : RewardSystem::Gift{};
            auto parts = Utils::Split(entries[i], '.');
            auto part = [&](std::size_t p) {
                return p < parts.size() ? Utils::ReadInt(parts[p], giftRewardsString) : std::nullopt;
            };
            if (parts.size() < 5) Log::Error("Error, parsing variable string : ", giftRewardsString);
            if (auto v = part(0)) gift.level = *v;
            if (auto v = part(1)) gift.reward.getMoney = *v == 1;
            if (auto v = part(2)) gift.reward.rewardMoney = *v;
            if (auto v = part(3)) gift.reward.getCar = *v == 1;
            if (auto v = part(4)) gift.reward.rewardCarIndex = *v;
            parsed.push_back(gift);
        }
        gifts = std::move(parsed);
    }
    if (auto entries = Utils::Split(dealRewardsString, '_'); !entries.empty()) {
        std::vector<RewardSystem::Deal> parsed;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            RewardSystem::Deal deal = i < deals.size() ? deals[i] : RewardSystem::Deal{};
            auto parts = Utils::Split(entries[i], '.');
            auto part = [&](std::size_t p) {
                return p < parts.size() ? Utils::ReadInt(parts[p], dealRewardsString) : std::nullopt;
            };
            if (parts.size() < 3) Log::Error("Error, parsing variable string : ", dealRewardsString);
            if (auto v = part(0)) deal.level = *v;
            if (auto v = part(1)) deal.carIndex = *v;
            if (auto v = part(2)) deal.discount = static_cast<float>(*v);
            parsed.push_back(deal);
        }
        deals = std::move(parsed);
    }

    // The ad-unlock strings only come with remote values, and replace what LoadProgress has just loaded.
    if (remotePass) {
        auto unlockable = Utils::Split(adUnlockableCarsString, '_');
        if (unlockable.size() > adUnlockableCars.size()) {
            Log::Error("adUnlockableCarsString has ", unlockable.size(), " entries for ", adUnlockableCars.size(),
                       " cars; the extra entries are ignored");
        }
        for (std::size_t i = 0; i < std::min(unlockable.size(), adUnlockableCars.size()); ++i) {
            adUnlockableCars[i] = unlockable[i] != "0";
        }
        auto remaining = Utils::TryParseInts(adUnlockableCarsIndexString, '_');
        if (remaining.size() > adUnlockableCarsRemainingAds.size()) {
            Log::Error("adUnlockableCarsIndexString has ", remaining.size(), " entries for ",
                       adUnlockableCarsRemainingAds.size(), " cars; the extra entries are ignored");
        }
        adUnlockableCarsRemainingAds =
            ReadPerIndex(remaining, adUnlockableCarsRemainingAds, adUnlockableCarsRemainingAds.size());
    }

    // Car stats go into the car templates, where every later copy sees them. Cars beyond the end of a list keep
    // the stats they were built with.
    auto topSpeeds = Utils::TryParseFloats(carSpeedMax, '_');
    auto accelerations = Utils::TryParseFloats(carSpeedAcceleration, '_');
    auto brakings = Utils::TryParseFloats(carSpeedDeceleration, '_');
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (!cars[i].carTemplate) continue;
        std::optional<float> topSpeed, acceleration, braking;
        if (i < topSpeeds.size() && topSpeeds[i]) topSpeed = *topSpeeds[i] * (remotePass ? 1.f : topSpeedMultiplier);
        if (i < accelerations.size() && accelerations[i]) {
            acceleration = *accelerations[i] * (remotePass ? 1.f : accelerationMultiplier);
        }
        if (i < brakings.size() && brakings[i]) braking = *brakings[i];
        // A car nobody has driven yet is not built for this: it gets the stats when it is.
        cars[i].carTemplate->Modify([topSpeed, acceleration, braking](Platform::SceneObject& root) {
            CarController* stats = root.GetComponent<CarController>();
            if (!stats) return;
            if (topSpeed) stats->maxSpeed = *topSpeed;
            if (acceleration) stats->acceleration = *acceleration;
            if (braking) stats->braking = *braking;
        });
    }

    // Level order: position i plays the editor's level (entry i). Entries past the list, or naming no level, are
    // left out, and that position keeps its level.
    if (auto order = Utils::TryParseInts(levelsOrder, '_'); !order.empty()) {
        const std::vector<Level> original = levels;
        const int count = static_cast<int>(original.size());
        for (std::size_t i = 0; i < std::min(order.size(), original.size()); ++i) {
            if (!order[i]) continue;
            if (*order[i] < 1 || *order[i] > count) {
                Log::Error("levelsOrder entry ", i, " names level ", *order[i], ", not one of 1 … ", count,
                           "; ignored");
                continue;
            }
            levels[i] = original[static_cast<std::size_t>(*order[i] - 1)];
        }
    }

    if (UIManager* ui = uIManager.Get()) {
        const std::size_t panels = ui->carPanels.size();
        randomCarPrices = ReadPerIndex(Utils::TryParseInts(shopSkinUnlockCosts, '_'), randomCarPrices, panels);
        randomCarPriceIncreases =
            ReadPerIndex(Utils::TryParseInts(shopSkinCostIncreases, '_'), randomCarPriceIncreases, panels);
        carPrices = ReadPerIndex(Utils::TryParseInts(shopSkinUnlockDirectCosts, '_'), carPrices, panels);
        ui->carPanelLayout = carPanelLayout;
    }
    colorPrice = shopPaintUnlockDirectCost;
    interstitialShowIndex = adFrequencyLevels;
    interstitialGameOverShowIndex = adFrequencyGO;
    interstitialStartLevel = adFirstLevelAppear;
}

}  // namespace Tavrix
