// Rewarded videos and interstitials: what a reward grants and when, whichever order the ad service calls back in;
// the requests' analytics; the ad unlock of a car; the pacing of the level-end interstitial.
#include <gtest/gtest.h>

#include <string>

#include "persistence/SaveKeys.h"
#include "platform/core/Clock.h"
#include "ui/HudWorld.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

class AdFlowTest : public HudWorld {
protected:
    P::AdMediation& Ads() { return P::AdMediation::Instance(); }

    // A level of 150 picked-up cash completed and its screen open, offering the low multiplier 2.
    void OpenLevelCompleteScreen() {
        tune = [](GameController& g) {
            g.rewardedVideoLevelEndCashMultiplierLowValue = 2;
            g.rewardedVideoLevelEndCashMultiplierHighValue = 3;
            g.rewardedVideoLevelEndCashMultiplierHighChance = -1;
        };
        OpenAtLevel(2);
        Ui().StartButton();
        Frames(2);
        Controller().currentCoins = 150;
        Controller().LevelComplete();
        Seconds(6.1f);
        ASSERT_TRUE(Ui().levelCompleteCanvas->activeSelf());
    }

    bool UntilAdEnds() {
        return StepUntil([&] { return !Ads().IsShowing(); });
    }

    // Closes the ad on screen with its close button, before it has played to the end.
    void CloseEarly() {
        ASSERT_TRUE(StepUntil([&] { return Ads().Panel().closeButtonEnabled; }));
        ASSERT_TRUE(Ads().Close());
        ASSERT_TRUE(UntilAdEnds());
    }

    void ReadyInterstitial() {
        Ads().LoadInterstitial();
        ASSERT_TRUE(StepUntil([&] { return Ads().IsInterstitialReady(); }));
    }
};

}  // namespace

TEST_F(AdFlowTest, MultipliedCollectPaysTheRestAndMovesOnInEitherCallbackOrder) {
    for (P::AdCallbackOrder order : {P::AdCallbackOrder::RewardFirst, P::AdCallbackOrder::CloseFirst}) {
        Relaunch([&] {
            SetAds(order);
            OpenLevelCompleteScreen();
            GameController& controller = Controller();
            const int wallet = controller.coins;  // already holds the 150 once
            const char* label = order == P::AdCallbackOrder::RewardFirst ? "reward first" : "close first";

            Ui().MultiplyButton();
            ASSERT_TRUE(Ads().IsShowing());
            ASSERT_TRUE(UntilAdEnds());
            EXPECT_EQ(controller.coins, wallet + 150) << label << ": 300 in all for the picked-up 150";
            EXPECT_EQ(controller.level, 3) << label;
            EXPECT_FALSE(controller.levelComplete) << label;

            // A later video, closed early, grants nothing: the multiplier was paid once, at its own video.
            Frames(5);
            controller.ShowMoneyRewarded();
            CloseEarly();
            EXPECT_EQ(controller.coins, wallet + 150) << label;
            EXPECT_EQ(controller.level, 3) << label;
        });
    }
}

TEST_F(AdFlowTest, VideoClosedBeforeItsEndGrantsNothing) {
    OpenLevelCompleteScreen();
    GameController& controller = Controller();
    const int wallet = controller.coins;
    Ui().MultiplyButton();
    CloseEarly();
    Frames(2);
    EXPECT_EQ(controller.coins, wallet);
    EXPECT_EQ(controller.level, 2);
    EXPECT_TRUE(Ui().levelCompleteCanvas->activeSelf()) << "the player can still continue";
}

TEST_F(AdFlowTest, RewardArrivingAfterItsVideoClosedIsGrantedAtOnceAndOnlyOnce) {
    OpenAtLevel(2);
    GameController& controller = Controller();
    const int wallet = controller.coins;
    controller.RewardedVideoAdClosedEvent();
    Frames(30);
    controller.RewardedVideoAdRewardedEvent("Money");
    EXPECT_EQ(controller.coins, wallet + controller.rewardedMoney) << "no waiting for some later close";
    EXPECT_FALSE(controller.money);
    controller.RewardedVideoAdClosedEvent();  // the close of an unrelated video later on
    EXPECT_EQ(controller.coins, wallet + controller.rewardedMoney);
    EXPECT_EQ(P::SaveStore::Current().Load(SaveKeys::coins, 0), controller.coins);
}

