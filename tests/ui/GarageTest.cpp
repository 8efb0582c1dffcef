// The garage of the shipped game: its pages and layouts, choosing and buying cars, the random draw, the badges of
// reserved cars, the view's props, and what it keeps across a relaunch.
#include <gtest/gtest.h>

#include <algorithm>

#include "car/CarController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "ui/GarageWorld.h"
#include "ui/ShopController.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

// Cars are counted in pages of nine, so car n sits on page n / 9: page 1 holds cars 9 to 17 and
// page 2 cars 18 to 26. The cases set ownership with OwnOnly, open the garage, act through the
// interface and then read back the controller's state. Most expected numbers below follow from
// this page rule and the fixture's price tables.
class GarageTest : public GarageWorld {
protected:
    // Prices of the examples below, nothing marked for videos and no gift holding a car back.
    GarageTest() {
        // The constructor only stores this function. The price lists have one entry per category,
        // while the video lists have one per car, 36 in all, and must keep that size because cases
        // write to them by car index.
        tune = [](GameController& c) {
            c.randomCarPrices = {1000, 1000, 1000, 1000};
            c.randomCarPriceIncreases = {250, 250, 250, 250};
            c.carPrices = {2500, 6000, 12000, 28000};
            c.adUnlockableCars.assign(36, false);
            c.adUnlockableCarsRemainingAds.assign(36, 0);
            c.gifts.clear();
            c.buySpecificCar = true;
        };
    }
    // The interface's own button, pressed: what its click is wired to runs.
    static void Click(P::SceneObject* button) {
        // A failed ASSERT leaves only this helper, not the calling test. The click is then
        // skipped, and the caller carries on to its own checks.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->activeInHierarchy());
        button->GetComponent<P::Button>()->Click();
    }
    // The coroutine handle doubles as the draw's state: it is set while a draw runs and empty once
    // it has ended.
    bool DrawRunning() { return static_cast<bool>(Ui().buyRandomCarCoroutine); }
    // The wait is bounded, so callers assert the result; otherwise a draw that never ends would
    // let them check a half-finished state.
    bool UntilDrawEnds() {
        return StepUntil([&] { return !DrawRunning(); }, 60 * 5);
    }
};

}  // namespace

TEST_F(GarageTest, RandomPriceRisesWithEveryOwnedCarOfThePageAndTheDrawGivesOneOfItsCars) {
    OwnOnly({0, 9, 10});
    OpenGarage();
    ShowPage(1);
    // Only cars of the shown page raise the price. Cars 9 and 10 count and car 0 does not: 1000 +
    // 2 * 250 = 1500.
    EXPECT_EQ(PerLayoutText(Ui().buyRandomCarPriceTexts), "1500");
    EXPECT_TRUE(Interactable(PerLayout(Ui().buyRandomButtons)));

    // The wallet holds exactly the price, so a balance of 0 right after the call shows that the
    // draw is paid for at its start, not when the car is handed over.
    Controller().coins = 1500;
    Ui().BuyRandomCar();
    EXPECT_EQ(Controller().coins, 0);
    ASSERT_TRUE(DrawRunning());
    EXPECT_FALSE(Ui().closePanelButton->interactable) << "no leaving while the draw decides";
    EXPECT_FALSE(Interactable(PerLayout(Ui().buyRandomButtons)));
    ASSERT_TRUE(UntilDrawEnds());

    EXPECT_EQ(Owned(), 4);
    // The drawn car also becomes the current one, which is how the test learns the result. Page 1
    // without the owned 9 and 10 leaves 11 to 17.
    const int drawn = Controller().currentCarIndex;
    EXPECT_GE(drawn, 11);
    EXPECT_LE(drawn, 17);
    EXPECT_EQ(Controller().carsLocked[static_cast<std::size_t>(drawn)], 0);
    EXPECT_TRUE(Ui().closePanelButton->interactable);
    Ui().ChangeCategory();
    // The drawn car is the page's third owned one, so the next draw costs 1000 + 3 * 250 = 1750.
    EXPECT_EQ(PerLayoutText(Ui().buyRandomCarPriceTexts), "1750");
    EXPECT_EQ(DesignEvents("UI:Shop:BuyRandom"), 1);
}

