// Saved progress: the fresh-install defaults, the key catalogue, the length rule, damaged indexes, and saving
// when the phone pauses or quits.
#include <gtest/gtest.h>

#include <functional>

#include "game/FlowWorld.h"
#include "persistence/SaveKeys.h"
#include "platform/services/SocialSdk.h"

using namespace Tavrix;
using namespace Tavrix::Testing;
using Platform::SaveFile;
using Platform::SaveStore;

namespace {

// Runs the game scene against a save store and checks what start-up reads, repairs and writes
// back. A test puts values into the store first, then opens the scene, because the controller
// takes its progress from the store at that point. It then inspects the controller, the saved keys
// or the platform services. Relaunch runs its callback as a later launch: the store keeps its
// contents, while the scene has to be opened and the controller fetched again inside the callback.
class SaveProgressTest : public FlowWorld {
protected:
    SaveStore& Store() { return SaveStore::Current(); }
};

}  // namespace

TEST_F(SaveProgressTest, FreshInstallStartsFromTheBuiltInValuesAndAsksForConsent) {
    OpenGameScene();
    GameController& c = Controller();
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.coins, 0);
    EXPECT_EQ(c.speedUpgradeLevel, 1);
    EXPECT_EQ(c.brakeUpgradeLevel, 1);
    EXPECT_EQ(c.accelerationUpgradeLevel, 1);
    EXPECT_EQ(c.soundActive, 1);
    EXPECT_EQ(c.vibrationActive, 1);
    EXPECT_EQ(c.carsCurrentColorIndex.size(), 36u);
    EXPECT_EQ(c.carsCurrentColorIndex[1], 11);
    EXPECT_EQ(c.adUnlockableCars[8], true);
    EXPECT_EQ(c.adUnlockableCars[9], false);
    EXPECT_EQ(c.adUnlockableCarsRemainingAds[0], 1);
    EXPECT_EQ(c.adUnlockableCarsRemainingAds[9], 0);

    // The canvas is dereferenced on the next line, so a missing one must end the test first.
    ASSERT_TRUE(c.uIManager->consentCanvas);
    EXPECT_TRUE(c.uIManager->consentCanvas->activeSelf()) << "undecided consent opens the consent panel";
    EXPECT_EQ(c.nonpersonalizedads, 0);
    EXPECT_EQ(c.nonpersonalizedanalytics, 0);
    EXPECT_FALSE(Store().Exists(SaveKeys::nonpersonalizedads)) << "saved only with the next SaveProgress";

    EXPECT_FLOAT_EQ(c.tutorialTime, 5.f);
    // The flag is already stored once the first scene has opened, without a call to SaveProgress.
    // The default passed here is false, so true can only come from the store.
    EXPECT_TRUE(Store().Load(SaveKeys::tutorial, false));
    // The restart stands for a later level start: the hint time goes from the first launch's 5 s
    // to 10 s.
    c.Restart(false);
    Frames(2);
    EXPECT_FLOAT_EQ(c.tutorialTime, 10.f) << "every later level start shows the hint for 10 s";
}

