// The skill value, its bounds and intervals, the amounts of the reports, and the hazard tuning each change applies.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "car/RideTestWorld.h"
#include "difficulty/DifficultyManager.h"
#include "difficulty/GameplayChanges.h"

namespace Tavrix::Testing {
namespace {

using namespace Tavrix::Difficulty;

// Builds a ride world for each test and reaches the skill model through its controller. Tests send
// reports to the manager, then read back the skill, its interval, the hazard values on the
// controller and the log. Lists changed through constants() take effect at the next report, since
// they are looked up by interval at that time.
class SkillModel : public RideTestWorld {
protected:
    void SetUp() override { Build(); }

    DifficultyManager& manager() { return controller().DifficultyManager(); }
    // Writing playerSkillInternal here places the skill at a starting point without sending a
    // report, so no hazard value changes and nothing is weighed.
    PlayerSkillHandler& handler() { return manager().playerSkillHandler; }
    PlayerSkillVariables& constants() { return controller().PlayerSkillVariables; }

    // A report of exactly `amount` (any report type would do; this one names itself in the log).
    struct Amount final : ISkillReport {
        explicit Amount(float amount) : amount(amount) {}
        float GetModifyAmmount() const override { return amount; }
        std::string GetReportReasonMessage() const override { return "a test."; }
        float amount;
    };

    // The hazard values, marked so a test sees whether a change rewrote them.
    void MarkHazardValues() {
        // -1 is not among the distances or chances that the tests expect from the tuning lists, so
        // a value still at -1 was not written.
        controller().carDetectDistance = -1.f;
        controller().pedestrianJumpChance = -1.f;
    }
    // Means something only after MarkHazardValues, and looks at the distance alone; tests that
    // care about the jump chance check it themselves.
    bool HazardValuesRewritten() { return controller().carDetectDistance != -1.f; }
};

TEST_F(SkillModel, EachReportMovesTheSkillByItsDefaultAmount) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<ISkillReport>()> make;
        float amount;
    };
    // The cases hold factories, so each report is created only when its turn comes. The ride
    // amounts are not a straight scale: 3 stars give 1, 1 star takes 1, and both 2 and 0 stars
    // leave the skill alone.
    const Case cases[] = {
        {"crash", [] { return std::make_unique<PlayerCarCrashReport>(); }, 1.f},
        {"3-star ride", [] { return std::make_unique<PlayerRideCompletionReport>(3); }, 1.f},
        {"2-star ride", [] { return std::make_unique<PlayerRideCompletionReport>(2); }, 0.f},
        {"1-star ride", [] { return std::make_unique<PlayerRideCompletionReport>(1); }, -1.f},
        {"0-star ride", [] { return std::make_unique<PlayerRideCompletionReport>(0); }, 0.f},
        {"third restart", [] { return std::make_unique<PlayerRestartReport>(3); }, -3.f},
        {"fifth clean level", [] { return std::make_unique<PlayerLevelCompletedReport>(5); }, 5.f},
        {"no idle time", [] { return std::make_unique<PlayerIdleTimeReport>(0.f); }, 1.f},
        {"12.5 s idle", [] { return std::make_unique<PlayerIdleTimeReport>(12.5f); }, -12.5f},
    };
    for (const Case& c : cases) {
        // Starting from 0 makes the resulting skill equal to the amount itself and weighs each
        // report in interval 3. Without the reset the amounts would add up from case to case.
        handler().playerSkillInternal = 0.f;
        auto report = c.make();
        EXPECT_FLOAT_EQ(report->GetModifyAmmount(), c.amount) << c.what;
        manager().HandlePlayerSkillReport(*report);
        EXPECT_FLOAT_EQ(manager().PlayerSkill(), c.amount) << c.what;
    }
    // The log gathers the messages of the whole loop, so they can be checked afterwards. The two
    // spaces before "being idle" belong to the expected text.
    EXPECT_TRUE(
        log.Contains("[DifficultyManager] Reason for skill change is getting 3 stars on a ride.", P::LogLevel::Info));
    EXPECT_TRUE(
        log.Contains("Reason for skill change is  being idle a total of 12.5 seconds this level.", P::LogLevel::Info));
}

// Entries 3 and 4 of the list differ so that the interval used shows in the result. From 9 the
// first report adds entry 3, giving 12, which is in interval 4; the second therefore adds entry 4,
// giving 17.
TEST_F(SkillModel, AReportIsWeighedInTheIntervalBeforeTheChange) {
    constants().CLIENT_OUTCOME_HIGH = {0.f, 0.f, 0.f, 3.f, 5.f, 0.f};
    handler().playerSkillInternal = 9.f;  // interval 3
    manager().HandlePlayerSkillReport(PlayerRideCompletionReport(3));
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 12.f);
    EXPECT_EQ(manager().PlayerSkillInterval(), 4);
    // This 12 is entry 4 of the detection distances; that it equals the skill is a coincidence.
    EXPECT_FLOAT_EQ(controller().carDetectDistance, 12.f) << "the changes follow the new interval";
    manager().HandlePlayerSkillReport(PlayerRideCompletionReport(3));
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 17.f);
}

