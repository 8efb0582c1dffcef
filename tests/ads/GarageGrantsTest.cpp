// What the garage's rewarded videos grant: each reward reaches its effect once, and a stray closed callback
// afterwards grants nothing more.
#include <gtest/gtest.h>

#include "car/CarController.h"
#include "ui/GarageWorld.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

// Plays garage rewards through to the end of their videos and checks what each one changed. A
// table supplies the set-up, the request and a measure of the effect for each reward, and one loop
// runs them all, each in its own relaunch. The measure is read after the video and again after an
// extra closed callback, and must give the same total both times. A second test follows one
// upgrade to the car already on the road.
class GarageGrantsTest : public GarageWorld {};

}  // namespace

// Effects are totals counted from a known start, not differences, so a second grant in a counting
// case would push the result past the expected number.
TEST_F(GarageGrantsTest, EachGarageRewardReachesItsEffectExactlyOnce) {
    struct Case {
        const char* kind;
        std::function<void()> prepare;
        std::function<void()> watch;  // asks for the video as the interface does
        std::function<int()> effect;  // counts what the grant changed
        int expected;
    };
    // The table's lambdas capture these two by reference. They are null while the table is built
    // and are set inside each relaunch, before any lambda runs.
    GameController* c = nullptr;
    UIManager* ui = nullptr;
    // The paint case selects the colour after the current one, wrapping from 11 to 0, so its
    // effect reads 0 until the grant.
    const Case cases[] = {
        {"Paint", [&] { ui->SelectColor((c->carsCurrentColorIndex[0] + 1) % 12); }, [&] { ui->RewardedColorButton(); },
         [&] { return c->carsCurrentColorIndex[0] == ui->CurrentSelectedColor() ? 1 : 0; }, 1},
        {"RandomCarRewarded",
         [&] {
             ShowPage(1);
             c->adUnlockableCars.assign(36, false);
         },
         [&] { c->ShowRandomCarRewardedRewarded(); },
         [&] {
             // The draw runs as a coroutine, so the count waits for it to finish. Subtracting 1
             // leaves out car 0, owned from the start.
             StepUntil([&] { return !ui->buyRandomCarCoroutine; }, 60 * 5);
             return Owned() - 1;
         },
         1},
        {"UnlockCar",
         [&] {
             c->adUnlockableCars[1] = true;
             // Two videos are needed, so one grant leaves 1 and the effect is 2 - 1 = 1; the car
             // itself need not be unlocked yet.
             c->adUnlockableCarsRemainingAds[1] = 2;
         },
         [&] { CarButton(1).ShowRewarded(); }, [&] { return 2 - c->adUnlockableCarsRemainingAds[1]; }, 1},
        {"DealCar",
         [&] {
             c->deals = {{0, 30.f, 22, 0, 2, true}};  // its card has picked car 22
             // Starting from index 0, a grant adds 1 for car 22 unlocked and 1 for the index
             // moving on, hence the expected 2.
             c->currentDealIndex = 0;
         },
         [&] { c->ShowDealRewarded(); }, [&] { return (c->carsLocked[22] == 0 ? 1 : 0) + c->currentDealIndex; }, 2},
        {"WinCar",
         [&] {
             c->adUnlockableCars.assign(36, false);
             // The canvas starts hidden, so finding it active afterwards shows that the grant
             // opened the garage.
             ui->carsCanvas->SetActive(false);
         },
         [&] { ui->WinCarRewardedButton(); },
         [&] {
             // The garage opens on the first page and draws one of its cars.
             StepUntil([&] { return ui->carsCanvas->activeSelf() && !ui->buyRandomCarCoroutine; }, 60 * 6);
             // Car 0 is already owned and is left out. One car drawn among 1 to 8 plus the open
             // canvas gives the expected 2.
             int drawnOnFirstPage = 0;
             for (int car = 1; car < 9; ++car) drawnOnFirstPage += c->carsLocked[static_cast<std::size_t>(car)] == 0;
             return drawnOnFirstPage + (ui->carsCanvas->activeSelf() ? 1 : 0);
         },
         2},
        {"SpeedUpgrade", [] {}, [&] { c->ShowRewardedSpeedUpgrade(); }, [&] { return c->speedUpgradeLevel - 1; }, 1},
        {"BrakeUpgrade", [] {}, [&] { c->ShowRewardedBrakeUpgrade(); }, [&] { return c->brakeUpgradeLevel - 1; }, 1},
        {"AccelerationUpgrade", [] {}, [&] { c->ShowRewardedAccelerationUpgrade(); },
         [&] { return c->accelerationUpgradeLevel - 1; }, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind);
        Relaunch([&] {
            // Taken anew in every relaunch, since the pointers from the previous case belong to an
            // earlier launch.
            c = &Controller();
            ui = &Ui();
            // The effects rely on this start: any other owned car would be counted as a grant.
            OwnOnly({0});
            OpenGarage();
            test.prepare();
            // Read after the set-up and before the request, so that only the video's own effect on
            // the wallet is compared.
            const int coins = c->coins;
            test.watch();
            ASSERT_TRUE(Ads().IsShowing());
            ASSERT_TRUE(UntilAdEnds());
            EXPECT_EQ(test.effect(), test.expected);
            c->RewardedVideoAdClosedEvent();  // a stray close grants nothing
            // Gives a wrongly repeated grant time to show before the effect is measured again.
            Seconds(0.1f);
            EXPECT_EQ(test.effect(), test.expected);
            EXPECT_EQ(c->coins, coins) << "a video's grant costs nothing";
            EXPECT_EQ(DesignEvents("UI:Shop:BuyPaint"), 0) << "paint by video is not a paid paint job";
        });
    }
}

TEST_F(GarageGrantsTest, AWatchedUpgradeVideoReachesTheCarOnTheRoadAtOnce) {
    GameController& c = Controller();
    // The component is taken before the video and checked after it, so the upgrade has to reach
    // this very car, not one set up later.
    CarController& car = *c.currentCar->GetComponent<CarController>();
    c.ShowRewardedAccelerationUpgrade();
    ASSERT_TRUE(UntilAdEnds());
    EXPECT_EQ(c.accelerationUpgradeLevel, 2);
    // Compared with the controller's own calculation at the new level, so retuning the
    // acceleration figures does not break the test.
    EXPECT_FLOAT_EQ(car.acceleration, c.CalculateAcceleration());
    EXPECT_EQ(Ui().accelerationLevelText->text, "LEVEL 2");
}
