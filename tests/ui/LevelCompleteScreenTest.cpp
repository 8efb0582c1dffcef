// The level-complete sequence and its screen: the collect offer and its multiplier, the wallet, the progress
// towards the next gift and its payment, the countdown to the next level and the continue button.
#include <gtest/gtest.h>

#include "persistence/SaveKeys.h"
#include "rewards/Gift.h"
#include "ui/HudWorld.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

// From the last drop-off to the open level-complete screen: confetti 2 s, offers 3 s, camera release 1 s.
constexpr float kScreenOpens = 6.f;

// Every test completes a level first, then steps the game clock to chosen moments of the sequence
// that follows and reads the controller's state beside the widgets. Times count from the
// LevelComplete call: the screen is still closed at 5.8 s and open by 6.2 s. Content changes go
// through `tune`, which is applied while the scene is built, so a test sets it before
// CompleteLevel.
class LevelCompleteScreenTest : public HudWorld {
protected:
    // Plays a level up to its last drop-off with `pickedUp` cash from the road, then completes it.
    void CompleteLevel(int level, int pickedUp) {
        OpenAtLevel(level);
        Ui().StartButton();
        Frames(2);
        // Set after the start and right before the completion, so the two frames of riding cannot
        // change the amount the test expects.
        Controller().currentCoins = pickedUp;
        Controller().LevelComplete();
    }

    // A gift due at `level` that pays `cash`. `getMoney` makes the reward a cash one and
    // `rewardMoney` is its amount; the other fields keep their defaults.
    static RewardSystem::Gift GiftAt(int level, int cash) {
        RewardSystem::Gift gift;
        gift.level = level;
        gift.reward.getMoney = true;
        gift.reward.rewardMoney = cash;
        return gift;
    }
};

}  // namespace

TEST_F(LevelCompleteScreenTest, CollectOfferShowsThePickedUpCashTimesTheOfferedMultiplier) {
    struct Case {
        int highChance;
        const char* collect;
        const char* multiplier;
        bool high;
    };
    // A chance below every draw never offers the high multiplier; 100 always does.
    for (Case c : {Case{-1, "300", "2X", false}, Case{100, "450", "3X", true}}) {
        // Each chance gets its own launch, because the offer is decided within the completion
        // sequence and one launch completes its level once.
        Relaunch([&] {
            tune = [&](GameController& g) {
                g.rewardedVideoLevelEndCashMultiplierLowValue = 2;
                g.rewardedVideoLevelEndCashMultiplierHighValue = 3;
                g.rewardedVideoLevelEndCashMultiplierHighChance = c.highChance;
            };
            CompleteLevel(2, 150);
            GameController& controller = Controller();
            const int walletBefore = controller.coins;

            // 5.8 s and then 6.2 s lie on either side of the opening. The wallet is unchanged at
            // the first and 150 richer at the second, so the cash is paid in between.
            Seconds(kScreenOpens - 0.2f);
            EXPECT_FALSE(Ui().levelCompleteCanvas->activeSelf());
            EXPECT_EQ(controller.coins, walletBefore);
            EXPECT_TRUE(controller.levelFinished);

            Seconds(0.4f);
            UIManager& ui = Ui();
            ASSERT_TRUE(ui.levelCompleteCanvas->activeSelf()) << "chance " << c.highChance;
            EXPECT_FALSE(ui.gameplayCanvas->activeSelf());
            // One draw decides the text, the multiplier and the colour together: 150 × 2 = 300 in
            // color2x, or 150 × 3 = 450 in color3x.
            EXPECT_EQ(controller.collectMax, c.high);
            EXPECT_EQ(ui.collectText->text, c.collect);
            EXPECT_EQ(ui.collectMultiplierText->text, c.multiplier);
            EXPECT_EQ(ui.collectButtonImage->color, c.high ? ui.color3x : ui.color2x);
            EXPECT_EQ(ui.coinsTextLevelFinish->text, "150");
            EXPECT_EQ(controller.coins, walletBefore + 150) << "the picked-up cash is in the wallet already";
            EXPECT_EQ(controller.levelCoins, 150);
            EXPECT_TRUE(ui.continueButtonLevelComplete->activeSelf()) << "no gift is being opened";
            // The lambda refers to this round's `c`, so it must be gone before the loop moves on
            // to the next case.
            tune = nullptr;
        });
    }
}