TEST_F(SaveProgressTest, SaveProgressWritesTheCatalogueAndALaterLaunchReadsItBack) {
    OpenGameScene();
    GameController& c = Controller();
    // The values from here on differ from the fresh-install ones, so a field that is not saved or
    // not read back shows up as its default after the relaunch.
    c.coins = 1234;
    c.level = 3;
    c.currentCarIndex = 1;
    c.gameFinishedCount = 2;
    c.currentGiftIndex = 4;
    c.currentDealIndex = 5;
    // Has to equal the day of the month the clock shows after the two-day advance below; change
    // one and the other must follow.
    c.currentDay = 17;
    c.speedUpgradeLevel = 6;
    c.brakeUpgradeLevel = 7;
    c.accelerationUpgradeLevel = 8;
    c.soundActive = 0;
    c.vibrationActive = 0;
    c.graphicsActive = 0;
    c.nonpersonalizedads = 1;
    c.nonpersonalizedanalytics = 1;
    c.consentAwaitingAnswer = false;  // the consent screen was answered: the consents are saved from now on
    c.carsLocked[1] = 0;  // the car driven is one the player owns
    c.carsLocked[5] = 0;
    c.carsCurrentColorIndex[2] = 9;
    c.adUnlockableCars[20] = true;
    c.adUnlockableCarsRemainingAds[20] = 3;
    c.SaveProgress();

    // Kept in alphabetical order, because the vector comparison below checks order as well as
    // content. A newly saved key has to be inserted at its sorted place.
    const std::vector<std::string> expected = {"accelerationUpgradeLevel",
                                               "adUnlockableCars",
                                               "adUnlockableCarsRemainingAds",
                                               "brakeUpgradeLevel",
                                               "carsLocked",
                                               "coins",
                                               "currentCarColorIndex",
                                               "currentCarIndex",
                                               "currentDay",
                                               "currentDealIndex",
                                               "currentGiftIndex",
                                               "gameFinishedCount",
                                               "graphicsActive",
                                               "level",
                                               "nonpersonalizedads",
                                               "nonpersonalizedanalytics",
                                               "soundActive",
                                               "speedUpgradeLevel",
                                               "tutorial",
                                               "vibrationActive"};
    // The daily challenges and the test drive save their own keys when they start; SaveProgress writes the rest.
    const auto progressKeys = [&](SaveFile file) {
        std::vector<std::string> keys = Store().Keys(file);
        // Removes the keys that belong to other features, so the comparison does not depend on
        // whether those features have already started and saved.
        std::erase_if(keys, [](const std::string& key) {
            for (const char* own : {SaveKeys::currentBatch, SaveKeys::nextTime, SaveKeys::currentBatchCarsUsed,
                                    SaveKeys::currentBatchCarsDisabled, SaveKeys::carList, SaveKeys::currentChallenges,
                                    SaveKeys::currentChallenge, SaveKeys::currentTier, SaveKeys::currentBonusPrize,
                                    SaveKeys::allChalangesCompleted, SaveKeys::bonusPrizeReceived, SaveKeys::resetTime}) {
                // One side is a std::string, so this compares the characters and not the pointers.
                if (key == own) return true;
            }
            return false;
        });
        return keys;
    };
    EXPECT_EQ(progressKeys(SaveFile::One), expected);
    // Progress goes to the first save file alone; a key written to the second would go unnoticed
    // by the check above.
    EXPECT_TRUE(progressKeys(SaveFile::Two).empty());
    EXPECT_EQ(c.uIManager->coinsText->text, "1234") << "the wallet texts follow every save";

    // Two days on, the 17th: the saved day is today's (another day would be replaced by today's at start-up).
    Platform::Clock::Advance(2 * 24 * 3600.0);
    // Everything inside uses next, fetched after the scene is opened again; c refers to the
    // controller of the earlier launch.
    Relaunch([&] {
        OpenGameScene();
        GameController& next = Controller();
        EXPECT_EQ(next.coins, 1234);
        EXPECT_EQ(next.level, 3);
        EXPECT_EQ(next.currentCarIndex, 1);
        EXPECT_EQ(next.gameFinishedCount, 2);
        EXPECT_EQ(next.currentGiftIndex, 4);
        EXPECT_EQ(next.currentDealIndex, 5);
        EXPECT_EQ(next.currentDay, 17);
        EXPECT_EQ(next.speedUpgradeLevel, 6);
        EXPECT_EQ(next.brakeUpgradeLevel, 7);
        EXPECT_EQ(next.accelerationUpgradeLevel, 8);
        EXPECT_EQ(next.soundActive, 0);
        EXPECT_EQ(next.vibrationActive, 0);
        EXPECT_EQ(next.graphicsActive, 0);
        EXPECT_EQ(next.nonpersonalizedads, 1);
        EXPECT_EQ(next.nonpersonalizedanalytics, 1);
        EXPECT_EQ(next.carsLocked[5], 0);
        EXPECT_EQ(next.carsCurrentColorIndex[2], 9);
        EXPECT_TRUE(next.adUnlockableCars[20]);
        EXPECT_EQ(next.adUnlockableCarsRemainingAds[20], 3);
        EXPECT_FALSE(next.uIManager->consentCanvas->activeSelf()) << "a decided consent keeps the panel closed";
        // The saved number and the consent are opposites: nonpersonalizedads 1 is passed on as
        // consent false, and 0 as consent true.
        EXPECT_EQ(Platform::AdMediation::Instance().Consent(), std::optional<bool>(false));
        EXPECT_FALSE(Platform::Analytics::Instance().IsEventSubmissionEnabled());
        // The saved soundActive 0 is applied at start-up to the listener, not merely read into the
        // field.
        EXPECT_FLOAT_EQ(Platform::Engine::Current().System<Platform::AudioSystem>().listenerVolume(), 0.f);
    });
}

