// Remote configuration: read once per installation on the first launch whose fetch succeeds, the loading scene
// waiting for the fetch, and the parsing of the configuration strings into the game's lists.
#include <gtest/gtest.h>

#include "game/FlowWorld.h"
#include "persistence/SaveKeys.h"

using namespace Tavrix;
using namespace Tavrix::Testing;
using Platform::SaveFile;
using Platform::SaveStore;

namespace {

// Tests on the start-up path of the remote values. A test that needs a document or other built-in
// values sets remoteSource or configure before the call that starts the program. Two start-ups are
// compared by giving the second one to Relaunch as a lambda.
class RemoteConfigTest : public FlowWorld {
protected:
    // Tests that the key exists in the second save file, whatever its value. It outlives a
    // relaunch, so it tells whether this installation has ever read remote values, not whether
    // this launch did.
    bool RemoteValuesRead() { return SaveStore::Current().Exists(SaveKeys::remoteConfigs, SaveFile::Two); }
    // The count covers one launch: the first test expects one activation_event before Relaunch and
    // none after it.
    int NamedEvents(const std::string& name) { return Platform::Analytics::Instance().CountNamed("named", name); }

    // Runs the program start and records whether the game scene ever opened before the fetch had ended.
    void LaunchWatchingTheHold() {
        Platform::Engine::Current().scenes().LoadScene(0);
        openedBeforeFetchEnded = false;
        // ASSERT_ macros compile only in functions returning void, so the finding goes into a
        // member instead of a return value. A failure here ends this helper but not the test that
        // called it.
        ASSERT_TRUE(StepUntil([&] {
            int active = ActiveScene();
            bool inGame = active == 1 || active == 2;
            // Checked on every step, before the controller is asked for, so a scene that opens too
            // early is caught even while it is still starting up. Once set, the flag stays set for
            // the rest of the launch.
            if (inGame && !RemoteConfigLoader::fetchCompleted) openedBeforeFetchEnded = true;
            // The order matters: Instance() has to be non-null before Controller() is used, and
            // the launch counts as done only when the controller has initialised.
            return inGame && GameController::Instance() && Controller().initialised;
        }));
    }
    // Describes the latest launch only, as LaunchWatchingTheHold clears it each time.
    bool openedBeforeFetchEnded = false;
};

// Mixes bare numbers with numbers in strings, since both have to be read. A gift entry is level,
// money flag, money, car flag and car index: "5.1.500.0.0" gives 500 money at level 5, and
// "10.0.0.1.12" gives car 12 at level 10.
const char* kRemoteDocument = R"({
    "LEVELS_ORDER": "3_1_2",
    "REWARDED_MONEY": 500,
    "CASH_EARNED_GOOD_RIDE": "45",
    "TOP_SPEED_MULTIPLIER": 1.5,
    "ENABLE_BLOWER": false,
    "GIFT_REWARDS_STRING": "5.1.500.0.0_10.0.0.1.12",
    "CAR_SPEED_MAX": "12.5_14",
    "AD_FREQUENCY_LEVELS": 2
})";

}  // namespace

