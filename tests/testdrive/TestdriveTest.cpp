// The test drive: batches and their entries, the growing cooldown under a moving clock, the strikes of a drive,
// the batch change by level, the drive started by its video, and the prices of the offer.
#include <gtest/gtest.h>

#include "car/CarController.h"
#include "game/FlowWorld.h"
#include "persistence/SaveKeys.h"
#include "platform/services/AdMediation.h"
#include "platform/widgets/Button.h"
#include "testdrive/TestdriveController.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

using P::Clock;

// Tests set batches and owned first, then call Open, and after that work on the test drive
// directly or through Drive.
class TestdriveTest : public FlowWorld {
protected:
    TestdriveTest() {
        // The function reads batches and owned when it is called, not here, so values a test
        // assigns before Open still count.
        configure = [this](GameController& c) {
            // 36 cars, 9 a category; only the first is owned unless a test says otherwise.
            const Car first = c.cars.front();
            c.cars.assign(36, first);
            for (int i = 0; i < 36; ++i) c.cars[static_cast<std::size_t>(i)].name = "Car" + std::to_string(i);
            // 1 is locked and 0 is owned. The indexes in owned are not checked, so they must stay
            // below 36.
            c.carsLocked.assign(36, 1);
            c.carsLocked[0] = 0;
            for (int car : owned) c.carsLocked[static_cast<std::size_t>(car)] = 0;
            c.testDriveString = batches;
            c.testDriveTimerWaitTime = 5;
        };
    }
    void SetUp() override {
        FlowWorld::SetUp();
        P::AdSettings settings;
        // A full fill rate and a half-second video let a test that waits one second count on the
        // reward. The settings go both to the default and to the instance in use.
        settings.fillRate = 1.f;
        settings.videoSeconds = 0.5f;
        settings.order = P::AdCallbackOrder::RewardFirst;
        P::AdMediation::SetDefaultSettings(settings);
        P::AdMediation::Instance().SetSettings(settings);
    }
    // The button is made by hand after the scene is up, so that tests can read its interactable
    // flag. The returned reference belongs to this scene and must not be used after a relaunch.
    TestdriveController& Open() {
        OpenGameScene(1);
        Frames(2);
        TestdriveController& t = Testdrive();
        t.tryButton = &Create("TryButton").AddComponent<P::Button>();
        return t;
    }
    // The component is dereferenced unchecked, so the game scene must be open.
    TestdriveController& Testdrive() { return *Controller().GetComponent<TestdriveController>(); }
    std::vector<int> Row(int batch) { return Testdrive().carsList[static_cast<std::size_t>(batch)]; }
    // A drive of entry `entry` as its video's reward starts it.
    void Drive(int entry) {
        // The entry is a position in the current batch, not a car index: in the default first
        // batch, entry 1 is car 12.
        Testdrive().SelectCar(entry);
        Controller().currentTryCar = Testdrive().selectedCar;
        Controller().TryCar();
    }

    // An underscore parts the batches and a dot the entries: batch 0 is cars 3, 12 and 20, batch 1
    // is cars 5, 14 and 30.
    std::string batches = "3.12.20_5.14.30";
    std::vector<int> owned;
};

TEST_F(TestdriveTest, CooldownsGrowWithTheDrivesOfTheDay) {
    TestdriveController& t = Open();
    // The configured wait is 5 minutes, and the expected extra doubles with each drive: 0.5, 1, 2,
    // then 4 minutes.
    const double minutes[] = {5.5, 6, 7, 9};
    for (int tries = 0; tries < 4; ++tries) {
        t.triesCount = tries;
        t.DisableTestDrive();
        EXPECT_NEAR(t.nextTime->SecondsSince(Clock::Now()) / 60.0, minutes[tries], 1e-3) << "drive " << tries + 1;
    }
    t.defaultWaitTime = 0;
    t.DisableTestDrive();
    RunSeconds(0.1f);
    EXPECT_TRUE(t.testDriveAvailable) << "no wait configured: the countdown ends at once";
}

