// Gifts, deals and reward cards in the shipped game: when a deal panel opens and which car it sells at what price,
// buying it with cash or a video, the gift panel of the level end and what each gift grants, and the cards' dressing.
#include <gtest/gtest.h>

#include <set>

#include "rewards/CardController.h"
#include "rewards/GetReward.h"
#include "rewards/RewardController.h"
#include "ui/GarageWorld.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

// These tests play the running game with deals and gifts of their own, built by DealAt and GiftAt.
// SetUp launches the game and clears its gifts and ad unlocks, ReachLevelAfter or CompleteLevel
// brings it to the moment under test, and the checks read the controller, the panels' labels and
// the save. Cars are numbered in categories of nine, so category 1 is 9 to 17 and category 2 is 18
// to 26. A deal's carIndex starts as its category and holds a car's number once the panel is
// shown.
RewardSystem::Deal DealAt(int level, int category, float discount) {
    RewardSystem::Deal deal;
    deal.level = level;
    deal.carIndex = deal.category = category;
    deal.discount = discount;
    return deal;
}

// Cash of 0 or a car of -1 switches that part off: GiftAt(5, 250) pays only cash, GiftAt(40, 0, 9)
// gives only car 9. Without a car the index is raised to 0, so it is never negative, and getCar
// tells whether it counts.
RewardSystem::Gift GiftAt(int level, int cash, int car = -1) {
    RewardSystem::Gift gift;
    gift.level = level;
    gift.reward.getMoney = cash > 0;
    gift.reward.rewardMoney = cash;
    gift.reward.getCar = car >= 0;
    gift.reward.rewardCarIndex = std::max(car, 0);
    return gift;
}

class RewardsTest : public GarageWorld {
protected:
    void SetUp() override {
        // Past every shipped deal, so none opens at the launch; each test brings its own.
        P::SaveStore::Current().Save(SaveKeys::currentDealIndex, 100);
        // The launch happens in here, so the deal index has to be saved by now, while the
        // controller's own fields can be changed only afterwards.
        GarageWorld::SetUp();
        GameController& c = Controller();
        // Both lists hold one entry for each of the 36 cars, so they can be indexed by car number.
        c.adUnlockableCars.assign(36, false);
        c.adUnlockableCarsRemainingAds.assign(36, 0);
        c.gifts.clear();
        c.currentGiftIndex = 0;
        OwnOnly({0});
        c.currentCarIndex = 0;
    }

    // A failed ASSERT returns from this helper only; the calling test records the failure and goes
    // on.
    static void Click(P::Button* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->gameObject().activeInHierarchy());
        button->Click();
    }

    // The deals given, the next one first, and the game moved on from `level` to the level after it.
    void ReachLevelAfter(int level, std::vector<RewardSystem::Deal> deals) {
        Controller().deals = std::move(deals);
        Controller().currentDealIndex = 0;
        Controller().level = level;
        Controller().NextLevel();
    }
    // The panel can be active before its card is dressed, so the price text must also have moved
    // off "0". A deal whose price comes to 0 would therefore never count as shown.
    bool DealShown() {
        return StepUntil([&] { return Ui().dealCanvas->activeSelf() && Ui().dealPriceText->text != "0"; }, 120);
    }
    // Follows currentDealIndex, which moves on when a deal is bought or passed. A test that needs
    // the sold car afterwards has to copy its number first.
    const RewardSystem::Deal& CurrentDeal() { return Controller().deals.at(Controller().currentDealIndex); }
    // The cards under an anchor of a panel, and their labels.
    static std::vector<std::string> CardTitles(P::Transform* point) {
        std::vector<std::string> titles;
        // The label sits at a fixed place in the card: child 0 of the card, then child 1 of that.
        // A change to the card's hierarchy has to be followed here.
        for (CardController* card : point->gameObject().GetComponentsInChildren<CardController>()) {
            titles.push_back(card->transform().GetChild(0)->GetChild(1)->gameObject().GetComponent<P::Text>()->text);
        }
        return titles;
    }
    std::string CarName(int car) { return Controller().cars.at(static_cast<std::size_t>(car)).name; }

    // Plays the level at the start menu to its end with nothing picked up and lets the level end run its course.
    void CompleteLevel(int level) {
        Controller().level = level;
        Ui().StartButton();
        Seconds(0.1f);
        // Cleared after the start and before the level end, so that whatever the wallet gains
        // comes from the gift alone.
        Controller().currentCoins = 0;
        Controller().LevelComplete();
        Seconds(16.f);  // reports, screen, gift progress, present and its payment
    }
};

}  // namespace