TEST_F(GarageTest, APageWithOneCandidateIsDecidedAfterSevenTenthsAndAFlip) {
    OwnOnly({0, 9, 10, 11, 12, 13, 14, 16, 17});  // car 15 is the page's only locked car
    OpenGarage();
    ShowPage(1);
    // Start from a car other than 15, so that a selection of 15 can only come from the draw.
    Ui().currentSelectedCar = 0;
    Ui().BuyRandomCarRewarded();
    Seconds(0.68f);
    EXPECT_NE(Ui().currentSelectedCar, 15) << "nothing is shown before 0.7 s";
    // 0.68 + 0.05 = 0.73 s, just past the decision. The car is already shown as selected but stays
    // locked, because ownership follows only after the flip.
    Seconds(0.05f);
    EXPECT_EQ(Ui().currentSelectedCar, 15);
    EXPECT_EQ(Controller().carsLocked[15], 1);
    // At 0.86 s the flip is over: the car is unlocked, made current and the coroutine handle is
    // cleared.
    Seconds(0.13f);
    EXPECT_FALSE(DrawRunning());
    EXPECT_EQ(Controller().carsLocked[15], 0);
    EXPECT_EQ(Controller().currentCarIndex, 15);
}

TEST_F(GarageTest, TheDrawStaysOnThePageItWasPaidForAndHandsTheMoneyBackWhenNothingIsLeftThere) {
    OwnOnly({0, 9, 10, 11, 12, 13, 14, 15, 16});  // page 1 holds car 17 only; page 2 is all locked
    OpenGarage();
    ShowPage(1);
    // Eight cars of the page are owned, so the price is 1000 + 8 * 250 = 3000.
    const int price = Ui().RandomCarPrice(1);
    Controller().coins = price;
    Ui().BuyRandomCar();
    Ui().CategoryScroller()->GoToScreen(2, true);  // the player looks at another page meanwhile
    ASSERT_TRUE(UntilDrawEnds());
    EXPECT_EQ(Controller().carsLocked[17], 0);
    // Page 2 was in view when the draw ended. Had the draw followed the view, one of these nine
    // cars would now be unlocked.
    for (int car = 18; car < 27; ++car) EXPECT_EQ(Controller().carsLocked[static_cast<std::size_t>(car)], 1) << car;

    // The page's last car goes another way while the draw runs: it ends without a car and refunds.
    OwnOnly({0, 9, 10, 11, 12, 13, 14, 15});
    // The view was left on page 2 above, and BuyRandomCar takes its page from the view at the
    // moment of the call.
    ShowPage(1);
    Controller().coins = Ui().RandomCarPrice(1);
    // Keep the amount paid, here 1000 + 7 * 250 = 2750. Unlocking cars 16 and 17 below raises the
    // page's price to 3250, so asking for the price again would not give the sum to be refunded.
    const int paid = Controller().coins;
    Ui().BuyRandomCar();
    Seconds(0.3f);
    Controller().carsLocked[16] = 0;
    Controller().carsLocked[17] = 0;
    ASSERT_TRUE(UntilDrawEnds());
    EXPECT_EQ(Controller().coins, paid);
    // The eight cars set above plus the two unlocked by hand; the draw itself added none.
    EXPECT_EQ(Owned(), 10);
    EXPECT_TRUE(Ui().closePanelButton->interactable);
    EXPECT_FALSE(Interactable(PerLayout(Ui().buyRandomButtons))) << "nothing left to draw on the page";
}