TEST_F(AdFlowTest, RewardNamesAreMatchedExactlyAndTheFirstRewardIsReportedTwice) {
    OpenAtLevel(2);
    GameController& controller = Controller();
    const int wallet = controller.coins;
    Seconds(1.5f);
    controller.RewardedVideoAdRewardedEvent("money");  // not a reward kind
    EXPECT_EQ(controller.coins, wallet);
    EXPECT_EQ(controller.rewardedName, "");

    std::vector<std::string> firstWatched;
    for (const std::string& name : DesignEvents()) {
        if (name.rfind("Rewarded:SessionFirstWatched:", 0) == 0) firstWatched.push_back(name);
    }
    ASSERT_EQ(firstWatched.size(), 2u) << "this launch's first reward and the installation's first";
    EXPECT_NE(firstWatched[0], "Rewarded:SessionFirstWatched: 0") << "seconds into this launch";
    EXPECT_EQ(firstWatched[1], "Rewarded:SessionFirstWatched: 0") << "no earlier play";
    EXPECT_TRUE(P::SaveStore::Current().Load(SaveKeys::firstRewardedWatched, false));

    controller.RewardedVideoAdRewardedEvent("Money");
    EXPECT_EQ(controller.rewardedName, "MoneyReward");
    EXPECT_EQ(controller.coins, wallet + controller.rewardedMoney);
    EXPECT_FALSE(Ui().watchAnAdPanel->activeSelf()) << "the not-enough-cash panel closes";
    int reports = 0;
    for (const std::string& name : DesignEvents()) reports += name.rfind("Rewarded:SessionFirstWatched:", 0) == 0;
    EXPECT_EQ(reports, 2) << "later rewards are not first any more";
}

TEST_F(AdFlowTest, RequestsReportTheirVideoWhetherOrNotItPlays) {
    OpenAtLevel(2);
    GameController& controller = Controller();
    controller.ShowMultiplyRewarded();
    EXPECT_EQ(P::Analytics::Instance().CountNamed("design", "Rewarded:Multiply Reward:Watched"), 1);
    EXPECT_EQ(Named("rewarded_event"), 1);
    EXPECT_EQ(Named("level_complete_rewarded"), 1);

    // An ad is on screen, so this request finds no video; it is reported all the same, and the revive is the one
    // request without the shared "rewarded_event".
    controller.ShowReviveRewarded();
    EXPECT_EQ(P::Analytics::Instance().CountNamed("design", "Rewarded:Revive Reward:Watched"), 1);
    EXPECT_EQ(Named("revive_rewarded"), 1);
    EXPECT_EQ(Named("rewarded_event"), 1);
}

TEST_F(AdFlowTest, CarNeedingTwoVideosUnlocksAtTheSecondAfterTheWait) {
    OpenAtLevel(2);
    GameController& controller = Controller();
    controller.carsLocked[1] = 1;
    controller.adUnlockableCarsRemainingAds[1] = 2;
    controller.currentRewardedAdCarIndex = 1;
    const P::DateTime unlockedAt = P::Clock::Now();

    controller.UnlockCarAd();
    EXPECT_EQ(controller.adUnlockableCarsRemainingAds[1], 1);
    EXPECT_EQ(controller.carsLocked[1], 1);
    ASSERT_TRUE(controller.unlockCarNextTime.has_value());
    EXPECT_NEAR(controller.unlockCarNextTime->SecondsSince(unlockedAt), 180 * 60.0, 0.01);
    EXPECT_NEAR(P::SaveStore::Current()
                    .Load(SaveKeys::unlockCarNextTime, P::DateTime{})
                    .SecondsSince(*controller.unlockCarNextTime),
                0.0, 0.01)
        << "the waiting time survives a relaunch";
    EXPECT_FALSE(controller.unlockCarAvailable);
    RunSeconds(1.f);
    EXPECT_EQ(Ui().timerUnlockAdText->text, "02:59:59");
    RunSeconds(60.f);
    EXPECT_EQ(Ui().timerUnlockAdText->text, "02:58:59");

    P::Clock::Advance(180 * 60.0);
    RunSeconds(1.1f);
    EXPECT_TRUE(controller.unlockCarAvailable);
    EXPECT_EQ(Ui().timerUnlockAdText->text, "");

    controller.UnlockCarAd();
    EXPECT_EQ(controller.adUnlockableCarsRemainingAds[1], 0);
    EXPECT_EQ(controller.carsLocked[1], 0) << "owned";
    EXPECT_EQ(P::SaveStore::Current().Load(SaveKeys::carsLocked, std::vector<int>{}).at(1), 0);
}

TEST_F(AdFlowTest, LevelEndInterstitialIsPacedFromItsFirstLevel) {
    OpenAtLevel(2);
    GameController& controller = Controller();
    controller.interstitialShowIndex = 2;   // adFrequencyLevels
    controller.interstitialStartLevel = 3;  // adFirstLevelAppear
    std::vector<int> shownAt;
    for (int level = 1; level <= 10; ++level) {
        ReadyInterstitial();
        controller.level = level;
        const int before = Ads().interstitialsShown();
        controller.ShowInterstitital();
        if (Ads().interstitialsShown() > before) shownAt.push_back(level);
        if (level <= 2) {
            EXPECT_EQ(controller.interstitialIndex, 1) << "level " << level << " does not count";
        }
        ASSERT_TRUE(UntilAdEnds());
    }
    EXPECT_EQ(shownAt, (std::vector<int>{4, 7, 10}));
    EXPECT_EQ(Named("InterstitialLevelComplete"), 3);
    EXPECT_EQ(Named("interstitial_event"), 3);
}