// Two launches of one installation: the first reads the document, the second must run without any
// fetch and keep just the level order from it.
TEST_F(RemoteConfigTest, FirstLaunchOnlineWaitsForTheFetchAndReadsTheValuesOnce) {
    remoteSource = WriteRemoteConfig(kRemoteDocument);
    Boot();
    LaunchWatchingTheHold();
    EXPECT_FALSE(openedBeforeFetchEnded) << "the first launch holds the game scene until the fetch has ended";
    EXPECT_TRUE(RemoteConfigLoader::remoteConfigsAvailable);

    Frames(2);  // the controller reads the values one frame after its start-up
    GameController& c = Controller();
    EXPECT_TRUE(RemoteValuesRead());
    EXPECT_EQ(c.rewardedMoney, 500);
    EXPECT_EQ(c.cashEarnedGoodRide, 45);
    EXPECT_FLOAT_EQ(c.topSpeedMultiplier, 1.5f);
    EXPECT_FALSE(c.enableBlower);
    EXPECT_FLOAT_EQ(c.reviveDistanceOffset, -16.f) << "a key the document lacks keeps its built-in value";
    // Order entries are 1-based names of levels, so "3_1_2" puts Level3 at index 0 and Level1 at
    // index 1.
    EXPECT_EQ(c.levels[0].name, "Level3");
    EXPECT_EQ(c.levels[1].name, "Level1");
    Frames(2);  // the level built before the values came gives way to the one the order puts first
    ASSERT_TRUE(c.currentLevel);
    EXPECT_EQ(c.currentLevel->name, "Level3");
    EXPECT_EQ(c.currentLevelTemplate, c.levels[0].levelTemplate) << "the checkpoints read are the built level's";
    // The rebuild replaces the first start before the player saw it: still one start, and still the first one.
    EXPECT_EQ(Platform::Analytics::Instance().CountNamed("progression", "Level 1"), 1);
    EXPECT_EQ(Platform::Analytics::Instance().CountNamed("design", "LevelStart: Level:1:0"), 1);
    EXPECT_FLOAT_EQ(c.tutorialTime, 5.f) << "the first level start of the install keeps the short tutorial hint";
    ASSERT_EQ(c.gifts.size(), 2u);
    EXPECT_EQ(c.gifts[1].reward.rewardCarIndex, 12);
    EXPECT_EQ(c.interstitialShowIndex, 2);
    // The document also sets a top speed multiplier of 1.5; had it been applied, the speed would
    // be 18.75.
    EXPECT_FLOAT_EQ(carTemplates[0]->GetComponent<CarController>()->maxSpeed, 12.5f)
        << "the remote pass writes car stats without the multiplier";
    EXPECT_TRUE(c.PlayerSkillVariables.UseDVR);
    EXPECT_EQ(NamedEvents("activation_event"), 1);
    EXPECT_TRUE(SaveStore::Current().Exists(SaveKeys::coins)) << "progress is saved once the values are read";

    Relaunch([&] {
        LaunchWatchingTheHold();
        // Holds only if fetchCompleted is false again in the new launch, though the first one left
        // it true. A leftover true would hide that the scene opened without waiting.
        EXPECT_TRUE(openedBeforeFetchEnded) << "later launches do not wait for a fetch";
        Frames(2);
        GameController& next = Controller();
        EXPECT_EQ(Platform::RemoteConfigService::Instance().fetchCount(), 0);
        EXPECT_EQ(next.rewardedMoney, 300) << "later launches parse the built-in values again";
        // but the saved level is a position in the remote order: that order stays, or the player would meet a
        // level again in another place and miss one
        EXPECT_EQ(next.levels[0].name, "Level3");
        EXPECT_EQ(next.levels[1].name, "Level1");
        EXPECT_FALSE(next.PlayerSkillVariables.UseDVR);
        EXPECT_EQ(NamedEvents("activation_event"), 0);
    });
}

// Separates an absent key, which leaves the field as configured, from a key present with an empty
// value, which overwrites it: the gift string becomes empty and the flag false.
TEST_F(RemoteConfigTest, KeysTheDocumentLacksKeepTheirValuesAndEmptyOnesReadAsEmpty) {
    configure = [](GameController& c) {
        c.cashEarnedOkRide = 7;
        c.levelsOrder = "2_1_3";
        c.carSpeedMax = "9_9";
    };
    remoteSource = WriteRemoteConfig(R"({"REWARDED_MONEY": 500, "GIFT_REWARDS_STRING": "", "ENABLE_BLOWER": ""})");
    Boot();
    Launch();
    Frames(2);
    GameController& c = Controller();
    ASSERT_TRUE(RemoteValuesRead());
    EXPECT_EQ(c.rewardedMoney, 500);
    EXPECT_FALSE(c.enableBlower) << "a key present with an empty value reads false";
    EXPECT_EQ(c.giftRewardsString, "");
    // Everything else stands as built: fares, level order, car stats, timers.
    EXPECT_EQ(c.cashEarnedOkRide, 7);
    EXPECT_EQ(c.levelsOrder, "2_1_3");
    EXPECT_EQ(c.levels[0].name, "Level2");
    EXPECT_EQ(c.carSpeedMax, "9_9");
    EXPECT_FLOAT_EQ(carTemplates[0]->GetComponent<CarController>()->maxSpeed, 9.f);
    EXPECT_FLOAT_EQ(c.reviveDistanceOffset, -16.f);
    EXPECT_FLOAT_EQ(c.clientTimerFactor, 5.6f);
    EXPECT_FLOAT_EQ(c.topSpeedMultiplier, 1.f);
}

