// GameController: rewarded videos (the requests, the reward and closed callbacks and what each reward grants), the
// ad unlock of cars, and the interstitials with their pacing.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "ads/AnalyticsEvents.h"
#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "game/GameController.h"
#include "persistence/SaveKeys.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Time.h"
#include "platform/services/AdMediation.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/WidgetTweens.h"
#include "testdrive/TestdriveController.h"
#include "ui/UIManager.h"
#include "ui/UpgradesController.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

using Platform::AdMediation;

// The reward kinds whose reward callback sets a flag for the closed callback to grant, and the name each one is
// reported under. Placement names are compared exactly.
struct RewardKind {
    const char* placement;
    bool GameController::*flag;
    const char* name;
};
constexpr RewardKind kRewardKinds[] = {
    {"Revive", &GameController::revive, "ReviveReward"},
    {"Money", &GameController::money, "MoneyReward"},
    {"Blower", &GameController::blower, "Blower"},
    {"MoneyTryOffer", &GameController::moneyTryOffer, "MoneyTryOfferReward"},
    {"ResetChallenges", &GameController::resetChallenge, "ResetChallenges"},
    {"Paint", &GameController::paint, "PaintReward"},
    {"UnlockCar", &GameController::unlockCar, "UnlockCar"},
    {"DealCar", &GameController::dealCar, "DealCar"},
    {"SkipLevel", &GameController::skipLevel, "SkipLevel"},
    {"LevelComplete", &GameController::levelComplete, "MultiplyReward"},
    {"RandomCarRewarded", &GameController::randomCarRewarded, "RandomCarRewarded"},
    {"TryCar", &GameController::alternativeCarRewarded, "AlternativeCar"},
    {"WinCar", &GameController::winCar, "WinCar"},
    {"BuyTryOffer", &GameController::buyTryOffer, "BuyTryOffer"},
    // The upgrade videos keep the name of the last reward for analytics.
    {"SpeedUpgrade", &GameController::speedUpgrade, nullptr},
    {"BrakeUpgrade", &GameController::brakeUpgrade, nullptr},
    {"AccelerationUpgrade", &GameController::accelerationUpgrade, nullptr},
};

