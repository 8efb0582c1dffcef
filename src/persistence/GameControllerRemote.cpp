// GameController: the remote configuration values and the parsing of the configuration strings.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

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

// A key the fetched document does not hold keeps the built-in value; one it holds replaces it. An empty value
// reads as "", 0 or false; a value that does not read as its key's type is logged and keeps the built-in value.

std::string_view Trimmed(std::string_view s) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The value's text as a finite number (empty text is 0), or nothing.
std::optional<double> NumberIn(const std::string& text) {
    const std::string t(Trimmed(text));
    if (t.empty()) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

template <class T>
void KeepBuiltIn(const char* key, const std::string& text, const char* expected, const T& builtIn) {
    Log::Error("remote value ", key, " = \"", text, "\" is not ", expected, "; keeping ", builtIn);
}

void ReadText(const RemoteConfigService& service, const char* key, std::string& field) {
    const Platform::ConfigValue value = service.GetValue(key);
    if (value.IsDefined()) field = value.StringValue();
}

void ReadNumber(const RemoteConfigService& service, const char* key, float& field) {
    const Platform::ConfigValue value = service.GetValue(key);
    if (!value.IsDefined()) return;
    const std::optional<double> number = NumberIn(value.StringValue());
    constexpr double most = std::numeric_limits<float>::max();
    if (!number || std::abs(*number) > most) {
        KeepBuiltIn(key, value.StringValue(), "a number", field);
        return;
    }
    field = static_cast<float>(*number);
}

void ReadInteger(const RemoteConfigService& service, const char* key, int& field) {
    const Platform::ConfigValue value = service.GetValue(key);
    if (!value.IsDefined()) return;
    const std::optional<double> number = NumberIn(value.StringValue());
    if (!number) {
        KeepBuiltIn(key, value.StringValue(), "a number", field);
        return;
    }
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    if (*number < lo || *number > hi) {
        Log::Error("remote value ", key, " = ", value.StringValue(), " does not fit an integer; using ",
                   static_cast<long long>(*number < lo ? lo : hi));
    }
    field = static_cast<int>(std::clamp(std::trunc(*number), lo, hi));  // a fraction is dropped
}

void ReadBoolean(const RemoteConfigService& service, const char* key, bool& field) {
    const Platform::ConfigValue value = service.GetValue(key);
    if (!value.IsDefined()) return;
    std::string word(Trimmed(value.StringValue()));
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    constexpr std::string_view yes[] = {"true", "t", "yes", "y", "on"};
    constexpr std::string_view no[] = {"", "false", "f", "no", "n", "off"};
    if (std::find(std::begin(yes), std::end(yes), word) != std::end(yes)) {
        field = true;
    } else if (std::find(std::begin(no), std::end(no), word) != std::end(no)) {
        field = false;
    } else if (const std::optional<double> number = NumberIn(word)) {
        field = *number != 0.0;
    } else {
        KeepBuiltIn(key, value.StringValue(), "true or false", field ? "true" : "false");
    }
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
    // The first level was built before the remote values came. When their level order puts another level at this
    // position, build that one: the checkpoints read from now on are its own, and they must match the road the car
    // drives on.
    const bool inRange = level >= 1 && level <= static_cast<int>(levels.size());
    if (inRange && currentLevel && levels[static_cast<std::size_t>(level - 1)].levelTemplate != currentLevelTemplate) {
        Platform::Log::Info("the remote level order puts another level first; building it");
        rebuildingSameStart = true;
        StartSequence(RestartSequence(false));
    }
}

void GameController::LoadRemoteConfigs() {
    if (!PlayerSkillVariables.UseDVR) return;
    const RemoteConfigService& s = RemoteConfigService::Instance();
    ReadText(s, "CAR_SPEED_MAX", carSpeedMax);
    ReadText(s, "CAR_SPEED_ACCELERATION", carSpeedAcceleration);
    ReadText(s, "CAR_SPEED_DECELERATION", carSpeedDeceleration);
    // The saved level is a position in the level order: later launches must keep the order it was played in, or a
    // player's next level would be another level than the one this order puts there (and one played again).
    if (s.GetValue("LEVELS_ORDER").IsDefined()) {
        ReadText(s, "LEVELS_ORDER", levelsOrder);
        Platform::SaveStore::Current().Save(SaveKeys::remoteLevelsOrder, levelsOrder, SaveKeys::remoteConfigsFile);
    }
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
            if (auto v = part(1)) {
                deal.carIndex = *v;
                deal.category = *v;
                deal.carPicked = false;
            }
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
    // left out, and that position keeps its level. A launch after the one that read the remote values keeps the
    // remote order.
    const Platform::SaveStore& store = Platform::SaveStore::Current();
    if (!remotePass && store.Exists(SaveKeys::remoteLevelsOrder, SaveKeys::remoteConfigsFile)) {
        levelsOrder = store.Load(SaveKeys::remoteLevelsOrder, "", SaveKeys::remoteConfigsFile);
    }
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