TEST_F(RemoteConfigTest, AValueThatDoesNotReadAsItsTypeKeepsTheBuiltInValueAndIsNamedOnce) {
    configure = [](GameController& c) { c.cashEarnedGoodRide = 45; };
    // Four values cannot be read and must each be reported. The other three look odd but are
    // valid: spaces around a number are skipped, "2.9" becomes 2, and an empty number is 0 rather
    // than the built-in value.
    remoteSource = WriteRemoteConfig(R"({
        "CLIENT_TIMER_FACTOR": "fast",
        "CASH_EARNED_GOOD_RIDE": "lots",
        "ENABLE_PEDESTRIANS": "maybe",
        "TOP_SPEED_MULTIPLIER": "1e400",
        "CAMERA_DISTANCE_BASE": " 7.5 ",
        "AD_FREQUENCY_LEVELS": "2.9",
        "CLIENT_TIMER_LEVEL_FACTOR": ""
    })");
    Boot();
    Platform::ScopedLogCapture log;
    Launch();
    Frames(2);
    GameController& c = Controller();
    ASSERT_TRUE(RemoteValuesRead());
    EXPECT_FLOAT_EQ(c.clientTimerFactor, 5.6f);
    EXPECT_EQ(c.cashEarnedGoodRide, 45);
    EXPECT_TRUE(c.enablePedestrians);
    EXPECT_FLOAT_EQ(c.topSpeedMultiplier, 1.f) << "a number too large for the field is not one";
    EXPECT_FLOAT_EQ(c.cameraDistanceBase, 7.5f);
    EXPECT_EQ(c.interstitialShowIndex, 2) << "an integer key drops the fraction";
    EXPECT_FLOAT_EQ(c.clientTimerLevelFactor, 0.f) << "empty reads 0";
    // Matches only the key and the quoted value, so the rest of the message may change. A count of
    // exactly one also fails if a second pass reports the same value again.
    for (const char* line : {"CLIENT_TIMER_FACTOR = \"fast\"", "CASH_EARNED_GOOD_RIDE = \"lots\"",
                             "ENABLE_PEDESTRIANS = \"maybe\"", "TOP_SPEED_MULTIPLIER = \"1e400\""}) {
        int count = 0;
        for (const auto& l : log.Lines())
            count += l.level == Platform::LogLevel::Error && l.text.find(line) != std::string::npos;
        EXPECT_EQ(count, 1) << line;
    }
}

// With no source the fetch still ends, which releases the loading scene, but no values become
// available. The saved mark is therefore not written, and that is what lets the next launch fetch.
TEST_F(RemoteConfigTest, FirstLaunchOfflineStartsWithBuiltInValuesAndFetchesAgainNextTime) {
    Platform::ScopedLogCapture log;
    LaunchWatchingTheHold();
    EXPECT_FALSE(openedBeforeFetchEnded);
    EXPECT_TRUE(RemoteConfigLoader::fetchCompleted);
    EXPECT_FALSE(RemoteConfigLoader::remoteConfigsAvailable);
    EXPECT_EQ(log.ErrorCount(), 0) << "having no remote source is not an error";
    EXPECT_TRUE(log.Contains("No remote configuration source is set", Platform::LogLevel::Info));
    Frames(2);
    EXPECT_EQ(Controller().rewardedMoney, 300);
    EXPECT_FALSE(RemoteValuesRead());

    remoteSource = WriteRemoteConfig(kRemoteDocument);
    Relaunch([&] {
        LaunchWatchingTheHold();
        Frames(2);
        EXPECT_EQ(Platform::RemoteConfigService::Instance().fetchCount(), 1);
        EXPECT_EQ(Controller().rewardedMoney, 500);
        EXPECT_TRUE(RemoteValuesRead());
    });
}

// The source has a scheme the service cannot start with, so the failure comes before any fetch is
// counted. The loader must still set fetchCompleted, or the wait in LaunchWatchingTheHold would
// run out and fail.
TEST_F(RemoteConfigTest, AServiceThatCannotStartDoesNotHoldTheFirstLaunchForEver) {
    remoteSource = "gopher://config.invalid/remote.json";
    Boot();
    Platform::ScopedLogCapture log;
    LaunchWatchingTheHold();
    EXPECT_TRUE(log.Contains("remote configuration dependencies"));
    EXPECT_TRUE(RemoteConfigLoader::fetchCompleted);
    EXPECT_FALSE(RemoteConfigLoader::remoteConfigsAvailable);
    EXPECT_EQ(Platform::RemoteConfigService::Instance().fetchCount(), 0);
    EXPECT_EQ(Controller().rewardedMoney, 300);
}

