// Every reward kind of the catalogue, end to end: the screen that offers it asks for its video with the ad
// service filled; whichever order the service calls back in, each watched video reaches its effect exactly once
// (twice in a row: twice), and a video closed before its end has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "challenges/DailyChallengesController.h"
#include "persistence/SaveKeys.h"
#include "rewards/Deal.h"
#include "testdrive/TestdriveController.h"
#include "ui/GameOverWorld.h"
#include "ui/GarageWorld.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

class RewardCatalogueTest : public GameOverWorld {
protected:
    P::AdMediation& Ads() { return P::AdMediation::Instance(); }
    bool UntilAdEnds() {
        return StepUntil([&] { return !Ads().IsShowing(); });
    }
    void CloseEarly() {
        ASSERT_TRUE(StepUntil([&] { return Ads().Panel().closeButtonEnabled; }));
        ASSERT_TRUE(Ads().Close());
        ASSERT_TRUE(UntilAdEnds());
    }
    int LevelStarts() {
        int n = 0;
        for (const auto& e : P::Analytics::Instance().Events()) n += e.kind == "level" && e.event == "start";
        return n;
    }
    // A crash on a ride of the current level, and its revive offer on screen.
    void CrashIntoTheOffer() {
        if (Ui().ReviveOfferOpen()) return;  // still open after a video closed early
        // From the game-over screen of the last offer the player restarts; a revived car is riding already.
        if (Ui().gameOverCanvas->activeSelf()) Ui().RestartButton(false);
        const bool riding = Controller().currentCar && Car().active;
        if (!riding) {
            ASSERT_TRUE(StepUntil([&] { return Ui().startButton->activeSelf(); }));
            Ride();
        }
        crashedLevel = Controller().currentLevel.Get();
        CrashAt(40.f);
        ASSERT_TRUE(StepUntil([&] { return Ui().ReviveOfferOpen(); }));
    }
    // The revive offer let go: the game-over screen with its skip button.
    void CrashIntoTheGameOverScreen() {
        if (Ui().gameOverCanvas->activeSelf() && Ui().skipLevelButton->activeSelf()) return;  // still open
        CrashIntoTheOffer();
        Ui().SkipReviveButton();
        ASSERT_TRUE(StepUntil([&] { return Ui().skipLevelButton->activeSelf(); }));
    }
    // 1 once the revive has rebuilt the crashed level and the car rides again, else 0.
    int RidingAgain() { return ReviveDone(crashedLevel) ? 1 : 0; }
    P::SceneObject* crashedLevel = nullptr;

    // Levels left for the next one (the progression service's "complete"): the list may wrap to its first level.
    int LevelsCompleted() {
        int n = 0;
        for (const auto& e : P::Analytics::Instance().Events()) n += e.kind == "progression" && e.status == "complete";
        return n;
    }
    // The level-complete screen of a level with 150 picked-up cash, offering the multiplier 2.
    void FinishLevel() {
        if (Ui().levelCompleteCanvas->activeSelf()) return;  // still open from the last offer
        ASSERT_TRUE(StepUntil([&] { return Ui().startButton->activeSelf(); }));
        Ui().StartButton();
        Frames(2);
        Controller().currentCoins = 150;
        Controller().LevelComplete();
        Seconds(6.1f);
        ASSERT_TRUE(Ui().levelCompleteCanvas->activeSelf());
    }

    TestdriveController& Testdrive() { return *Controller().GetComponent<TestdriveController>(); }
    // Where the draws of the daily challenges have got to: each new set takes the next three.
    int ChallengeDraws() {
        const DailyChallengesController& c = *Controller().DailyChallenges();
        return c.currentTier * static_cast<int>(c.challenges.size()) + c.currentChallenge;
    }

    struct Placement {
        const char* placement;
        bool GameController::*flag;    // the reward flag; null for a kind without one
        std::function<void()> launch;  // once per launch, after the level opened
        std::function<void()> offer;   // before every video: the screen that offers it
        std::function<void()> show;    // the offer's button
        std::function<int()> effect;   // grows by `perGrant` with each grant
        int perGrant = 1;
        const char* from = nullptr;  // the offering screen, where a kind has more than one
    };
};

}  // namespace