// A bound belongs to the interval below it: -25 is still interval 1 and -24.9 is already 2, just
// as 10 is 3 and 10.1 is 4.
TEST_F(SkillModel, IntervalsFollowTheUpperBounds) {
    const std::pair<float, int> cases[] = {{-25.f, 1}, {-24.9f, 2}, {-10.f, 2}, {-9.9f, 3},
                                           {0.f, 3},   {10.f, 3},   {10.1f, 4}, {25.f, 4}};
    for (auto [skill, interval] : cases) {
        handler().playerSkillInternal = skill;
        EXPECT_EQ(manager().PlayerSkillInterval(), interval) << skill;
    }
}

// 24 + 3 is cut back to 25, which is still interval 4, so the marked hazard values stay and no
// change is logged. The next report is not cut, so it applies the interval's tuning although the
// interval is the same.
TEST_F(SkillModel, AtABoundTheSkillStaysAndTheHazardsKeepTheirTuningWithinTheInterval) {
    handler().playerSkillInternal = 24.f;
    MarkHazardValues();
    manager().HandlePlayerSkillReport(Amount(3.f));
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 25.f);
    EXPECT_FALSE(HazardValuesRewritten());
    // Must come before the second report, which does log a change.
    EXPECT_FALSE(log.Contains("Player skill changed", P::LogLevel::Info));

    manager().HandlePlayerSkillReport(Amount(-1.f));
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 24.f);
    EXPECT_FLOAT_EQ(controller().carDetectDistance, 12.f);  // interval 4
    EXPECT_FLOAT_EQ(controller().pedestrianJumpChance, 20.f);
    // The text is matched exactly, including the spelling "Skil" and whole numbers without
    // decimals.
    EXPECT_TRUE(log.Contains("Player skill changed from 25 to 24\nSkil interval is : 4", P::LogLevel::Info));
}

// -24 - 3 is cut back to -25 as in the test above, but here the interval goes from 2 to 1, so the
// hazards take entry 1 of their lists: 17 and 70.
TEST_F(SkillModel, ClampedIntoAnotherIntervalTheHazardsFollowIt) {
    handler().playerSkillInternal = -24.f;  // interval 2; the bound −25 is interval 1
    manager().HandlePlayerSkillReport(Amount(-3.f));
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), -25.f);
    EXPECT_FLOAT_EQ(controller().carDetectDistance, 17.f);
    EXPECT_FLOAT_EQ(controller().pedestrianJumpChance, 70.f);
}

// An amount of 0 is not skipped: the skill stays at 0, yet the marked values are overwritten with
// the tuning of interval 3.
TEST_F(SkillModel, AReportOfNothingReappliesTheChanges) {
    MarkHazardValues();
    manager().HandlePlayerSkillReport(PlayerRideCompletionReport(2));
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 0.f);
    EXPECT_FLOAT_EQ(controller().carDetectDistance, 14.f);  // interval 3
    EXPECT_FLOAT_EQ(controller().pedestrianJumpChance, 35.f);
}

// The last bound is lowered to 20, so a skill of 22 passes the limit of 25 but fits no interval.
// The lookup then answers 0, and the hazards take entry 0, a distance of 20.
TEST_F(SkillModel, ASkillAboveTheLastBoundIsLoggedAndUsesIntervalZero) {
    constants().PLAYER_SKILL_INTERVALS = {-50.f, -25.f, -10.f, 10.f, 15.f, 20.f};
    manager().HandlePlayerSkillReport(Amount(22.f));
    EXPECT_EQ(manager().PlayerSkillInterval(), 0);
    EXPECT_TRUE(log.Contains("Error, can't determine player skill interval."));
    EXPECT_FLOAT_EQ(controller().carDetectDistance, 20.f);
}

// At skill 0 both lists are read at entry 3, which neither has. The missing outcome counts as an
// amount of 0, and the distance keeps 18, a value absent from the default list, so it can't have
// come from there.
TEST_F(SkillModel, AShortListIsLoggedAndLeavesItsValueInsteadOfReadingPastIt) {
    constants().CARS_DETECT_DISTANCE = {20.f, 17.f};
    constants().CLIENT_OUTCOME_HIGH = {1.f};
    controller().carDetectDistance = 18.f;
    manager().HandlePlayerSkillReport(PlayerRideCompletionReport(3));
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 0.f);
    EXPECT_FLOAT_EQ(controller().carDetectDistance, 18.f);
    EXPECT_FLOAT_EQ(controller().pedestrianJumpChance, 35.f) << "the other changes still apply";
    EXPECT_TRUE(log.Contains("CARS_DETECT_DISTANCE has no entry for skill interval 3"));
    EXPECT_TRUE(log.Contains("CLIENT_OUTCOME_HIGH has no entry for skill interval 3"));
}