TEST_F(RemoteConfigTest, LoadRemoteConfigsReadsNothingUnlessRemoteValuesAreInUse) {
    OpenGameScene();
    GameController& c = Controller();
    // Differs from both the 300 built in and the 500 of the test document, so a write from either
    // would show.
    c.rewardedMoney = 777;
    c.LoadRemoteConfigs();
    EXPECT_EQ(c.rewardedMoney, 777);
    EXPECT_FALSE(RemoteValuesRead());
}

TEST_F(RemoteConfigTest, LoaderKeepsItsObjectAndASecondOneRemovesItself) {
    Launch();
    ASSERT_NE(Platform::SceneObject::Find("Boot"), nullptr) << "the loader survives the scene change";
    // Loading the first scene again brings in a second loader beside the surviving one; the frames
    // that follow give it time to remove itself.
    Platform::Engine::Current().scenes().LoadScene(0);
    Frames(3);
    EXPECT_EQ(Platform::FindObjectsOfType<RemoteConfigLoader>().size(), 1u);
}

// --- parsing the configuration strings (the start-up parse unless stated) ---

TEST_F(RemoteConfigTest, LevelOrderPicksEditorLevelsAndIgnoresEntriesNamingNoLevel) {
    struct Case {
        const char* order;
        std::vector<std::string> levels;
        bool error;
    };
    // Each position takes its level from the list as it was before reordering. With "3_1_2" read
    // from the list being overwritten, index 0 would already hold Level3, and index 1, asking for
    // level 1, would get Level3 too. "3" alone changes index 0 only, so Level3 appears twice.
    const Case cases[] = {
        {"3_1_2", {"Level3", "Level1", "Level2"}, false},
        {"2_1_3_1_1", {"Level2", "Level1", "Level3"}, false},  // entries past the list are ignored
        {"3", {"Level3", "Level2", "Level3"}, false},          // missing entries keep their level
        {"0_9_x", {"Level1", "Level2", "Level3"}, true},       // no such level: ignored, logged
        {"", {"Level1", "Level2", "Level3"}, false},
    };
    for (const Case& c : cases) {
        configure = [&](GameController& controller) { controller.levelsOrder = c.order; };
        Relaunch([&] {
            Platform::ScopedLogCapture log;
            OpenGameScene();
            std::vector<std::string> names;
            for (const Level& level : Controller().levels) names.push_back(level.name);
            EXPECT_EQ(names, c.levels) << c.order;
            EXPECT_EQ(log.ErrorCount() > 0, c.error) << c.order;
        });
    }
}

TEST_F(RemoteConfigTest, GiftsAndDealsAreOnePerEntryAndBadPartsKeepTheirValue) {
    configure = [](GameController& c) {
        c.giftRewardsString = "5.1.500.0.0_10.0.0.1.12_15.1.250";
        // A deal is level, car index and discount: "3.1.30" offers car 1 at 30 from level 3. In
        // "8.2.x" only the discount is unreadable, so level and car are still taken.
        c.dealRewardsString = "3.1.30_8.2.x";
    };
    Boot();
    // Starts after Boot, so the exact error count below covers the opening of the game scene
    // alone.
    Platform::ScopedLogCapture log;
    OpenGameScene();
    GameController& c = Controller();
    ASSERT_EQ(c.gifts.size(), 3u);
    EXPECT_EQ(c.gifts[0].level, 5);
    EXPECT_TRUE(c.gifts[0].reward.getMoney);
    EXPECT_EQ(c.gifts[0].reward.rewardMoney, 500);
    EXPECT_FALSE(c.gifts[0].reward.getCar);
    EXPECT_EQ(c.gifts[1].level, 10);
    EXPECT_FALSE(c.gifts[1].reward.getMoney);
    EXPECT_TRUE(c.gifts[1].reward.getCar);
    EXPECT_EQ(c.gifts[1].reward.rewardCarIndex, 12);
    EXPECT_EQ(c.gifts[2].level, 15);
    EXPECT_EQ(c.gifts[2].reward.rewardMoney, 250);
    EXPECT_FALSE(c.gifts[2].reward.getCar) << "a missing part keeps its value";
    ASSERT_EQ(c.deals.size(), 2u);
    EXPECT_EQ(c.deals[0].level, 3);
    EXPECT_EQ(c.deals[0].carIndex, 1);
    EXPECT_FLOAT_EQ(c.deals[0].discount, 30.f);
    EXPECT_EQ(c.deals[1].carIndex, 2);
    EXPECT_FLOAT_EQ(c.deals[1].discount, 0.f);
    EXPECT_EQ(log.ErrorCount(), 2) << "the short gift entry and the bad deal part";
}