TEST_F(AdFlowTest, InterstitialNotReadyWhenDueLeavesTheCountersForTheNextLevelEnd) {
    OpenAtLevel(2);
    GameController& controller = Controller();
    controller.interstitialShowIndex = 1;
    controller.interstitialStartLevel = 1;
    controller.interstitialIndex = 1;
    if (Ads().IsInterstitialReady()) {
        Ads().ShowInterstitial();  // use up the one the level start loaded
        ASSERT_TRUE(UntilAdEnds());
    }
    ASSERT_FALSE(Ads().IsInterstitialReady());
    controller.ShowInterstitital();
    EXPECT_EQ(controller.interstitialIndex, 1);
    EXPECT_EQ(Named("InterstitialLevelComplete"), 0);

    ReadyInterstitial();
    controller.ShowInterstitital();
    EXPECT_TRUE(Ads().IsShowing());
    EXPECT_EQ(controller.interstitialIndex, 0);
    ASSERT_TRUE(UntilAdEnds());

    ReadyInterstitial();
    controller.ShowInterstititalGameOver();  // no pacing after a game over
    EXPECT_TRUE(Ads().IsShowing());
    EXPECT_EQ(Named("InterstitialGameOver"), 1);
}

// A reward the service reports late, once the screen that offered it is gone, must not act on whatever screen is
// up now: no second level skip, no multiplier paid on the next level.
TEST_F(AdFlowTest, LateRewardsGrantNothingOnceTheirScreenHasClosed) {
    OpenLevelCompleteScreen();
    GameController& controller = Controller();
    P::AdSettings longVideos = Ads().Settings();
    longVideos.videoSeconds = 40.f;
    Ads().SetSettings(longVideos);
    Ui().MultiplyButton();
    ASSERT_TRUE(Ads().IsShowing());
    Seconds(20.f);
    EXPECT_TRUE(Ui().levelCompleteCanvas->activeSelf()) << "the countdown waits while the video plays";
    EXPECT_EQ(controller.level, 2);
    CloseEarly();  // closed with no reward yet: the service may still report one later
    Ui().ContinueButton();
    ASSERT_EQ(controller.level, 3);
    const int wallet = controller.coins;
    Frames(5);

    controller.RewardedVideoAdRewardedEvent("LevelComplete");
    Frames(5);
    EXPECT_EQ(controller.level, 3) << "one level end, one step";
    EXPECT_EQ(controller.coins, wallet);
    EXPECT_FALSE(controller.levelComplete);

    controller.RewardedVideoAdRewardedEvent("SkipLevel");  // no game over on screen
    controller.RewardedVideoAdClosedEvent();
    Frames(5);
    EXPECT_EQ(controller.level, 3);
    EXPECT_FALSE(controller.skipLevel);
}

// The game-over interstitial has no pacing of its own: every restart after a game over shows one when one is ready,
// and none when none is; the level-end pacing does not move for it.
TEST_F(AdFlowTest, GameOverInterstitialComesAtEveryRestartWithOneReadyAndLeavesTheLevelEndPacing) {
    OpenAtLevel(2);
    GameController& controller = Controller();
    controller.interstitialIndex = 1;
    for (int restart = 0; restart < 3; ++restart) {
        ReadyInterstitial();
        const int before = Ads().interstitialsShown();
        controller.ShowInterstititalGameOver();
        EXPECT_EQ(Ads().interstitialsShown(), before + 1) << "restart " << restart;
        ASSERT_TRUE(UntilAdEnds());
    }
    EXPECT_EQ(Named("InterstitialGameOver"), 3);
    EXPECT_EQ(Named("interstitial_event"), 3);
    EXPECT_EQ(Named("InterstitialLevelComplete"), 0);
    EXPECT_EQ(controller.interstitialIndex, 1);
    // The one named event comes before the shared one, each time.
    std::vector<std::string> order;
    for (const auto& e : P::Analytics::Instance().Events()) {
        if (e.kind == "named" && e.name.find("nterstitial") != std::string::npos) order.push_back(e.name);
    }
    ASSERT_EQ(order.size(), 6u);
    for (std::size_t i = 0; i < order.size(); i += 2) {
        EXPECT_EQ(order[i], "InterstitialGameOver");
        EXPECT_EQ(order[i + 1], "interstitial_event");
    }

    ASSERT_FALSE(Ads().IsInterstitialReady());
    controller.ShowInterstititalGameOver();
    EXPECT_FALSE(Ads().IsShowing()) << "none ready: nothing shown";
    EXPECT_EQ(Named("InterstitialGameOver"), 3);
}