// Calls the changes directly with an interval, without going through a report. That also reaches
// intervals 0 and 5, which the default bounds and the skill limits of -25 and 25 leave out.
class HazardTuning : public SkillModel {
protected:
    GameplayChanges& changes() { return *controller().gameplayChanges; }
};

TEST_F(HazardTuning, EachIntervalSetsItsDetectionDistanceAndJumpChance) {
    const float distances[] = {20.f, 17.f, 16.f, 14.f, 12.f, 8.f};
    const float chances[] = {90.f, 70.f, 50.f, 35.f, 20.f, 10.f};
    for (int interval = 0; interval < 6; ++interval) {
        // The second pass shows that a change sets the listed value outright and does not build on
        // the one already there.
        for (int twice = 0; twice < 2; ++twice) {
            changes().ChangeObstacleCarDetectionDistance(interval);
            changes().ChangePedestrianJumpChance(interval);
            EXPECT_FLOAT_EQ(controller().carDetectDistance, distances[interval]) << interval;
            EXPECT_FLOAT_EQ(controller().pedestrianJumpChance, chances[interval]) << interval;
        }
    }
    EXPECT_TRUE(log.Contains("CAR DETECTION DISTANCE HAS CHANGED. NEW VALUE IS 8", P::LogLevel::Info));
}

// The speed is the default times the multiplier and the delay is scaled by its inverse: cars go 11
// × 2 = 22 with delay 1 / 2 = 0.5, pedestrians 2 × 0.5 = 1 with delay 1 / 0.5 = 2. The second pass
// must give 22 again, not 44.
TEST_F(HazardTuning, FasterHazardsStartSoonerAndRepeatedChangesNeverCompound) {
    // Both speeds have to be set before the first ChangeObstaclesSpeed, which keeps them as the
    // defaults for later calls.
    controller().obstacleCarSpeed = 11.f;
    controller().obstaclePedestrianSpeed = 2.f;
    constants().CARS_SPEED_MULTIPLIER[4] = 2.f;
    constants().PEDESTRIANS_SPEED_MULTIPLIER[4] = 0.5f;
    for (int twice = 0; twice < 2; ++twice) {
        changes().ChangeObstaclesSpeed(4);
        EXPECT_FLOAT_EQ(controller().obstacleCarSpeed, 22.f);
        EXPECT_FLOAT_EQ(controller().obstacleCarDelayMultiplier, 0.5f);
        EXPECT_FLOAT_EQ(controller().obstaclePedestrianSpeed, 1.f);
        EXPECT_FLOAT_EQ(controller().obstaclePedestrianDelayMultiplier, 2.f);
    }
    // Interval 3 has a multiplier of 1, so the speed returns to the kept default of 11 and not to
    // the 22 set just before.
    changes().ChangeObstaclesSpeed(3);
    EXPECT_FLOAT_EQ(controller().obstacleCarSpeed, 11.f);
    EXPECT_FLOAT_EQ(controller().obstacleCarDelayMultiplier, 1.f);
}

TEST_F(HazardTuning, TheDefaultsAreTheSpeedsOfTheFirstChangeNotOfStartUp) {
    // The component has started with the content's speeds; remote values replace them a frame later.
    controller().obstacleCarSpeed = 11.f;
    Step(2);
    controller().obstacleCarSpeed = 15.f;
    // A two-star ride adds nothing, so this first change runs in interval 3, whose multiplier of 1
    // leaves the speed at the newly kept default.
    manager().HandlePlayerSkillReport(PlayerRideCompletionReport(2));
    EXPECT_FLOAT_EQ(changes().defaultObstacleCarSpeed, 15.f);
    EXPECT_FLOAT_EQ(controller().obstacleCarSpeed, 15.f);
}

// When speed times multiplier is 0, the delay multiplier becomes 1; inverting a multiplier of 0
// would not give a usable delay. The 7 set beforehand shows that the 1 is really written.
TEST_F(HazardTuning, AStandingHazardKeepsItsDelay) {
    const std::pair<float, float> cases[] = {{0.f, 1.f},    // a speed of 0 (a remote value left out)
                                             {11.f, 0.f}};  // a multiplier of 0
    for (auto [speed, multiplier] : cases) {
        // Each case needs a new component because the default speed is kept at its first change; a
        // reused one would still hold the 0 of the first case.
        GameplayChanges& fresh = controller().gameObject().AddComponent<GameplayChanges>();
        controller().obstacleCarSpeed = speed;
        controller().obstacleCarDelayMultiplier = 7.f;
        constants().CARS_SPEED_MULTIPLIER[3] = multiplier;
        fresh.ChangeObstaclesSpeed(3);
        EXPECT_FLOAT_EQ(controller().obstacleCarSpeed, 0.f) << speed << " × " << multiplier;
        EXPECT_FLOAT_EQ(controller().obstacleCarDelayMultiplier, 1.f) << speed << " × " << multiplier;
    }
}

}  // namespace
}  // namespace Tavrix::Testing