TEST(RewardArithmeticTest, DealPricesStacksAndBadges) {
    struct Price {
        int price;
        float discount;
        int expected;
    };
    // 2500 less 30% is 1750, and 999 less 15% is 849.15, paid as 849. Discounts are held between 0
    // and 100: 150 makes the car free and -20 leaves the full price.
    for (Price c : {Price{2500, 30.f, 1750}, Price{999, 15.f, 849}, Price{1000, 0.f, 1000}, Price{1000, 150.f, 0},
                    Price{1000, -20.f, 1000}}) {
        EXPECT_EQ(CardController::DealPrice(c.price, c.discount), c.expected) << c.price << " at " << c.discount;
    }
    const std::vector<int> maxima{100, 500, 1000};
    struct Stack {
        int money, stack;
    };
    // The stack is the index of the last maximum strictly below the amount, or 0 if there is none.
    // 700 is above 100 and 500, which gives 1; 500 is above 100 only, which gives 0; 1500 is above
    // all three, which gives 2.
    for (Stack c : {Stack{700, 1}, Stack{1500, 2}, Stack{50, 0}, Stack{500, 0}}) {
        EXPECT_EQ(CardController::StackFor(maxima, c.money), c.stack) << c.money;
    }
    EXPECT_EQ(CardController::DiscountLabel(30.f), "30");
    EXPECT_EQ(CardController::DiscountLabel(12.5f), "12.5");
}

TEST_F(RewardsTest, DealOpensOnItsLevelAndSellsALeadingCarOfItsCategoryAtTheDiscount) {
    // Prices are kept per category, not per car: entry 2 is the price of cars 18 to 26. At 30%
    // off, the panel has to show 1750.
    Controller().carPrices.at(2) = 2500;
    ReachLevelAfter(4, {DealAt(5, 2, 30.f)});
    ASSERT_TRUE(DealShown());
    EXPECT_FALSE(Ui().startMenuCanvas->activeSelf());
    const int car = CurrentDeal().carIndex;
    EXPECT_GE(car, 18);
    EXPECT_LE(car, 26);
    EXPECT_EQ(CurrentDeal().category, 2);
    EXPECT_EQ(Ui().dealPriceText->text, "1750");
    EXPECT_EQ(CardTitles(Ui().dealPointCenter.Get()), std::vector<std::string>{CarName(car)});
    auto* badge = Ui().dealPointCenter->GetComponentInChildren<CardController>()->transform().GetChild(0)->GetChild(2);
    EXPECT_TRUE(badge->gameObject().activeSelf());
    EXPECT_EQ(badge->GetChild(0)->gameObject().GetComponent<P::Text>()->text, "-30%");
}

TEST_F(RewardsTest, DealIsBoughtWithCashOrTakenByVideoWhenTheCashIsShort) {
    struct Case {
        const char* label;
        int wallet;
        int walletAfter;
        bool video;
    };
    // The price is 2500 less 30%, so 1750. A wallet of 2000 pays it and keeps 250; a wallet of
    // 1000 falls short and stays whole, because the video takes the place of the payment.
    for (Case c : {Case{"cash", 2000, 250, false}, Case{"video", 1000, 1000, true}}) {
        SCOPED_TRACE(c.label);
        // SetUp's changes went to the controller of the first launch, so each relaunched game is
        // given them again, and the reference is taken anew.
        Relaunch([&] {
            GameController& g = Controller();
            g.adUnlockableCars.assign(36, false);
            g.gifts.clear();
            OwnOnly({0});
            g.currentCarIndex = 0;
            g.carPrices.at(2) = 2500;
            ReachLevelAfter(4, {DealAt(5, 2, 30.f), DealAt(9, 1, 10.f)});
            ASSERT_TRUE(DealShown());
            // Copied now, because the purchase moves the deal index to 1 and CurrentDeal() then
            // names the deal of level 9.
            const int car = CurrentDeal().carIndex;
            g.coins = c.wallet;
            Click(Ui().dealBuyButton.Get());
            if (c.video) {
                // Short of cash: the card gives way to the video offer and nothing is paid.
                EXPECT_TRUE(Ui().dealAdPopup->activeInHierarchy());
                EXPECT_FALSE(Ui().dealPointCenter->gameObject().activeSelf());
                // 1 means the car is still locked, 0 that the player owns it. Opening the video
                // offer alone must not unlock it.
                EXPECT_EQ(g.carsLocked.at(car), 1);
                Click(Ui().dealVideoButton.Get());
                ASSERT_TRUE(UntilAdEnds());
            } else {
                EXPECT_EQ(g.currentCarIndex, car) << "the bought car is driven";
                EXPECT_EQ(g.currentCar->name, CarName(car));
            }
            EXPECT_EQ(g.carsLocked.at(car), 0);
            EXPECT_EQ(g.coins, c.walletAfter);
            EXPECT_EQ(g.currentDealIndex, 1) << "the next deal waits for its level";
            EXPECT_FALSE(Ui().dealCanvas->activeSelf());
            EXPECT_TRUE(Ui().startMenuCanvas->activeSelf());
            // The fallback of 0 differs from the expected value here and in the next check, so a
            // value that was never saved fails the test.
            EXPECT_EQ(P::SaveStore::Current().Load(SaveKeys::currentDealIndex, 0), 1);
            EXPECT_EQ(P::SaveStore::Current().Load(SaveKeys::coins, 0), c.walletAfter);
        });
    }
}