TEST_F(TestdriveTest, ADriveAfterMidnightStartsTheCooldownsAgainFromTheShortestAndTheDayIsKept) {
    // The test world's clock stands at noon on the 15th.
    TestdriveController& t = Open();
    EXPECT_EQ(Controller().currentDay, 15) << "the day seen at start-up";
    Drive(0);
    Controller().EndTestDrive();
    Drive(1);
    Controller().EndTestDrive();
    EXPECT_EQ(t.triesCount, 2);
    Clock::Advance(12.5 * 3600.0);  // half past midnight
    Drive(2);
    // On the same day a third drive would have waited 7 minutes and brought the count to 3.
    EXPECT_NEAR(t.nextTime->SecondsSince(Clock::Now()) / 60.0, 5.5, 1e-3) << "the first cooldown of the day";
    EXPECT_EQ(t.triesCount, 1);
    EXPECT_EQ(Controller().currentDay, 16);
    Controller().SaveProgress();
    // The default of 0 is no day of a month, so a key that was never saved fails here.
    EXPECT_EQ(P::SaveStore::Current().Load(SaveKeys::currentDay, 0), 16);
}

TEST_F(TestdriveTest, TheOfferSellsAtFullPriceOrAtTheSalePercentageOff) {
    TestdriveController& t = Open();
    Controller().carPrices = {1999, 5000, 9000, 20000};  // the price of each category
    // With nine cars a category, cars 0 to 8 take the first price, so cars 3 and 4 both cost 1999.
    t.selectedCar = 3;                                   // a Generic car: 1999
    EXPECT_EQ(t.FullPrice(), 1999);
    EXPECT_EQ(t.SalePrice(), 1400);
    // 1500 covers the sale price but not the full one, so the purchase can only go through at
    // 1400, leaving 100.
    Controller().coins = 1500;
    t.BuyCarOffer();
    EXPECT_EQ(Controller().carsLocked[3], 0);
    EXPECT_EQ(Controller().coins, 100);
    EXPECT_EQ(Controller().currentCarIndex, 3);
    t.selectedCar = 4;
    t.BuyCarButton();
    EXPECT_EQ(Controller().carsLocked[4], 1) << "100 does not buy a 1999 car";
    EXPECT_EQ(Controller().coins, 100);
}

TEST_F(TestdriveTest, EntriesMapToLockedCarsOrToNoCar) {
    struct Case {
        const char* what;
        std::string batches;
        std::vector<int> owned;
        std::vector<int> row;  // -2: any locked Sport car
    };
    // In the last case car 0 is owned by default, so owning 1 to 8 as well leaves the first
    // category without a locked car to step in. In the third, 99 lies past the 36 cars.
    const Case cases[] = {
        {"locked cars stay", "3.12.20", {}, {3, 12, 20}},
        {"an owned Sport car gives way to a locked Sport car", "3.12.20", {12}, {3, -2, 20}},
        {"a car past the list is no car", "3.99", {}, {3, -1}},
        {"a category with no locked car empties the entry and the rest of the batch",
         "1.12.20",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {-1, -1, -1}},
    };
    for (const Case& k : cases) {
        batches = k.batches;
        owned = k.owned;
        // A new store in memory keeps the drives and purchases of one case out of the next. It is
        // in place before the relaunch reads it.
        P::SaveStore::OpenInMemory();
        FlowWorld::Relaunch([&] {
            TestdriveController& t = Open();
            // This ASSERT leaves only the lambda: it guards the indexing below, and the next case
            // still runs.
            ASSERT_EQ(Row(0).size(), k.row.size()) << k.what;
            for (std::size_t i = 0; i < k.row.size(); ++i) {
                const int car = Row(0)[i];
                if (k.row[i] == -2) {
                    // Cars 9 to 17 are the second category. The test for a locked car also rules
                    // out car 12, which this case owns.
                    EXPECT_TRUE(car >= 9 && car <= 17 && Controller().carsLocked[car] == 1) << k.what << ": " << car;
                } else {
                    EXPECT_EQ(car, k.row[i]) << k.what;
                }
                EXPECT_EQ(t.EntryCar(static_cast<int>(i)) == nullptr, car < 0) << k.what;
                EXPECT_EQ(t.currentBatchCars[i] == nullptr, car < 0) << k.what;
            }
            t.SelectCar(static_cast<int>(k.row.size()) - 1);  // an entry of no car selects nothing
            t.SelectCar(7);
            EXPECT_EQ(t.EntryCar(7), nullptr);
        });
    }
}

