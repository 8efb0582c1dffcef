// The revive offer: its countdown, the revive video that holds it, the skip, and the game-over screen's restart.
#include <gtest/gtest.h>

#include "difficulty/DifficultyManager.h"
#include "ui/GameOverWorld.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

// Crashes a ride on level 2, waits for the revive offer and follows each way out of it: the
// countdown running out, the skip, a watched video and one closed early. The last tests go on from
// the game-over screen to a restart or the next level. OpenOffer comes first and remembers the
// level object of the crash; finding the same object later proves that no new attempt was built.
// Times in the tests count from the open offer.
constexpr float kOfferOpens = 2.5f;  // after the crash

class RevivePanel : public GameOverWorld {
protected:
    // A crash on level 2 and the revive offer on screen.
    void OpenOffer() {
        OpenAtLevel(2);
        Ride();
        // Taken before the crash, because a revive or a restart puts another object in its place.
        crashedLevel = Controller().currentLevel.Get();
        CrashAt(40.f);
        Seconds(kOfferOpens);
        // One frame past the opening time, so that rounding cannot leave the offer a frame short
        // of opening.
        Frames(1);
        ASSERT_TRUE(Ui().revivePanel->activeSelf());
        ASSERT_TRUE(Ui().ReviveOfferOpen());
    }
    float Fill() { return Ui().reviveButtonFill->fillAmount(); }
    bool Revived() {
        return StepUntil([&] { return ReviveDone(crashedLevel); }, 1200);
    }

    P::SceneObject* crashedLevel = nullptr;
};

}  // namespace

TEST_F(RevivePanel, TheFillDrainsOverFourAndAHalfSecondsAfterAPauseThenTheGameOverScreenOpens) {
    OpenOffer();
    Seconds(0.35f);
    EXPECT_FLOAT_EQ(Fill(), 1.f) << "the countdown waits 0.4 s";
    // The first 0.05 s ends the pause and 2.25 s is half of the 4.5 s drain. The 2.3 s further
    // down then pass its end by 0.05 s.
    Seconds(0.05f + 2.25f);
    EXPECT_NEAR(Fill(), 0.5f, 0.02f);
    EXPECT_FALSE(Ui().gameOverCanvas->activeSelf());
    Seconds(2.3f);
    EXPECT_FALSE(Ui().ReviveOfferOpen());
    EXPECT_FALSE(Ui().revivePanel->activeSelf());
    EXPECT_TRUE(Ui().gameOverCanvas->activeSelf());
    EXPECT_EQ(Controller().currentLevel.Get(), crashedLevel) << "no revive";
}

TEST_F(RevivePanel, TheSkipButtonStopsTheCountdownAndOpensTheGameOverScreenOnce) {
    OpenOffer();
    Seconds(1.f);
    P::Transform& button = *Ui().revivePanel->transform().GetChild(0);
    EXPECT_GT(button.localScale().x, 0.79f);
    EXPECT_LT(button.localScale().x, 0.99f) << "the button pulses";
    const float left = Fill();
    Ui().SkipReviveButton();
    Ui().SkipReviveButton();
    EXPECT_TRUE(Ui().gameOverCanvas->activeSelf());
    EXPECT_FLOAT_EQ(button.localScale().x, 1.f) << "the wobble stops with the button upright and full size";
    EXPECT_NEAR(P::ToEuler(button.localRotation()).z, 6.f, 0.01f);
    // Longer than pause and drain together (4.9 s), so a countdown still running would have
    // emptied the fill.
    Seconds(5.f);
    EXPECT_FLOAT_EQ(Fill(), left);
    // Skipping the offer shows no ad by itself; the game-over interstitial belongs to the restart.
    EXPECT_EQ(Named("InterstitialGameOver"), 0);
}