TEST_F(RewardsTest, DealOfALevelReachedThroughTheLoadingSceneIsOffered) {
    ReachLevelAfter(10, {DealAt(11, 1, 40.f)});
    // Ten times the usual limit, as the loading scene has to pass before the panel can open. The
    // price is awaited separately by DealShown.
    ASSERT_TRUE(StepUntil([&] { return Ui().dealCanvas->activeSelf(); }, 1200));
    EXPECT_EQ(Controller().level, 11);
    ASSERT_TRUE(DealShown());
    EXPECT_TRUE(CurrentDeal().carPicked);
}

TEST_F(RewardsTest, DealPassedUnseenDoesNotHoldBackTheNextOne) {
    // The game moves from level 5 to 6, so the deal of level 3 is already behind. The index has to
    // step over it to reach the deal of level 6.
    ReachLevelAfter(5, {DealAt(3, 1, 30.f), DealAt(6, 2, 20.f)});
    ASSERT_TRUE(DealShown());
    EXPECT_EQ(Controller().currentDealIndex, 1);
    EXPECT_EQ(CurrentDeal().category, 2);
}

TEST_F(RewardsTest, DealNeverSellsAnOwnedOrReservedCar) {
    struct Case {
        const char* label;
        int category;
        std::set<int> owned;
        int reservedByGift;  // -1: none
        int first, last;     // where the sold car must be; -1: no deal at all
    };
    // In each case the first car of the wanted category (0, 9 or 27) is owned or promised by a
    // gift. The deal is then expected in another category: from 0 in 1, from 1 in 2, and from 3
    // round to 1, with category 0 left out.
    const Case cases[] = {
        {"category 0 with the starting car owned moves on to category 1", 0, {0}, -1, 9, 17},
        {"a reserved gift car heads category 1", 1, {0}, 9, 18, 26},
        {"category 3 empty moves on to category 1", 3, {0, 27}, -1, 9, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Relaunch([&] {
            GameController& g = Controller();
            g.adUnlockableCars.assign(36, false);
            // Locking everything first makes the case's own set the only cars the player has,
            // whatever the relaunched game started with.
            for (int& locked : g.carsLocked) locked = 1;
            for (int car : c.owned) g.carsLocked.at(car) = 0;
            g.gifts.clear();
            // A gift for level 40 is still far ahead at level 5, so its car stays reserved
            // throughout the case.
            if (c.reservedByGift >= 0) g.gifts = {GiftAt(40, 0, c.reservedByGift)};
            ReachLevelAfter(4, {DealAt(5, c.category, 25.f)});
            ASSERT_TRUE(DealShown());
            EXPECT_GE(CurrentDeal().carIndex, c.first);
            EXPECT_LE(CurrentDeal().carIndex, c.last);
        });
    }
    // Nothing left to sell in categories 1 to 3: no panel.
    Relaunch([&] {
        GameController& g = Controller();
        for (int car = 9; car < 36; ++car) g.carsLocked.at(car) = 0;
        ReachLevelAfter(4, {DealAt(5, 1, 25.f)});
        // A panel that must not open gives nothing to wait for, so the game runs for a second
        // before the check.
        Seconds(1.f);
        EXPECT_FALSE(Ui().dealCanvas->activeSelf());
    });
}

TEST_F(RewardsTest, DealCardDressedAgainKeepsItsCategory) {
    ReachLevelAfter(4, {DealAt(5, 2, 30.f)});
    ASSERT_TRUE(DealShown());
    const int first = CurrentDeal().carIndex;
    auto* panel = Ui().dealCanvas->GetComponent<GetReward>();

    // By now carIndex holds a car's number and no longer the category, and dressing the card again
    // must not take one for the other.
    panel->SpawnReward();
    Seconds(0.1f);
    EXPECT_EQ(CurrentDeal().carIndex, first) << "a car still for sale is shown again";
    EXPECT_EQ(CardTitles(Ui().dealPointCenter.Get()), std::vector<std::string>{CarName(first)});

    // The shown car went to the player meanwhile: the card picks another of the same category.
    Controller().carsLocked.at(first) = 0;
    panel->SpawnReward();
    Seconds(0.1f);
    EXPECT_EQ(CurrentDeal().category, 2);
    EXPECT_NE(CurrentDeal().carIndex, first);
    EXPECT_GE(CurrentDeal().carIndex, 18);
    EXPECT_LE(CurrentDeal().carIndex, 26);
    // Exactly one card: the new one replaces the old and does not join it under the anchor.
    EXPECT_EQ(CardTitles(Ui().dealPointCenter.Get()).size(), 1u);
}

TEST_F(RewardsTest, CarAndCashGiftShowsBothCardsPaysOnceAndReachesTheGarage) {
    GameController& g = Controller();
    g.gifts = {GiftAt(5, 700, 12)};
    // The player drives an owned car other than the gifted one, so a gift that switched cars by
    // itself would show.
    g.currentCarIndex = 3;
    g.carsLocked.at(3) = 0;
    const int wallet = g.coins;
    CompleteLevel(4);
    EXPECT_EQ(g.currentGiftIndex, 1);
    EXPECT_TRUE(Ui().giftCanvas->activeSelf());
    EXPECT_EQ(CardTitles(Ui().giftPointLeft.Get()), std::vector<std::string>{CarName(12)});
    EXPECT_EQ(CardTitles(Ui().giftPointRight.Get()), std::vector<std::string>{"700"});
    EXPECT_TRUE(Ui().giftBackButton->gameObject().activeSelf());
    EXPECT_EQ(g.carsLocked.at(12), 0);
    EXPECT_EQ(g.currentCarIndex, 3) << "the player keeps driving the car they chose";
    EXPECT_EQ(g.coins, wallet + 700) << "the cash card pays; the level end does not pay again";

    // The last gift is behind: the next level end grants and pays nothing more.
    Click(Ui().giftBackButton.Get());
    EXPECT_FALSE(Ui().giftCanvas->activeSelf());
    // CompleteLevel begins at the start menu, so the game first has to leave the level end and
    // show the start button again.
    g.NextLevel();
    ASSERT_TRUE(StepUntil([&] { return Ui().startButton->activeInHierarchy(); }));
    CompleteLevel(5);
    // With a single gift in the list, index 1 is already past its end. The second level end has to
    // leave it there and look nothing up.
    EXPECT_EQ(g.currentGiftIndex, 1);
    EXPECT_EQ(g.coins, wallet + 700);
    EXPECT_FALSE(Ui().giftCanvas->activeSelf());

    // In the garage the gifted car is an owned one, without its "unlock at level" badge.
    g.NextLevel();
    ASSERT_TRUE(StepUntil([&] { return Ui().startButton->activeInHierarchy(); }));
    OpenGarage();
    Ui().CheckCarsButtons(12);
    EXPECT_FALSE(CarButton(12).unlockDayGO->parentObject()->activeSelf());
    EXPECT_EQ(P::SaveStore::Current().Load(SaveKeys::currentGiftIndex, 0), 1);
}

TEST_F(RewardsTest, CashGiftFliesOneCoinPerTenIntoTheLevelWallet) {
    GameController& g = Controller();
    g.gifts = {GiftAt(5, 250)};
    const int wallet = g.coins;
    CompleteLevel(4);
    EXPECT_FALSE(Ui().giftCanvas->activeSelf()) << "cash alone shows no card";
    // CompleteLevel cleared this counter, so the 250 is the gift's alone. The player's wallet has
    // to rise by the same 250 once, not once for the coins and again for the level end.
    EXPECT_EQ(g.currentCoins, 250) << "25 coins of 10 landed on the level-complete wallet";
    EXPECT_EQ(g.coins, wallet + 250);
}

TEST_F(RewardsTest, RewardPanelShowsTheCarThenTheCashThenItsBackButton) {
    auto& rewards = *Controller().GetComponent<RewardController>();
    RewardSystem::Reward reward = GiftAt(1, 300, 20).reward;
    const int wallet = Controller().coins;
    // The sequence runs across frames, so the checks look at two moments: after 0.4 seconds only
    // the car card is out, and after 1.4 seconds the cash card and the back button have followed.
    rewards.StartSequence(rewards.UpdateRewardPanelCoroutine(reward));
    Seconds(0.4f);
    EXPECT_EQ(CardTitles(Ui().rewardPointLeft.Get()), std::vector<std::string>{CarName(20)});
    EXPECT_TRUE(CardTitles(Ui().rewardPointRight.Get()).empty());
    EXPECT_FALSE(Ui().rewardBackButton->gameObject().activeSelf());
    Seconds(1.f);
    EXPECT_EQ(CardTitles(Ui().rewardPointRight.Get()), std::vector<std::string>{"300"});
    EXPECT_TRUE(Ui().rewardBackButton->gameObject().activeSelf());
    EXPECT_EQ(Controller().carsLocked.at(20), 0);
    EXPECT_EQ(Controller().coins, wallet + 300);
}