std::string TwoDigits(long long value) {
    char text[24];  // room for any long long, so no value is cut short
    std::snprintf(text, sizeof text, "%02lld", value);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Requests

void GameController::SubscribeAdCallbacks() {
    AdMediation& ads = AdMediation::Instance();
    if (adCallbacksOf == &ads) return;
    adCallbacksOf = &ads;
    // The handlers hold a weak reference: a controller that is gone hears nothing.
    ads.onRewardedVideoRewarded.Subscribe(
        [self = Platform::Ref<GameController>(this)](const std::string& placement) {
            if (GameController* controller = self.Get()) controller->RewardedVideoAdRewardedEvent(placement);
        },
        this);
    ads.onRewardedVideoClosed.Subscribe(
        [self = Platform::Ref<GameController>(this)] {
            if (GameController* controller = self.Get()) controller->RewardedVideoAdClosedEvent();
        },
        this);
}

void GameController::ShowRewardedVideo(const std::string& placement) {
    SubscribeAdCallbacks();
    AdMediation& ads = AdMediation::Instance();
    ads.ShowRewardedVideo(placement);
    const Platform::AdPanelModel& panel = ads.Panel();
    if (panel.visible && panel.kind == Platform::AdKind::RewardedVideo && panel.placement == placement) {
        rewardedVideoShowing = true;
    }
}

namespace {
// The design events are sent when the video is asked for, whether or not one plays; the revive's goes first.
void RequestRewarded(GameController& controller, const char* placement, const char* designName,
                     const char* namedEvent) {
    const bool isRevive = std::string(placement) == "Revive";
    if (isRevive) AnalyticsEvents::RewardedRequested(designName, namedEvent, true);
    controller.ShowRewardedVideo(placement);
    if (!isRevive) AnalyticsEvents::RewardedRequested(designName, namedEvent, false);
}
}  // namespace

void GameController::ShowReviveRewarded() { RequestRewarded(*this, "Revive", "Revive Reward", "revive_rewarded"); }
void GameController::ShowMoneyRewarded() { RequestRewarded(*this, "Money", "Money Reward", "money_shop_rewarded"); }
void GameController::ShowBlowerRewarded() { RequestRewarded(*this, "Blower", "Blower Reward", "blower_rewarded"); }
void GameController::ShowMoneyTryOfferRewarded() {
    RequestRewarded(*this, "MoneyTryOffer", "Money Try Offer Reward", "money_tryoffer_rewarded");
}
void GameController::ShowResetChallengesRewarded() {
    RequestRewarded(*this, "ResetChallenges", "ResetChallenges Reward", "reset_challenges_rewarded");
}
void GameController::ShowPaintRewarded() { RequestRewarded(*this, "Paint", "Paint Reward", "paint_rewarded"); }
void GameController::ShowUnlockRewarded() { RequestRewarded(*this, "UnlockCar", "Unlock Car", "unlock_car_rewarded"); }
void GameController::ShowDealRewarded() { RequestRewarded(*this, "DealCar", "Deal", "deal_rewarded"); }
void GameController::ShowLevelSkipRewarded() {
    RequestRewarded(*this, "SkipLevel", "Skip Level", "skip_level_rewarded");
}
void GameController::ShowMultiplyRewarded() {
    RequestRewarded(*this, "LevelComplete", "Multiply Reward", "level_complete_rewarded");
}
void GameController::ShowRandomCarRewardedRewarded() {
    RequestRewarded(*this, "RandomCarRewarded", "Random Car Reward", "random_car_rewarded");
}
void GameController::ShowAlternativeCarRewarded() {
    testDriveRequested = false;
    RequestRewarded(*this, "TryCar", "Alternative Car Reward", "alternative_car_rewarded");
}
void GameController::ShowRewardedBrakeUpgrade() {
    RequestRewarded(*this, "BrakeUpgrade", "Brake Upgrade Reward", "brake_upgrade_rewarded");
}
void GameController::ShowRewardedSpeedUpgrade() {
    RequestRewarded(*this, "SpeedUpgrade", "speed Upgrade Reward", "speed_upgrade_rewarded");
}
void GameController::ShowRewardedAccelerationUpgrade() {
    RequestRewarded(*this, "AccelerationUpgrade", "acceleration Upgrade Reward", "acceleration_upgrade_rewarded");
}

// ---------------------------------------------------------------------------------------------------------------
// Callbacks

void GameController::RewardedVideoAdRewardedEvent(const std::string& placement) {
    for (const RewardKind& kind : kRewardKinds) {
        if (placement == kind.placement) {
            this->*kind.flag = true;
            if (kind.name) rewardedName = kind.name;
            break;
        }
    }
    CheckRewardedAnalytics();
    // The service may report the reward after the video has already closed: grant it now, not at the close of
    // some later, unrelated video.
    if (!rewardedVideoShowing) GrantRewards();
}

void GameController::RewardedVideoAdClosedEvent() {
    rewardedVideoShowing = false;
    GrantRewards();
}

void GameController::GrantRewards() {
    UIManager* ui = uIManager.Get();
    // Each flag is cleared before its grant runs, so a grant that leads to another callback never grants twice.
    auto take = [](bool& flag) { return std::exchange(flag, false); };

    if (take(revive) && !rewardedReviveCoroutine) rewardedReviveCoroutine = StartSequence(RewardedRevive());
    if (take(unlockCar)) UnlockCarAd();
    if (take(dealCar)) {
        if (currentDealIndex >= 0 && currentDealIndex < static_cast<int>(deals.size()) &&
            deals[static_cast<std::size_t>(currentDealIndex)].carPicked) {
            const int car = deals[static_cast<std::size_t>(currentDealIndex)].carIndex;
            if (car >= 0 && car < static_cast<int>(carsLocked.size())) carsLocked[static_cast<std::size_t>(car)] = 0;
            if (ui) {
                SetShown(ui->carsCanvas.Get(), true);
                ui->SelectCar(car);
                ui->CheckCarsButtons(car);
                SetShown(ui->carsCanvas.Get(), false);
                SetShown(ui->startMenuCanvas.Get(), true);
            }
            SaveProgress();
            if (ui) {
                SetShown(ui->dealCanvas.Get(), false);
                ui->CloseDeal();
            }
        } else {
            Platform::Log::Error("a deal video was watched with no deal open (deal ", currentDealIndex, " of ",
                                 deals.size(), ")");
        }
    }
    if (take(money)) {
        coins += rewardedMoney;
        SaveProgress();
        if (ui) {
            ui->UpdateCarsPanel();
            ui->UpdateMoneyTexts();
            SetShown(ui->watchAnAdPanel.Get(), false);
        }
    }
    if (take(moneyTryOffer)) {
        coins += rewardedMoney;
        SaveProgress();
        if (TestdriveController* testdrive = GetComponent<TestdriveController>()) testdrive->RewardedCoins();
    }
    if (take(paint) && ui) ui->BuyColor(true);
    if (take(levelComplete)) {
        // Only the level end that offered it pays: a reward that comes once its screen is gone (the countdown ran
        // out, the player continued) must not pay again or skip the level after.
        if (LevelCompleteScreenOpen()) {
            // The level end has already paid the picked-up cash once: the multiplier pays the rest.
            coins += currentCoins * (LevelEndCashMultiplier() - 1);
            NextLevel();
        } else {
            Platform::Log::Info("a multiplier video ended after its level-complete screen closed: nothing granted");
        }
    }
    if (skipLevel && !gameOver) {
        // A skip is for the level that was lost; once that game over has been left, a late reward skips nothing.
        skipLevel = false;
        Platform::Log::Info("a skip video ended after its game-over screen closed: nothing granted");
    }
    if (skipLevel && !skipLevelCoroutine) skipLevelCoroutine = StartSequence(SkipLevelSequence());
    if (take(resetChallenge)) {
        if (DailyChallengesController* challenges = DailyChallenges()) challenges->ResetDay();
    }
    if (take(blower)) {
        if (CarController* car = currentCar ? currentCar->GetComponent<CarController>() : nullptr) {
            car->ActivateBlower();
        } else {
            Platform::Log::Error("a blower video was watched with no car to fit it to");
        }
        powerupEnterSequence.Kill();
        if (ui) {
            if (Platform::Transform* message = ui->powerUpMessagePanel.Get())
                message->SetLocalScale(Platform::Vec3{0.f});
            if (Platform::RectTransform* panel = ui->powerUpPanel.Get()) {
                panel->SetAnchoredPosition({0.f, panel->anchoredPosition().y});
            }
        }
    }
    if (take(buyTryOffer)) {
        if (TestdriveController* testdrive = GetComponent<TestdriveController>()) testdrive->BuyCarOffer();
    }
    if (take(randomCarRewarded) && ui) ui->BuyRandomCarRewarded();
    if (take(speedUpgrade)) ReceiveSpeedUpgrade();
    if (take(brakeUpgrade)) ReceiveBrakeUpgrade();
    if (take(accelerationUpgrade)) ReceiveAccelerationUpgrade();
    if (take(winCar)) {
        if (ui) ui->StartSequence(ui->WinCarRewardedCoroutine());
    }
    if (take(alternativeCarRewarded)) {
        // The test drive and the alternative-car button share the "TryCar" video: a test drive starts the drive.
        if (std::exchange(testDriveRequested, false)) {
            TryCar();
        } else {
            alternativeCar = true;
            Restart(false);
        }
    }
}

bool GameController::LevelCompleteScreenOpen() const {
    if (!levelFinished) return false;
    const UIManager* ui = uIManager.Get();
    const Platform::SceneObject* screen = ui ? ui->levelCompleteCanvas.Get() : nullptr;
    return screen && screen->activeInHierarchy();
}

Platform::TimedSequence GameController::SkipLevelSequence() {
    co_await Platform::EndOfFrame();
    if (skipLevel && gameOver) {
        skipLevel = false;
        NextLevel();
    }
    skipLevel = false;
    skipLevelCoroutine = {};
}

void GameController::CheckRewardedAnalytics() {
    if (!firstRewardedSessionWatched) {
        AnalyticsEvents::RewardedFirstWatched(rewardedName, Platform::Time::realtimeSinceStartup());
        firstRewardedSessionWatched = true;
    }
    if (!firstRewardedWatched) {
        AnalyticsEvents::RewardedFirstWatched(rewardedName, playTime);
        firstRewardedWatched = true;
        Platform::SaveStore::Current().Save(SaveKeys::firstRewardedWatched, true);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Upgrade videos

void GameController::ReceiveSpeedUpgrade() { RaiseByVideo(&UpgradesController::UpgradeSpeed); }
void GameController::ReceiveBrakeUpgrade() { RaiseByVideo(&UpgradesController::UpgradeBrake); }
void GameController::ReceiveAccelerationUpgrade() { RaiseByVideo(&UpgradesController::UpgradeAcceleration); }

void GameController::RaiseByVideo(void (UpgradesController::*raise)()) {
    if (!upgradeController) upgradeController = GetComponent<UpgradesController>();
    UpgradesController* upgrades = upgradeController.Get();
    if (!upgrades) {
        Platform::Log::Error("an upgrade video was watched, but the game has no upgrades to raise");
        return;
    }
    (upgrades->*raise)();
    // Unlike a bought level, a watched one reaches the car on the road at once.
    if (CarController* car = CurrentCarController()) car->UpdateStats();
}

// ---------------------------------------------------------------------------------------------------------------
// Ad unlock of cars

void GameController::UnlockCarAd() {
    const int car = currentRewardedAdCarIndex;
    if (car < 0 || car >= static_cast<int>(adUnlockableCarsRemainingAds.size()) ||
        car >= static_cast<int>(carsLocked.size())) {
        Platform::Log::Error("an unlock video was watched for car ", car, ", which is not in the car list");
        return;
    }
    int& remaining = adUnlockableCarsRemainingAds[static_cast<std::size_t>(car)];
    remaining = std::max(0, remaining - 1);
    unlockCarNextTime = Platform::Clock::Now().AddSeconds(unlockCarTimerWaitTime * 60.0);
    if (unlockCarTimerCoroutine) StopSequence(unlockCarTimerCoroutine);
    unlockCarTimerCoroutine = StartSequence(CheckUnlockCarRemainingTime());
    Platform::SaveStore::Current().Save(SaveKeys::unlockCarNextTime, *unlockCarNextTime);
    if (remaining == 0) carsLocked[static_cast<std::size_t>(car)] = 0;
    if (UIManager* ui = uIManager.Get()) {
        ui->SelectCar(car);
        ui->CheckCarsButtons(car);
    }
    SaveProgress();
}

Platform::TimedSequence GameController::CheckUnlockCarRemainingTime() {
    for (;;) {
        if (!unlockCarNextTime) break;
        const double seconds = unlockCarNextTime->SecondsSince(Platform::Clock::Now());
        if (seconds <= 0.0) break;
        unlockCarAvailable = false;
        if (UIManager* ui = uIManager.Get()) {
            if (Platform::Text* text = ui->timerUnlockAdText.Get()) {
                const auto whole = static_cast<long long>(seconds);
                text->text = TwoDigits(whole / 3600) + ":" + TwoDigits(whole / 60 % 60) + ":" + TwoDigits(whole % 60);
            }
        }
        // The waiting time is wall-clock time: slow motion must not stretch it.
        co_await Platform::WaitRealSeconds{1.f};
    }
    UIManager* ui = uIManager.Get();
    if (ui) ui->CheckCarsButtons(currentRewardedAdCarIndex);
    unlockCarAvailable = true;
    if (ui) {
        if (Platform::Text* text = ui->timerUnlockAdText.Get()) text->text.clear();
    }
    unlockCarTimerCoroutine = {};
}

// ---------------------------------------------------------------------------------------------------------------
// Interstitials

void GameController::ShowInterstitital() {
    if (level < interstitialStartLevel) return;
    if (interstitialIndex < interstitialShowIndex) {
        ++interstitialIndex;
        return;
    }
    AdMediation& ads = AdMediation::Instance();
    // None ready: the counters stay where they are, so the next level end tries again.
    if (!ads.IsInterstitialReady()) return;
    ads.ShowInterstitial();
    AnalyticsEvents::InterstitialShown(true);
    interstitialIndex = 0;
}

void GameController::ShowInterstititalGameOver() {
    AdMediation& ads = AdMediation::Instance();
    if (!ads.IsInterstitialReady()) return;
    ads.ShowInterstitial();
    AnalyticsEvents::InterstitialShown(false);
}

}  // namespace Tavrix