TEST_F(LevelCompleteScreenTest, HighMultiplierChanceIsAPercentageOfLevelEnds) {
    OpenAtLevel(1);
    GameController& controller = Controller();
    auto highOffers = [&](int chance) {
        controller.rewardedVideoLevelEndCashMultiplierHighChance = chance;
        int offers = 0;
        // Only the draw is repeated; no level has to be completed for it.
        for (int i = 0; i < 2000; ++i) offers += controller.DrawCollectMax() ? 1 : 0;
        return offers;
    };
    EXPECT_EQ(highOffers(100), 2000);
    const int atZero = highOffers(0);  // only a draw of exactly 0: about 1 % of level ends
    // About 20 of 2000 draws are expected, with a spread of 4 to 5, so the bounds leave room for
    // chance. The same goes for the half below: about 1000 expected, with a spread near 22.
    EXPECT_GT(atZero, 4);
    EXPECT_LT(atZero, 45);
    const int atHalf = highOffers(50);
    EXPECT_GT(atHalf, 850);
    EXPECT_LT(atHalf, 1200);
}

TEST_F(LevelCompleteScreenTest, LevelCompleteIsRunOncePerAttempt) {
    CompleteLevel(2, 100);
    const int walletBefore = Controller().coins;
    Seconds(1.f);
    // This call lands inside the running sequence and the next one comes 7 s after the first, with
    // the screen already open. Neither may start another payment.
    Controller().LevelComplete();  // a late second drop-off report
    Seconds(kScreenOpens);
    Controller().LevelComplete();
    // Longer than a whole sequence, so a restarted one would have had time to pay a second time.
    Seconds(kScreenOpens + 0.5f);
    EXPECT_EQ(Controller().coins, walletBefore + 100);
}

TEST_F(LevelCompleteScreenTest, GiftProgressFillsFromTheLevelBeforeToThisOne) {
    struct Case {
        std::vector<RewardSystem::Gift> gifts;
        int level;
        const char* before;
        const char* after;
        bool completes;
        int giftCash;  // what the present pays when the gift completes
    };
    // Progress is counted from the previous gift's level, or from 0 for the first. Level 7 between
    // gifts at 5 and 10 starts at (7 − 5) / 5 = 40 % and ends at (8 − 5) / 5 = 60 %. Level 4 ends
    // at 5 / 5, which completes the gift.
    const Case cases[] = {
        {{GiftAt(5, 100)}, 1, "20%", "40%", false, 0},
        {{GiftAt(5, 100)}, 4, "80%", "100%", true, 100},                   // the last gift pays its cash
        {{GiftAt(5, 100), GiftAt(10, 250)}, 4, "80%", "100%", true, 100},  // each gift its own, not the next one's
        {{GiftAt(5, 100), GiftAt(10, 250)}, 7, "40%", "60%", false, 0},
    };
    levelCount = 10;
    for (const Case& c : cases) {
        Relaunch([&] {
            P::SaveStore::OpenInMemory();  // each case a fresh install
            // At level 7 the gift of level 5 is already behind the player, so the index starts on
            // the second one.
            const int startIndex = c.level > 5 ? 1 : 0;
            tune = [&](GameController& g) {
                g.gifts = c.gifts;
                g.currentGiftIndex = startIndex;
                g.rewardedVideoLevelEndCashMultiplierHighChance = -1;
            };
            // No cash is picked up, so whatever the wallet gains below is the gift's payment.
            CompleteLevel(c.level, 0);
            GameController& controller = Controller();
            UIManager& ui = Ui();
            const int walletBefore = controller.coins;
            const std::string label = "level " + std::to_string(c.level) + " of " + std::to_string(c.gifts.size());

            Seconds(2.1f);  // the gift progress starts with the level's reports
            EXPECT_EQ(ui.nextRewardProgressText->text, c.before) << label;
            EXPECT_EQ(controller.nextGiftFull, c.completes) << label;
            // The index moves on as soon as the progress starts, long before the present pays. The
            // payment therefore has to come from the completed gift, which is 100 in the third
            // case and not 250.
            EXPECT_EQ(controller.currentGiftIndex, startIndex + (c.completes ? 1 : 0)) << label;
            // The collect offer is locked while a present is due and is given back once it has
            // paid.
            EXPECT_EQ(ui.rewardedButtonLevelCompleteCanvasGroup->interactable, !c.completes) << label;

            Seconds(kScreenOpens - 2.1f + 0.1f);
            EXPECT_EQ(ui.continueButtonLevelComplete->activeSelf(), !c.completes)
                << label << ": continue waits for the present";

            Seconds(4.f);  // filled by now (20 points take 1.33 s)
            EXPECT_EQ(ui.nextRewardProgressText->text, c.after) << label;
            EXPECT_NEAR(ui.nextRewardProgressSlider->value(), controller.percentage / 100.f, 0.01f) << label;
            EXPECT_EQ(ui.rewardAnimator->IsTriggerSet("open"), c.completes) << label;

            Seconds(6.5f);  // the present has paid
            EXPECT_EQ(controller.coins, walletBefore + c.giftCash) << label;
            EXPECT_TRUE(ui.continueButtonLevelComplete->activeSelf()) << label;
            EXPECT_TRUE(ui.rewardedButtonLevelCompleteCanvasGroup->interactable) << label;
            EXPECT_FLOAT_EQ(ui.cashPanelLevelCompleteCanvasGroup->alpha, 1.f) << label;
            EXPECT_EQ(P::SaveStore::Current().Load(SaveKeys::coins, 0), controller.coins)
                << label << ": the payment is saved";
            tune = nullptr;
        });
    }
}