TEST_F(RewardCatalogueTest, EveryPlacementGrantsOncePerWatchedVideoAndNothingWhenClosedEarly) {
    tune = [](GameController& g) {
        g.rewardedVideoLevelEndCashMultiplierLowValue = 2;
        g.rewardedVideoLevelEndCashMultiplierHighValue = 3;
        g.rewardedVideoLevelEndCashMultiplierHighChance = -1;
        g.crashesSkipLevel = 1;
        g.deals = {{1, 30.f, 1, 0}, {1, 30.f, 1, 0}, {1, 30.f, 1, 0}, {1, 30.f, 1, 0}, {1, 30.f, 1, 0}};
        for (auto& deal : g.deals) deal.carPicked = true;  // the deal card has shown its car
        // The test drive offers car 1, with no cooldown between drives.
        g.testDriveString = "1";
        g.testDriveTimerWaitTime = 0;
    };
    constexpr int kTestdriveSalePrice = 1400;
    auto C = [this]() -> GameController& { return Controller(); };
    auto nothing = [] {};
    const std::vector<Placement> catalogue = {
        {"Revive", &GameController::revive, nothing, [&] { CrashIntoTheOffer(); }, [&] { Ui().ReviveButton(); },
         [&] { return RidingAgain(); }, 1},
        {"Money", &GameController::money, nothing, [&] { Ui().watchAnAdPanel->SetActive(true); },
         [&] { Ui().WatchRewardedForCoins(); }, [&] { return C().coins + (Ui().watchAnAdPanel->activeSelf() ? 0 : 1); },
         300 + 1},
        {"Blower", &GameController::blower, nothing,
         [&] {
             // The offer comes with each attempt: a car that has its blower starts the level again for the next.
             if (Car().isInBlowerMode) C().Restart(false);
             ASSERT_TRUE(
                 StepUntil([&] { return C().currentCar && Ui().startButton->activeSelf() && !Car().isInBlowerMode; }));
         },
         [&] { Ui().BlowerButton(); }, [&] { return Car().isInBlowerMode ? 1 : 0; }, 1},
        // The test drive's not-enough-cash panel: the cash, the panel closed and the wallet shown on the offer.
        {"MoneyTryOffer", &GameController::moneyTryOffer,
         [&] {
             P::SceneObject* menu = Ui().startMenuCanvas.Get();
             Testdrive().moneyRewardedPanel = &P::CreateUIObject("MoneyRewarded", menu);
             Testdrive().moneyText = &P::CreateUIObject("OfferWallet", menu).AddComponent<P::Text>();
         },
         [&] {
             Testdrive().moneyRewardedPanel->SetActive(true);
             Testdrive().moneyText->text.clear();
         },
         [&] { Testdrive().WatchRewardedForCoins(); },
         [&] {
             return C().coins + !Testdrive().moneyRewardedPanel->activeSelf() +
                    (Testdrive().moneyText->text == std::to_string(C().coins));
         },
         300 + 2},
        {"ResetChallenges", &GameController::resetChallenge, nothing, nothing,
         [&] { C().DailyChallenges()->ResetChallengesRewarded(); }, [&] { return ChallengeDraws(); }, 3},
        {"UnlockCar", &GameController::unlockCar,
         [&] {
             C().carsLocked[1] = 1;
             C().adUnlockableCarsRemainingAds[1] = 5;
             C().currentRewardedAdCarIndex = 1;
         },
         nothing, [&] { C().ShowUnlockRewarded(); }, [&] { return -C().adUnlockableCarsRemainingAds[1]; }, 1},
        {"DealCar", &GameController::dealCar,
         [&] { Ui().dealCanvas = &P::CreateUIObject("Deal", Ui().startMenuCanvas->parentObject()); },
         [&] {
             C().carsLocked[1] = 1;
             Ui().dealCanvas->SetActive(true);
         },
         [&] { C().ShowDealRewarded(); },
         [&] { return C().currentDealIndex * 10 + (C().carsLocked[1] == 0) + !Ui().dealCanvas->activeSelf(); }, 10 + 2},
        {"SkipLevel", &GameController::skipLevel, nothing, [&] { CrashIntoTheGameOverScreen(); },
         [&] { Ui().SkipLevelButton(); }, [&] { return LevelsCompleted(); }, 1},
        {"LevelComplete", &GameController::levelComplete, nothing, [&] { FinishLevel(); },
         [&] { Ui().MultiplyButton(); }, [&] { return LevelsCompleted(); }, 1},
        {"TryCar", &GameController::alternativeCarRewarded, nothing, nothing, [&] { Ui().AlternativeCarButton(); },
         [&] { return LevelStarts(); }, 1},
        // The same kind from the test drive's try button: the drive of the selected car starts.
        {"TryCar", &GameController::alternativeCarRewarded,
         [&] {
             // Earlier launches of this walk bought car 1 and drove it, and the batch has moved on with the levels:
             // the test drive starts over from its configured batch, with car 1 locked again. A launch of this
             // world starts its clock over, so the last launch's cooldown would seem to lie ahead: the clock is
             // put past it.
             P::Clock::Advance(3600.0);
             C().carsLocked[1] = 1;
             for (const char* key :
                  {SaveKeys::carList, SaveKeys::currentBatchCarsUsed, SaveKeys::currentBatchCarsDisabled}) {
                 P::SaveStore::Current().Delete(key, P::SaveFile::Two);
             }
             P::SaveStore::Current().Delete(SaveKeys::currentBatch);
             Testdrive().LoadData();
             ASSERT_TRUE(Testdrive().EntryOffered(Testdrive().selectedCarIndex));
             ASSERT_TRUE(StepUntil([&] { return Testdrive().testDriveAvailable; }));
         },
         [&] {
             if (C().isInTryMode) C().EndTestDrive();
         },
         [&] { Testdrive().TryCarButton(); }, [&] { return Testdrive().triesCount + (C().isInTryMode ? 10 : 0); },
         1 + 10, "the test drive"},
        {"WinCar", &GameController::winCar, nothing, [&] { Ui().carsCanvas->SetActive(false); },
         [&] { Ui().WinCarRewardedButton(); }, [&] { return Ui().carsCanvas->activeSelf() ? 1 : 0; }, 1},
        // The offer after a drive, at the sale price: car 1 bought, paid for, and the offer closed.
        {"BuyTryOffer", &GameController::buyTryOffer,
         [&] {
             Ui().tryOfferCanvas = &P::CreateUIObject("TryOffer", Ui().startMenuCanvas->parentObject());
             C().carPrices = {2000, 5000, 9000, 20000};  // a Generic car sells at 2000 − 30 %
         },
         [&] {
             C().carsLocked[1] = 1;
             C().coins = std::max(C().coins, 2 * kTestdriveSalePrice);
             Testdrive().selectedCar = 1;
             Ui().tryOfferCanvas->SetActive(true);
         },
         [&] { Testdrive().BuyCarOfferButton(); },
         [&] { return -C().coins + (C().carsLocked[1] == 0) + !Ui().tryOfferCanvas->activeSelf(); },
         kTestdriveSalePrice + 2},
    };

    for (const Placement& kind : catalogue) {
        for (P::AdCallbackOrder order : {P::AdCallbackOrder::RewardFirst, P::AdCallbackOrder::CloseFirst}) {
            Relaunch([&] {
                const std::string label =
                    std::string(kind.placement) + (kind.from ? std::string(" from ") + kind.from : "") +
                    (order == P::AdCallbackOrder::RewardFirst ? ", reward first" : ", close first");
                SCOPED_TRACE(label);
                SetAds(order);
                OpenAtLevel(2);
                kind.launch();
                // Closed before its end: no reward, no grant, and none left over for the videos after it.
                kind.offer();
                Frames(2);
                const int unwatched = kind.effect();
                kind.show();
                ASSERT_TRUE(Ads().IsShowing());
                CloseEarly();
                Frames(3);
                EXPECT_EQ(kind.effect(), unwatched) << "closed early";
                if (kind.flag) {
                    EXPECT_FALSE(C().*kind.flag);
                }
                for (int video = 0; video < 2; ++video) {
                    kind.offer();
                    Frames(2);
                    const int before = kind.effect();
                    kind.show();
                    ASSERT_TRUE(Ads().IsShowing()) << "video " << video << " did not play";
                    ASSERT_TRUE(UntilAdEnds());
                    // Some grants take a moment (a revive rebuilds the level): wait for the one grant, then look
                    // a little longer for a second.
                    StepUntil([&] { return kind.effect() - before >= kind.perGrant; }, 1200);
                    Frames(3);
                    EXPECT_EQ(kind.effect() - before, kind.perGrant) << "video " << video;
                    if (kind.flag) {
                        EXPECT_FALSE(C().*kind.flag) << "the reward is taken once";
                    }
                }
            });
        }
    }
    // The garage's kinds are walked in the garage below.
}