TEST_F(GarageTest, EveryPurchaseNeedsTheFullPriceAndNotACoinMore) {
    // With no video to be had, coins are the only way to pay, and the attempt that is one coin
    // short has to fail.
    P::AdSettings noVideos;
    noVideos.fillRate = 0.f;
    Ads().SetSettings(noVideos);
    OwnOnly({0});
    OpenGarage();
    struct Case {
        const char* what;
        std::function<int()> prepare;  // sets the scene up and returns the price
        std::function<void()> buy;
        std::function<bool()> bought;
    };
    // The order matters: the cases run on one garage and each inherits the scene left by the one
    // before. For each case prepare runs once and buy twice, first short of coins and then with
    // the exact price.
    const Case cases[] = {
        {"paint",
         [&] {
             Ui().SelectCar(0);
             Ui().SelectColor(3);
             return Controller().colorPrice;
         },
         [&] { Click(PerLayout(Ui().buySkinButtons)); }, [&] { return Controller().carsCurrentColorIndex[0] == 3; }},
        // A direct purchase charges the selected car's own category, whichever page the view shows.
        {"a car",
         [&] {
             // Car 20 belongs to category 2 at 12000. Page 0 is shown on purpose: if the view set
             // the price, the label would read 2500.
             ShowPage(2);
             CarButton(20).ChangeCarButton();
             ShowPage(0);
             EXPECT_EQ(PerLayoutText(Ui().buyCarPriceTexts), "12000");
             return 12000;
         },
         [&] { Click(PerLayout(Ui().buyCarButtons)); }, [&] { return Controller().carsLocked[20] == 0; }},
        {"a random draw",
         [&] {
             ShowPage(1);
             return Ui().RandomCarPrice(1);
         },
         [&] { Click(PerLayout(Ui().buyRandomButtons)); }, [&] { return DrawRunning(); }},
        // The upgrade cards are on the start menu, where the garage leads back to.
        {"an upgrade",
         [&] {
             // The draw bought by the previous case is still running and keeps the garage from
             // being closed, so it has to end first.
             EXPECT_TRUE(UntilDrawEnds());
             Ui().CloseShopButton();
             return Upgrades().CalculateSpeedUpgradePrice();
         },
         [&] { Click(&Ui().speedButtonTransform->gameObject()); }, [&] { return Controller().speedUpgradeLevel == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int price = c.prepare();
        ASSERT_GT(price, 0);
        // The start menu's cards are drawn against the wallet as it is when the menu opens.
        Controller().coins = price - 1;
        Ui().UpdateSpeedUpgradeButton();
        c.buy();
        EXPECT_FALSE(c.bought());
        EXPECT_EQ(Controller().coins, price - 1);
        // Put away the offer a refused purchase may have opened, so that the second attempt starts
        // from the same screen.
        Ui().watchAnAdPanel->SetActive(false);
        Controller().coins = price;
        Ui().UpdateSpeedUpgradeButton();
        c.buy();
        EXPECT_TRUE(c.bought());
        EXPECT_EQ(Controller().coins, 0);
    }
    // The shop reports every purchase asked for, paid or not.
    EXPECT_EQ(DesignEvents("UI:Shop:BuyCar"), 2);
    EXPECT_EQ(DesignEvents("UI:Shop:BuyRandom"), 2);
    EXPECT_EQ(DesignEvents("UI:Shop:BuyPaint"), 2);
}

TEST_F(GarageTest, ReservedAndVideoCarsWearTheirBadgesAndCannotBeBoughtOrDrawn) {
    GameController& c = Controller();
    // The key 12 is the level shown on the badge and the last value is the reserved car. Both this
    // and the video marks are set before the garage opens, so its buttons are built with them.
    c.gifts = {{12, {"", false, 0, true, 20}}};
    c.adUnlockableCars[4] = c.adUnlockableCars[7] = true;
    c.adUnlockableCarsRemainingAds[4] = 2;
    c.adUnlockableCarsRemainingAds[7] = 1;
    {
        OwnOnly({0});
        OpenGarage();
        CarButtonController& gift = CarButton(20);
        ASSERT_TRUE(gift.unlockLevelGO->activeSelf());
        EXPECT_EQ(gift.unlockLevelGO->GetComponentInChildren<P::Text>(true)->text, "UNLOCK AT LEVEL 12");
        EXPECT_TRUE(gift.unlockDayGO->parentObject()->activeSelf());
        EXPECT_FALSE(Ui().IsDrawCandidate(20));
        gift.ChangeCarButton();
        EXPECT_FALSE(Interactable(PerLayout(Ui().buyCarButtons))) << "a gift car is not sold";

        EXPECT_EQ(CarButton(4).unlockAdsGO->transform().GetChild(1)->gameObject().GetComponent<P::Text>()->text, "X2");
        Ui().SelectCar(4);
        P::SceneObject* buy = PerLayout(Ui().buyCarButtons);
        // The buy button serves video cars as well. Its second child is the video part, which
        // holds the play offer as child 0 and the notice naming the car to unlock first as child
        // 1.
        P::SceneObject* video = &buy->transform().GetChild(1)->gameObject();
        EXPECT_TRUE(video->activeSelf());
        EXPECT_TRUE(video->transform().GetChild(0)->gameObject().activeSelf());
        EXPECT_TRUE(Interactable(buy));
        // Car 7 stays blocked in both rounds: owning car 4 does not by itself lift the notice, and
        // its count of remaining videos stays at 2.
        for (bool firstOwned : {false, true}) {
            Controller().carsLocked[4] = firstOwned ? 0 : 1;
            Ui().SelectCar(7);
            EXPECT_FALSE(Interactable(buy)) << "videos unlock the marked cars in order";
            P::SceneObject* notice = &video->transform().GetChild(1)->gameObject();
            EXPECT_TRUE(notice->activeSelf());
            EXPECT_EQ(notice->GetComponentInChildren<P::Text>(true)->text, "UNLOCK " + Controller().cars[4].name);
        }

        EXPECT_FALSE(CarButton(0).unlockDayGO->parentObject()->activeSelf()) << "an owned car wears no badge";
        Controller().buySpecificCar = false;
        Ui().SelectCar(0);
        CarButton(25).ChangeCarButton();
        EXPECT_EQ(Ui().currentSelectedCar, 7) << "without single-car sales a locked car's button does nothing";
    }
}

TEST_F(GarageTest, TheNotificationDotLooksAtTheBasePriceOfCategoriesZeroTwoAndThree) {
    // Everything is owned except cars 9 to 17, the whole of category 1.
    OwnOnly({0, 1, 2, 3, 4, 5, 6, 7, 8, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35});
    Controller().coins = 1000;  // enough for category 1's base price, its only locked cars
    Ui().CheckShopItemAvailable();
    EXPECT_FALSE(Ui().shopButtonNotification->gameObject().activeSelf());
    // Car 30 is in category 3. With eight cars owned there a draw would cost 1000 + 8 * 250 =
    // 3000, yet 1000 coins light the dot, since it compares with the base price alone.
    Controller().carsLocked[30] = 1;
    Ui().CheckShopItemAvailable();
    EXPECT_TRUE(Ui().shopButtonNotification->gameObject().activeSelf());
    Controller().coins = 999;
    Ui().CheckShopItemAvailable();
    EXPECT_FALSE(Ui().shopButtonNotification->gameObject().activeSelf());
}

TEST_F(GarageTest, LeavingTheGarageDrivesTheChosenCar) {
    OwnOnly({0, 9});
    OpenGarage();
    EXPECT_EQ(DesignEvents("UI:Shop:Clicked"), 1);
    EXPECT_FALSE(Ui().startMenuCanvas->activeSelf());
    ShowPage(1);
    // Pressing an owned car's button makes it current at once, with no purchase, and swaps the
    // model on display.
    CarButton(9).ChangeCarButton();
    EXPECT_EQ(Controller().currentCarIndex, 9);
    EXPECT_TRUE(Ui().carDummies[9]->activeSelf());
    EXPECT_FALSE(Ui().carDummies[0]->activeSelf());
    Ui().CloseShopButton();
    Seconds(0.1f);
    EXPECT_FALSE(Ui().carsCanvas->activeSelf());
    EXPECT_TRUE(Ui().startMenuCanvas->activeSelf());
    ASSERT_TRUE(Controller().currentCar);
    EXPECT_EQ(Controller().currentCar->name, Controller().cars[9].carTemplate->name());
}

TEST_F(GarageTest, ABoughtCarPaintAndUpgradeSurviveARelaunch) {
    OwnOnly({0});
    OpenGarage();
    Controller().coins = 100000;
    ShowPage(2);
    CarButton(20).ChangeCarButton();
    Ui().BuyCarButton();
    // The paint bought next goes to the selected car, so the test stops here if the purchase did
    // not make car 20 current.
    ASSERT_EQ(Controller().currentCarIndex, 20);
    Ui().SelectColor(5);
    Ui().BuyColor(false);
    // Upgrades start at level 1, so two presses give the level 3 expected after the relaunch.
    Ui().PressBrakeUpgradeButton();
    Ui().PressBrakeUpgradeButton();
    Ui().CloseShopButton();
    // Read after the last purchase, so the saved balance can be compared without adding up the
    // prices.
    const int wallet = Controller().coins;

    Relaunch([&] {
        GameController& c = Controller();
        EXPECT_EQ(c.carsLocked[20], 0);
        EXPECT_EQ(c.currentCarIndex, 20);
        EXPECT_EQ(c.carsCurrentColorIndex[20], 5);
        EXPECT_EQ(c.brakeUpgradeLevel, 3);
        EXPECT_EQ(c.coins, wallet);
        // The car on the road is the bought one, in its paint, with the bought braking.
        ASSERT_TRUE(c.currentCar);
        EXPECT_EQ(c.currentCar->name, c.cars[20].carTemplate->name());
        auto* body = c.currentCar->transform().GetChild(0)->gameObject().GetComponentInChildren<P::Renderer>(true);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->materials.front(), c.cars[20].materials[5]);
        EXPECT_FLOAT_EQ(c.currentCar->GetComponent<CarController>()->braking, c.CalculateBrake());
        EXPECT_EQ(Ui().brakeLevelText->text, "LEVEL 3");
    });
}

TEST_F(GarageTest, EachLayoutShowsItsOwnPagesAndResetCyclesToTheNext) {
    // Layout 2 is opened first so that the reset below has to wrap round to layout 0.
    OpenGarage(static_cast<int>(CarPanelLayouts::DefaultButtons));
    auto shown = [&](int layout) { return Ui().backgroundsContainer->GetChild(layout)->gameObject().activeSelf(); };
    EXPECT_EQ(Ui().categoryScrollers[2]->pageCount(), 4);
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
    Ui().CategoryButton(3);
    Seconds(0.1f);
    EXPECT_EQ(Ui().categoryText->text, "Legendary");

    Ui().ResetShop();
    // The rebuild takes some frames; both the canvas and the new layout's pages must be there
    // before anything is checked.
    ASSERT_TRUE(StepUntil([&] { return Ui().carsCanvas->activeSelf() && Ui().categoryScrollers[0]->pageCount() > 0; }));
    Seconds(0.1f);
    EXPECT_EQ(Ui().carPanelLayout, static_cast<int>(CarPanelLayouts::Switch));
    EXPECT_EQ(Ui().categoryScrollers[2]->pageCount(), 0);
    EXPECT_EQ(Ui().categoryScrollers[0]->pageCount(), 4);
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(2));
    // Empty entries do not count, so all 36 buttons must exist again after the rebuild, nine on
    // each of the four pages.
    EXPECT_EQ(std::count_if(Ui().carButtons.begin(), Ui().carButtons.end(), [](auto& b) { return bool(b); }), 36);

    // The switch layout takes turns between the car grid and the paint grid.
    P::SceneObject* cars = &Ui().backgroundsContainer->GetChild(0)->GetChild(0)->GetChild(0)->gameObject();
    P::SceneObject* paints = &Ui().backgroundsContainer->GetChild(0)->GetChild(0)->GetChild(1)->gameObject();
    EXPECT_TRUE(cars->activeSelf());
    EXPECT_FALSE(paints->activeSelf());
    Ui().ShopSwitch();
    EXPECT_FALSE(cars->activeSelf());
    EXPECT_TRUE(paints->activeSelf());
    // The label names the grid the button leads to, not the one on show: with the paints open it
    // reads "CARS".
    P::SceneObject* switchButton = P::SceneObject::FindWithTag("switchButton");
    EXPECT_EQ(switchButton->transform().GetChild(0)->gameObject().GetComponent<P::Text>()->text, "CARS");
    Ui().ShopSwitch();
    EXPECT_TRUE(cars->activeSelf());
}

TEST_F(GarageTest, PropsInFrontOfTheCameraHideAndOnesARebuildDestroyedAreDropped) {
    OpenGarage();
    Seconds(0.5f);
    auto* shop = Ui().carsCanvas->GetComponent<ShopController>();
    ASSERT_NE(shop, nullptr);
    const P::Transform& eye = P::Camera::main()->transform();
    P::SceneObject& prop = P::CreateObject("Crate");
    prop.tag = "GarageItem";
    prop.AddComponent<P::BoxCollider>().size = P::Vec3{1.f};
    auto& look = prop.AddComponent<P::MeshRenderer>();
    // Three units straight ahead of the camera, so the prop stands in its view.
    prop.transform().SetPosition(eye.position() + eye.forward() * 3.f);
    Seconds(0.1f);
    ASSERT_EQ(shop->hideableObjects.size(), 1u);
    // Only the renderer is switched off; the prop itself stays in the scene.
    EXPECT_FALSE(look.enabled());

    // From here on `look` refers to a destroyed component and must not be read. The shop has to
    // drop its own entry for the prop on a later update.
    P::Destroy(&prop);
    Seconds(0.1f);
    EXPECT_TRUE(shop->hideableObjects.empty());
}