TEST_F(LevelCompleteScreenTest, NoGiftsLeftLeavesTheScreenAsItIs) {
    tune = [&](GameController& g) {
        g.gifts = {GiftAt(2, 100)};
        // An index equal to the list's size means every gift has been given. No present is due, so
        // the continue button must not wait for one.
        g.currentGiftIndex = 1;
        g.nextGiftFull = false;
    };
    CompleteLevel(2, 0);
    Seconds(kScreenOpens + 0.1f);
    EXPECT_EQ(Controller().currentGiftIndex, 1);
    EXPECT_TRUE(Ui().continueButtonLevelComplete->activeSelf());
}

TEST_F(LevelCompleteScreenTest, CountdownWaitsFiveSecondsThenMovesOnAfterTen) {
    CompleteLevel(2, 0);
    Seconds(kScreenOpens + 0.05f);
    ASSERT_TRUE(Ui().levelCompleteCanvas->activeSelf());
    P::Image& fill = *Ui().levelFinishedTimerFill.Get();
    Seconds(4.9f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1.f) << "the first five seconds leave the timer full";
    // 10.05 s after the opening, 5.05 of the 10 s of draining have passed, which leaves about
    // 0.495.
    Seconds(5.1f);
    EXPECT_NEAR(fill.fillAmount(), 0.5f, 0.02f);
    EXPECT_EQ(Controller().level, 2);
    Seconds(5.1f);
    EXPECT_EQ(Controller().level, 3) << "the countdown ran out";
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1.f);
    Seconds(20.f);
    EXPECT_EQ(Controller().level, 3) << "the countdown ran once";
}

TEST_F(LevelCompleteScreenTest, ContinueMovesOnOnceAndStopsTheCountdown) {
    CompleteLevel(2, 0);
    Seconds(kScreenOpens + 0.05f);
    Ui().ContinueButton();
    Ui().ContinueButton();  // a second press in the same frame
    EXPECT_EQ(Controller().level, 3);
    // Longer than the whole 15 s countdown, so one left running would have reached level 4.
    Seconds(20.f);
    EXPECT_EQ(Controller().level, 3);
}