TEST_F(TestdriveTest, TheBatchMovesOnAtLevelsOneSixteenAndThirtyOneAndNeverPastTheLast) {
    TestdriveController& t = Open();
    // The steps run on one controller in this order. There are only two batches, so levels 31 and
    // 46 stay on index 1, and level 1 at the end checks that the batch also goes back.
    const struct { int level, batch; } steps[] = {{16, 1}, {20, 1}, {31, 1}, {46, 1}, {1, 0}};
    for (const auto& s : steps) {
        Controller().level = s.level;
        GameController::OnNextLevel.Raise();
        EXPECT_EQ(t.currentBatch, s.batch) << "level " << s.level;
        EXPECT_EQ(t.currentBatchCars.size(), Row(t.currentBatch).size());
    }
}

TEST_F(TestdriveTest, ACrashStrikesOnlyTheCarBeingDrivenDuringItsDrive) {
    TestdriveController& t = Open();
    Drive(0);
    EXPECT_TRUE(t.currentBatchCarsUsed[0]);
    t.SelectCar(1);  // the garage's selection moves on while the first car is out on its drive
    CarController::OnCrashed.Raise();
    EXPECT_TRUE(t.currentBatchCarsDisabled[0]);
    EXPECT_FALSE(t.currentBatchCarsDisabled[1]);

    Controller().EndTestDrive();
    EXPECT_FALSE(Controller().isInTryMode);
    // Entry 1 is still the selected one, so a strike that went by the selection alone would show
    // up on it.
    CarController::OnCrashed.Raise();
    EXPECT_FALSE(t.currentBatchCarsDisabled[1]) << "a crash in the player's own car strikes nothing";
}

TEST_F(TestdriveTest, ASecondDriveStrikesTheCarAndTheEndOfTheCooldownKeepsItUnavailable) {
    TestdriveController& t = Open();
    Drive(1);
    Controller().EndTestDrive();
    Drive(1);
    EXPECT_TRUE(t.currentBatchCarsDisabled[1]);
    EXPECT_EQ(t.triesCount, 2);
    t.SelectCar(1);
    // The second drive's cooldown is 6 minutes, so 10 are past its end; the frames run next let
    // the countdown notice.
    Clock::Advance(10 * 60.0);
    RunSeconds(1.5f);
    EXPECT_TRUE(t.testDriveAvailable);
    EXPECT_FALSE(t.tryButton->interactable) << "the struck car stays unavailable when the wait is over";
    t.SelectCar(2);
    // Entry 2 was not driven, so its working button shows that the strike belongs to the entry and
    // not to the whole offer.
    EXPECT_TRUE(t.tryButton->interactable);
}

TEST_F(TestdriveTest, AMovedClockNeverMakesTheCooldownLongerThanItsLength) {
    TestdriveController& t = Open();
    t.DisableTestDrive();     // 5.5 minutes
    // Left alone, the end time would now be 65.5 minutes away; the check below wants it pulled
    // back to at most 330 seconds.
    Clock::Advance(-3600.0);  // summer time ends: the wall clock repeats an hour
    RunSeconds(1.5f);
    EXPECT_LE(t.nextTime->SecondsSince(Clock::Now()), 5.5 * 60.0);
    EXPECT_FALSE(t.testDriveAvailable);
    Clock::Advance(25 * 3600.0);
    RunSeconds(1.5f);
    EXPECT_TRUE(t.testDriveAvailable);
}

TEST_F(TestdriveTest, TheTryVideoStartsTheDriveOfTheSelectedCar) {
    TestdriveController& t = Open();
    t.SelectCar(2);
    t.TryCarButton();
    // One second is enough for the half-second video to end and its reward to start the drive.
    RunSeconds(1.f);
    EXPECT_TRUE(Controller().isInTryMode);
    // Entry 2 of the first batch is car 20.
    EXPECT_EQ(Controller().currentTryCar, 20);
    EXPECT_TRUE(t.currentBatchCarsUsed[2]);
    EXPECT_FALSE(t.testDriveAvailable) << "the cooldown runs";
    EXPECT_FALSE(Controller().alternativeCar) << "not the alternative-car replay";
    bool logged = false;
    for (const auto& e : P::Analytics::Instance().Events()) logged |= e.name == "trycar_event";
    EXPECT_TRUE(logged);
}

}  // namespace