// A stored list is fitted to the 36 cars of this build. The 30-entry lists are too short and gain
// built-in values at the end, the 40-entry list is too long and loses its last four, and the
// 36-entry list is taken as it is.
TEST_F(SaveProgressTest, StoredArraysFollowTheLengthRule) {
    // Saved by a build with fewer cars (an update added some) or more (cars were removed).
    Store().Save(SaveKeys::carsLocked, std::vector<int>(30, 0));
    Store().Save(SaveKeys::adUnlockableCars, std::vector<bool>(30, true));
    std::vector<int> colours(40);
    // Gives neighbouring entries different values, so a shifted list would be noticed: entry 35
    // must still hold 35 % 12 = 11 after the cut.
    for (int i = 0; i < 40; ++i) colours[i] = i % 12;
    Store().Save(SaveKeys::currentCarColorIndex, colours);
    Store().Save(SaveKeys::adUnlockableCarsRemainingAds, std::vector<int>(36, 4));

    OpenGameScene();
    GameController& c = Controller();
    // The size is asserted before the loops index up to 35.
    ASSERT_EQ(c.carsLocked.size(), 36u);
    EXPECT_EQ(c.carsLocked[29], 0);
    for (int i = 30; i < 36; ++i) EXPECT_EQ(c.carsLocked[i], 1) << "new car " << i << " starts locked";
    ASSERT_EQ(c.adUnlockableCars.size(), 36u);
    EXPECT_TRUE(c.adUnlockableCars[29]);
    for (int i = 30; i < 36; ++i) EXPECT_FALSE(c.adUnlockableCars[i]) << i;
    ASSERT_EQ(c.carsCurrentColorIndex.size(), 36u) << "entries of removed cars are dropped";
    EXPECT_EQ(c.carsCurrentColorIndex[35], 35 % 12);
    EXPECT_EQ(c.adUnlockableCarsRemainingAds, std::vector<int>(36, 4)) << "same length: replaced as stored";
}