TEST_F(RevivePanel, TheReviveVideoHoldsTheCountdownAndRevivesWhenWatched) {
    struct Case {
        float videoSeconds;
        P::AdCallbackOrder order;
    };
    // A video longer than the whole countdown; a reward reported only after the video has closed.
    for (Case c : {Case{8.f, P::AdCallbackOrder::RewardFirst}, Case{0.5f, P::AdCallbackOrder::CloseFirst}}) {
        SCOPED_TRACE(c.videoSeconds);
        Relaunch([&] {
            SetVideos(c.videoSeconds, c.order);
            OpenOffer();
            Seconds(1.f);
            // One second in, 0.6 s of the drain is gone, so the fill stands near 0.87 and a hold
            // can be told from a refill.
            const float left = Fill();
            Ui().ReviveButton();
            ASSERT_TRUE(P::AdMediation::Instance().IsShowing());
            // Stops 0.3 s before the video ends, so the fill is read while it still plays. In the
            // first case that is 7.7 s, more than the countdown had left.
            Seconds(c.videoSeconds - 0.3f);
            EXPECT_FLOAT_EQ(Fill(), left) << "held while the video plays";
            EXPECT_TRUE(Ui().ReviveOfferOpen());
            ASSERT_TRUE(Revived());
            EXPECT_FALSE(Ui().gameOverCanvas->activeSelf());
            EXPECT_FLOAT_EQ(Fill(), 1.f) << "refilled for the next crash";
            EXPECT_EQ(Designs("Rewarded:Revive Reward:Watched"), 1);
        });
    }
}

TEST_F(RevivePanel, AVideoClosedEarlyLetsTheCountdownGoOnAndALateRewardRevivesNothing) {
    SetVideos(3.f);
    OpenOffer();
    Seconds(1.f);
    Ui().ReviveButton();
    Seconds(1.f);
    const float left = Fill();
    // Two of the video's three seconds are left, so it closes without having earned its reward.
    ASSERT_TRUE(P::AdMediation::Instance().Close());
    Seconds(0.5f);
    EXPECT_LT(Fill(), left) << "the countdown goes on";
    // The drain had about 3.9 s to go when the video closed, and 4.5 s have passed by the end of
    // this step.
    Seconds(4.f);
    ASSERT_TRUE(Ui().gameOverCanvas->activeSelf());

    // The service reports a reward for that video only now, with the game-over screen up.
    Controller().RewardedVideoAdRewardedEvent("Revive");
    Seconds(1.f);
    EXPECT_EQ(Controller().currentLevel.Get(), crashedLevel);
    EXPECT_TRUE(Ui().gameOverCanvas->activeSelf());
    // The flag must stay down as well; left up, it could outlive the closed offer.
    EXPECT_FALSE(Controller().revive);
}

TEST_F(RevivePanel, RestartShowsTheGameOverAdThenAFreshAttemptAndReportsTheRestart) {
    OpenOffer();
    Ui().SkipReviveButton();
    Seconds(1.f);
    // The crashed attempt has already reported its own start, so the restart is measured as one
    // more than this.
    const int startsBefore = P::Analytics::Instance().CountNamed("progression", "Level 2");
    Ui().HandlePlayerRestartSkillTracking();
    Ui().RestartButton(false);
    Ui().RestartButton(false);  // a second press in the same moment
    EXPECT_EQ(Named("InterstitialGameOver"), 1);
    // The start button alone is not enough: the loading screen must be gone before the new attempt
    // is examined.
    ASSERT_TRUE(StepUntil([&] { return Ui().startButton->activeSelf() && !Ui().loadingCanvas->activeSelf(); }));
    EXPECT_NE(Controller().currentLevel.Get(), crashedLevel);
    EXPECT_FALSE(Ui().gameOverCanvas->activeSelf());
    EXPECT_EQ(P::Analytics::Instance().CountNamed("progression", "Level 2"), startsBefore + 1) << "one restart";
    EXPECT_EQ(Controller().DifficultyManager().SkillTracker.CurrentLevelRestartStreak, 1);
}

TEST_F(RevivePanel, TheSkipLevelVideoOfTheGameOverScreenMovesOnToTheNextLevel) {
    // With a threshold of 1, the single crash made by OpenOffer is enough to bring up the
    // skip-level button. It is set before OpenOffer, which builds the scene.
    tune = [](GameController& g) { g.crashesSkipLevel = 1; };
    OpenOffer();
    Ui().SkipReviveButton();
    Seconds(0.5f);
    ASSERT_TRUE(Ui().skipLevelButton->activeSelf());
    Ui().SkipLevelButton();
    ASSERT_TRUE(StepUntil([&] { return Controller().level == 3 && Ui().startButton->activeSelf(); }));
    EXPECT_EQ(Controller().crashesPerLevel, 0) << "a new level counts its own crashes";
    EXPECT_FALSE(Ui().gameOverCanvas->activeSelf());
    EXPECT_EQ(Designs("Rewarded:Skip Level:Watched"), 1);
}