TEST_F(RemoteConfigTest, CarStatsGoIntoTheTemplatesScaledByTheMultipliersAtStartUp) {
    configure = [](GameController& c) {
        c.carSpeedMax = "10";  // one entry for two cars
        c.carSpeedAcceleration = "2_x";
        c.carSpeedDeceleration = "5_6";
        c.topSpeedMultiplier = 2.f;
        c.accelerationMultiplier = 3.f;
    };
    Boot();
    // Set before the scene opens so that the parse finds it. It must come out as 33, not 66: a
    // multiplier applies only to a value read from the string, never to one that is kept.
    carTemplates[1]->GetComponent<CarController>()->maxSpeed = 33.f;
    Platform::ScopedLogCapture log;
    OpenGameScene();
    auto* first = carTemplates[0]->GetComponent<CarController>();
    auto* second = carTemplates[1]->GetComponent<CarController>();
    EXPECT_FLOAT_EQ(first->maxSpeed, 20.f);
    EXPECT_FLOAT_EQ(first->acceleration, 6.f);
    EXPECT_FLOAT_EQ(first->braking, 5.f) << "braking has no multiplier";
    EXPECT_FLOAT_EQ(second->maxSpeed, 33.f) << "a car past the end of the list keeps its stats";
    EXPECT_FLOAT_EQ(second->acceleration, 1.5f) << "a bad entry keeps the value";
    EXPECT_FLOAT_EQ(second->braking, 6.f);
    // Only the "x" is an error; a list shorter than the number of cars is accepted silently.
    EXPECT_EQ(log.ErrorCount(), 1);

    // The template already holds the scaled 20, and the pass writes the plain 10 over it, so
    // repeated passes do not build on each other.
    Controller().ParseConfigStrings(true);
    EXPECT_FLOAT_EQ(first->maxSpeed, 10.f) << "the remote pass leaves the multipliers out";
}

TEST_F(RemoteConfigTest, PricesFollowTheShopPanelsAndTheRemotePassReadsTheAdUnlockStrings) {
    configure = [](GameController& c) {
        // The number of panels sets the length of the price lists: with four, the fifth unlock
        // cost is dropped, the empty increases become four zeros, and the two direct costs replace
        // only the first two prices.
        c.uIManager->carPanels.resize(4);
        c.carPrices = {1, 2, 3, 4};
        c.shopSkinUnlockDirectCosts = "900_800";
        c.shopSkinUnlockCosts = "100_200_300_400_500";
        c.shopSkinCostIncreases = "";
        c.shopPaintUnlockDirectCost = 250;
        c.carPanelLayout = 2;
        c.adFrequencyLevels = 4;
        c.adFrequencyGO = 2;
        c.adFirstLevelAppear = 6;
        c.adUnlockableCarsString = "0_2_0";
        c.adUnlockableCarsIndexString = "5_x";
    };
    Boot();
    Platform::ScopedLogCapture log;
    OpenGameScene();
    GameController& c = Controller();
    EXPECT_EQ(c.carPrices, (std::vector<int>{900, 800, 3, 4}));
    EXPECT_EQ(c.randomCarPrices, (std::vector<int>{100, 200, 300, 400}));
    EXPECT_EQ(c.randomCarPriceIncreases, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(c.colorPrice, 250);
    EXPECT_EQ(c.uIManager->carPanelLayout, 2);
    EXPECT_EQ(c.interstitialShowIndex, 4);
    EXPECT_EQ(c.interstitialGameOverShowIndex, 2);
    EXPECT_EQ(c.interstitialStartLevel, 6);
    EXPECT_TRUE(c.adUnlockableCars[0]) << "the start-up parse leaves the ad-unlock tables alone";

    c.ParseConfigStrings(true);
    // In "0_2_0" zero reads as false and any other number here as true, so the 2 turns into true.
    EXPECT_FALSE(c.adUnlockableCars[0]);
    EXPECT_TRUE(c.adUnlockableCars[1]);
    EXPECT_FALSE(c.adUnlockableCars[2]);
    EXPECT_TRUE(c.adUnlockableCars[3]) << "cars past the end of the string keep their value";
    EXPECT_EQ(c.adUnlockableCarsRemainingAds[0], 5);
    EXPECT_EQ(c.adUnlockableCarsRemainingAds[1], 1) << "a bad entry keeps the value";
    // The string has two entries, yet the table keeps its full length: parsing writes into it and
    // does not resize it.
    EXPECT_EQ(c.adUnlockableCarsRemainingAds.size(), 36u);
}