namespace {
class GarageCatalogueTest : public GarageWorld {};
}  // namespace

// The garage's kinds, asked for from the garage the shipped interface builds.
TEST_F(GarageCatalogueTest, EveryGaragePlacementGrantsOncePerWatchedVideoAndNothingWhenClosedEarly) {
    struct Kind {
        const char* placement;
        std::function<void()> offer;
        std::function<void()> show;
        std::function<int()> effect;  // grows by one with each grant
    };
    GameController* c = nullptr;
    UIManager* ui = nullptr;
    const Kind kinds[] = {
        {"Paint", [&] { ui->SelectColor((c->carsCurrentColorIndex[0] + 1) % 12); }, [&] { ui->RewardedColorButton(); },
         [&] { return c->carsCurrentColorIndex[0] == ui->CurrentSelectedColor() ? 1 : 0; }},
        {"RandomCarRewarded", [&] { ShowPage(1); }, [&] { c->ShowRandomCarRewardedRewarded(); },
         [&] {
             StepUntil([&] { return !ui->buyRandomCarCoroutine; }, 60 * 5);
             return Owned();
         }},
        {"SpeedUpgrade", [] {}, [&] { c->ShowRewardedSpeedUpgrade(); }, [&] { return c->speedUpgradeLevel; }},
        {"BrakeUpgrade", [] {}, [&] { c->ShowRewardedBrakeUpgrade(); }, [&] { return c->brakeUpgradeLevel; }},
        {"AccelerationUpgrade", [] {}, [&] { c->ShowRewardedAccelerationUpgrade(); },
         [&] { return c->accelerationUpgradeLevel; }},
    };
    for (const Kind& kind : kinds) {
        for (P::AdCallbackOrder order : {P::AdCallbackOrder::RewardFirst, P::AdCallbackOrder::CloseFirst}) {
            Relaunch([&] {
                SCOPED_TRACE(std::string(kind.placement) +
                             (order == P::AdCallbackOrder::RewardFirst ? ", reward first" : ", close first"));
                P::AdSettings settings = Ads().Settings();
                settings.order = order;
                Ads().SetSettings(settings);
                c = &Controller();
                ui = &Ui();
                OwnOnly({0});
                c->adUnlockableCars.assign(36, false);
                OpenGarage();
                for (int video = 0; video < 2; ++video) {
                    kind.offer();
                    const int before = kind.effect();
                    kind.show();
                    ASSERT_TRUE(Ads().IsShowing()) << "video " << video;
                    ASSERT_TRUE(UntilAdEnds());
                    Seconds(0.1f);
                    // Paint reads 0 before and 1 after; the others count up.
                    EXPECT_EQ(kind.effect() - before, 1) << "video " << video;
                }
                kind.offer();
                const int before = kind.effect();
                kind.show();
                ASSERT_TRUE(StepUntil([&] { return Ads().Panel().closeButtonEnabled; }));
                ASSERT_TRUE(Ads().Close());
                ASSERT_TRUE(UntilAdEnds());
                Seconds(0.1f);
                EXPECT_EQ(kind.effect(), before) << "closed early";
            });
        }
    }
}