// A stored value the game cannot use costs that key alone, and the game stays playable: the car driven is owned, and
// the next save writes back a good value rather than the damage.
TEST_F(SaveProgressTest, AnUnusableStoredValueFallsBackForItsKeyAlone) {
    struct Case {
        const char* name;
        // Writes the bad value into the store. It is a callback because it has to run inside the
        // relaunch, just before the scene opens.
        std::function<void()> damage;
        bool builtInLocks;  // the lock list stays the built-in one
    };
    const Case cases[] = {
        {"lock list stored as text", [&] { Store().Save(SaveKeys::carsLocked, std::string("garbage")); }, true},
        {"lock list of floats", [&] { Store().Save(SaveKeys::carsLocked, std::vector<float>{0.5f}); }, true},
        {"every car locked, the first driven",
         [&] {
             Store().Save(SaveKeys::carsLocked, std::vector<int>(36, 1));
             Store().Save(SaveKeys::currentCarIndex, 0);
         },
         false},
        {"the car driven is locked",
         [&] {
             // Car 1 is locked here and is also the one driven. The checks accept either repair,
             // unlocking it or switching to an owned car, since they look up the lock of whichever
             // car is current afterwards.
             Store().Save(SaveKeys::carsLocked, std::vector<int>{0, 1, 0});
             Store().Save(SaveKeys::currentCarIndex, 1);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Relaunch([&] {
            // Good values are stored beside the damaged key, to show that the damage does not
            // spread to them. They must be in place before OpenGameScene.
            Store().Save(SaveKeys::level, 2);
            Store().Save(SaveKeys::coins, 900);
            c.damage();
            OpenGameScene();
            GameController& controller = Controller();
            EXPECT_EQ(controller.level, 2) << "other keys are read as stored";
            EXPECT_EQ(controller.coins, 900);
            // Guards the lookup below against an empty list.
            ASSERT_FALSE(controller.carsLocked.empty());
            EXPECT_EQ(controller.carsLocked[static_cast<std::size_t>(controller.currentCarIndex)], 0)
                << "driving car " << controller.currentCarIndex << ", which the player does not own";
            // With the stored list unusable, the built-in one applies, and in it car 0 is owned.
            if (c.builtInLocks) {
                EXPECT_EQ(controller.carsLocked[0], 0);
            }
            controller.SaveProgress();
            // The empty default makes a missing or still unusable list fail the next assertion
            // instead of passing as a good one.
            auto saved = Store().Load(SaveKeys::carsLocked, std::vector<int>{});
            ASSERT_FALSE(saved.empty());
            EXPECT_EQ(saved[static_cast<std::size_t>(controller.currentCarIndex)], 0) << "the damage was written back";
            // The store outlives the relaunch, so both keys are removed to keep this case's damage
            // out of the next one. Some cases write only the lock list and would otherwise inherit
            // the car index.
            Store().Delete(SaveKeys::carsLocked);
            Store().Delete(SaveKeys::currentCarIndex);
        });
    }
}

// Two stored entries leave 34 to fill. The checks take the first added entry and the last, 2 and
// 35, to cover both ends of the padding.
TEST_F(SaveProgressTest, ShortColourArrayIsPaddedWithColourOne) {
    Store().Save(SaveKeys::currentCarColorIndex, std::vector<int>{4, 4});
    OpenGameScene();
    auto& colours = Controller().carsCurrentColorIndex;
    EXPECT_EQ(colours[0], 4);
    EXPECT_EQ(colours[1], 4);
    EXPECT_EQ(colours[2], 1);
    EXPECT_EQ(colours[35], 1);
}

// The two indexes are repaired differently. A level goes to the nearest valid one: 7 becomes 3,
// and 0 or -4 becomes 1. A car outside the list goes back to the first: 5 becomes 0, not the last
// car 1, and -1 becomes 0 too. The pair 2 and 0 is valid and must stay as it is.
TEST_F(SaveProgressTest, SavedIndexesOutsideTheListsAreBroughtIntoRange) {
    struct Case {
        int savedLevel;
        int savedCar;
        int level;
        int car;
    };
    // Three levels and two cars in this build.
    for (Case c : {Case{7, 1, 3, 1}, Case{0, 5, 1, 0}, Case{-4, -1, 1, 0}, Case{2, 0, 2, 0}}) {
        Store().Save(SaveKeys::level, c.savedLevel);
        Store().Save(SaveKeys::currentCarIndex, c.savedCar);
        // Both cars are owned, so a changed car index comes from the range rule and not from the
        // rule that the driven car must be unlocked.
        Store().Save(SaveKeys::carsLocked, std::vector<int>{0, 0});
        Relaunch([&] {
            // Starts capturing before the scene opens, because the repairs and their messages
            // happen during start-up.
            Platform::ScopedLogCapture log;
            OpenGameScene();
            GameController& controller = Controller();
            EXPECT_EQ(controller.level, c.level) << "saved level " << c.savedLevel;
            EXPECT_EQ(controller.currentCarIndex, c.car) << "saved car " << c.savedCar;
            // A corrected number is not enough: the level object must exist, and its name must
            // match the corrected level.
            ASSERT_TRUE(controller.currentLevel) << "a level was built";
            EXPECT_EQ(controller.currentLevel->name, "Level" + std::to_string(c.level));
            // Compares two truths, so it works both ways: a repair must log an error, and the
            // valid pair must log none.
            EXPECT_EQ(log.ErrorCount() > 0, c.savedLevel != c.level || c.savedCar != c.car);
        });
    }
}

TEST_F(SaveProgressTest, UndecidedConsentIsNotPassedToTheAdService) {
    // -1 stands for undecided. The ad service must then see no value at all, which differs from a
    // refusal, while the stored 0 further down reaches it as consent true.
    Store().Save(SaveKeys::nonpersonalizedads, -1);
    OpenGameScene();
    EXPECT_FALSE(Platform::AdMediation::Instance().Consent().has_value());
    EXPECT_TRUE(Controller().uIManager->consentCanvas->activeSelf());

    Store().Save(SaveKeys::nonpersonalizedads, 0);
    Relaunch([&] {
        OpenGameScene();
        EXPECT_EQ(Platform::AdMediation::Instance().Consent(), std::optional<bool>(true));
    });
}

TEST_F(SaveProgressTest, PlayTimeAddsThisLaunchToEarlierOnesAtQuit) {
    Store().Save(SaveKeys::playTime, 300.f);
    OpenGameScene();
    // The earlier total is loaded unchanged; this launch's share is added when the game quits.
    EXPECT_FLOAT_EQ(Controller().playTime, 300.f);
    while (Platform::Time::realtimeSinceStartup() < 120.0 - 1e-6) engine().RunFrame(0.25f);
    engine().SendApplicationQuit();
    // 300 s from before plus 120 s of this launch make 420. The loop can overshoot by a frame of
    // 0.25 s, which the tolerance of 0.3 covers.
    EXPECT_NEAR(Store().Load(SaveKeys::playTime, 0.f), 420.f, 0.3f);
}

TEST_F(SaveProgressTest, CashEarnedSinceTheLastSaveSurvivesAPauseOrAQuit) {
    OpenGameScene();
    GameController& c = Controller();
    c.coins += 150;  // a fare, paid straight into the wallet
    // No SaveProgress call comes before this, so the stored 150 must be the work of the pause
    // itself.
    engine().SendApplicationPause(true);
    EXPECT_EQ(Store().Load(SaveKeys::coins, 0), 150);
    Frames(1);  // the social SDK finishes initialising
    // Counted after the SDK is ready and compared as a difference, so activations reported during
    // start-up do not matter.
    const int activations = Platform::SocialSdk::Instance().activationCount();
    engine().SendApplicationPause(false);
    EXPECT_EQ(Platform::SocialSdk::Instance().activationCount(), activations + 1) << "a resume reports activation";

    c.coins += 70;
    // The total is written, not the gain since the pause: 150 + 70 = 220.
    engine().SendApplicationQuit();
    EXPECT_EQ(Store().Load(SaveKeys::coins, 0), 220);
}

TEST_F(SaveProgressTest, AnAdUnlockWaitingTimeGoesOnAcrossLaunches) {
    // Read from the clock once and kept, so the loaded time can be compared exactly with the one
    // stored.
    const Platform::DateTime next = Platform::Clock::Now().AddHours(1);
    Store().Save(SaveKeys::unlockCarNextTime, next);
    OpenGameScene();
    GameController& c = Controller();
    // Must hold a value before it is dereferenced on the next line.
    ASSERT_TRUE(c.unlockCarNextTime.has_value());
    EXPECT_EQ(*c.unlockCarNextTime, next);
    EXPECT_FALSE(c.unlockCarAvailable) << "the waiting time still runs";
}
