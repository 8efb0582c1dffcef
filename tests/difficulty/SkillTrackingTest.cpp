// What feeds the skill model during play: idle spells of the riding car, restarts and clean streaks, and the reports
// a real level sends on its way from the first ride to the level-complete screen.
#include <gtest/gtest.h>

#include "car/RideTestWorld.h"
#include "difficulty/DifficultyManager.h"
#include "game/FlowWorld.h"

namespace Tavrix::Testing {
namespace {

using namespace Tavrix::Difficulty;

class SkillTracking : public RideTestWorld {
protected:
    void SetUp() override {
        Build();
        // The tracker reads the player's route speed; a cursor of its own gives the test exact speeds while the car
        // counts as riding.
        pace = &Create("Pace").AddComponent<P::RouteMover>();
        controller().PlayerTrs = pace;
        car().active = true;
        tracker().StartTracking();
    }

    DifficultyManager& manager() { return controller().DifficultyManager(); }
    PlayerSpeedTracker& tracker() { return manager().SpeedTracker; }

    // `seconds` at `speed`, in frames of 0.01 s.
    void Hold(float speed, float seconds) {
        pace->speed = speed;
        Step(static_cast<int>(seconds / 0.01f + 0.5f), 0.01f);
    }

    P::RouteMover* pace = nullptr;
};

TEST_F(SkillTracking, EachIdleSpellLosesTheDeadZone) {
    Hold(5.f, 0.1f);
    Hold(0.f, 0.04f);
    Hold(5.f, 0.1f);
    pace->speed = 0.f;
    Step(3, 1.f / 60.f);  // exactly the dead zone, in frames whose sum overshoots it by a rounding error
    Hold(5.f, 0.1f);
    EXPECT_EQ(tracker().LevelTotalIdleTime, 0.f);
    Hold(0.75f, 2.f);  // exactly the motion threshold counts as idle
    EXPECT_EQ(tracker().state, PlayerSpeedTrackerState::Idle);
    Hold(0.76f, 0.1f);
    EXPECT_EQ(tracker().state, PlayerSpeedTrackerState::Moving);
    EXPECT_NEAR(tracker().LevelTotalIdleTime, 1.95f, 1e-4f);
    EXPECT_TRUE(log.Contains("[PlayerSpeedTracker] Stopped being idle.", P::LogLevel::Info));
}

TEST_F(SkillTracking, OnlyTimeThePlayerCouldDriveCounts) {
    struct Case {
        const char* what;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"before the ride starts or after it ends", [this](bool on) { car().active = !on; }},
        {"a client getting in or out", [this](bool on) { car().autoStop = on; }},
        {"a crashed car", [this](bool on) { car().crashed = on; }},
        {"the game-over sequence", [this](bool on) { controller().gameOver = on; }},
        {"no car at all", [this](bool on) { controller().currentCar = on ? nullptr : scene.carObject; }},
    };
    for (const Case& c : cases) {
        tracker().LevelTotalIdleTime = 0.f;
        Hold(5.f, 0.1f);
        c.set(true);
        Hold(0.f, 3.f);
        c.set(false);
        Hold(0.f, 1.f);
        Hold(5.f, 0.1f);
        EXPECT_NEAR(tracker().LevelTotalIdleTime, 0.95f, 1e-4f) << c.what;
    }
}

TEST_F(SkillTracking, TheLevelEndReportsTheIdleTotalAndStartsOver) {
    Hold(0.f, 2.f);
    Hold(5.f, 0.1f);
    Hold(0.f, 1.f);  // still idle when the level ends: not counted
    tracker().HandleReport();
    EXPECT_NEAR(manager().PlayerSkill(), -1.95f, 1e-4f);
    EXPECT_NEAR(tracker().LastReportedIdleTime, 1.95f, 1e-4f);
    EXPECT_FALSE(tracker().IsActive);
    EXPECT_EQ(tracker().state, PlayerSpeedTrackerState::OutOfGame);
    EXPECT_EQ(tracker().LevelTotalIdleTime, 0.f);
    EXPECT_EQ(tracker().CurrentIdleTime, 0.f);
    Hold(0.f, 2.f);
    EXPECT_EQ(tracker().CurrentIdleTime, 0.f) << "an inactive tracker counts nothing";

    tracker().StartTracking();
    tracker().HandleReport();  // a level without idle time earns the bonus
    EXPECT_NEAR(manager().PlayerSkill(), -0.95f, 1e-4f);
}

TEST_F(SkillTracking, RestartsBreakTheCleanStreakAndCountPerLevel) {
    PlayerSkillTracker& counts = manager().SkillTracker;
    for (int i = 0; i < 3; ++i) controller().HandleEndOfLevelSkillTracking();
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 6.f);  // 1 + 2 + 3
    controller().HandleEndOfLevelSkillTracking();
    EXPECT_EQ(counts.CurrentRestartlessLevelsStreak, 4);
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 10.f);
    EXPECT_TRUE(
        log.Contains("Reason for skill change is  having a streak of 4 levels without restarts.", P::LogLevel::Info));

    scene.ui->HandlePlayerRestartSkillTracking();
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 9.f);
    scene.ui->HandlePlayerRestartSkillTracking();
    EXPECT_EQ(counts.CurrentLevelRestartStreak, 2);
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 7.f) << "the second restart reports a count of 2";
    EXPECT_TRUE(log.Contains("Reason for skill change is  restarting 2 times this level.", P::LogLevel::Info));

    controller().HandleEndOfLevelSkillTracking();
    EXPECT_EQ(counts.CurrentRestartlessLevelsStreak, 0);
    EXPECT_EQ(counts.CurrentLevelRestartStreak, 0);
    EXPECT_FLOAT_EQ(manager().PlayerSkill(), 7.f) << "a level with restarts sends no streak report";
    controller().HandleEndOfLevelSkillTracking();
    EXPECT_EQ(counts.CurrentRestartlessLevelsStreak, 1);
}

// A real level: the car's start makes the tracker count, each drop-off reports its stars, the level end reports the
// clean streak and the idle total.
class SkillReportsOfALevel : public RideTestWorld {};

TEST_F(SkillReportsOfALevel, EveryReportArrivesFromTheRideAndTheLevelEnd) {
    Build();
    DifficultyManager& manager = controller().DifficultyManager();
    car().clientControllers = scene.levelManager()->clientControllers;
    car().StartRiding();
    EXPECT_TRUE(manager.SpeedTracker.IsActive);
    RideScene::Hold(true);
    const double end = P::Time::unscaledTime() + 120.0;
    while (!controller().levelFinished && P::Time::unscaledTime() < end) Step(1);
    ASSERT_TRUE(controller().levelFinished);

    float expected = 1.f;  // the first clean level
    for (int i = 0; i < 2; ++i) {
        const int stars = scene.client(i)->rideStars;
        expected += stars == 3 ? 1.f : stars == 1 ? -1.f : 0.f;
        EXPECT_TRUE(log.Contains("Reason for skill change is getting " + std::to_string(stars) + " stars on a ride.",
                                 P::LogLevel::Info));
    }
    const float idle = manager.SpeedTracker.LastReportedIdleTime;
    expected += idle > 0.f ? -idle : 1.f;
    EXPECT_NEAR(manager.PlayerSkill(), expected, 1e-4f);
    EXPECT_TRUE(
        log.Contains("Reason for skill change is  having a streak of 1 levels without restarts.", P::LogLevel::Info));
    EXPECT_TRUE(log.Contains("seconds this level.", P::LogLevel::Info));
    EXPECT_FALSE(manager.SpeedTracker.IsActive);
    EXPECT_FALSE(log.Contains("cannot reach the difficulty model") || log.Contains("cannot reach the skill model"));
}

class SkillAcrossLaunches : public FlowWorld {};

TEST_F(SkillAcrossLaunches, EveryLaunchStartsAtZeroWithNoStreak) {
    Launch();
    DifficultyManager& first = Controller().DifficultyManager();
    first.HandlePlayerSkillReport(PlayerLevelCompletedReport(5));
    Controller().HandleEndOfLevelSkillTracking();
    ASSERT_FLOAT_EQ(first.PlayerSkill(), 6.f);
    Controller().SaveProgress();
    Relaunch([&] {
        Launch();
        DifficultyManager& next = Controller().DifficultyManager();
        EXPECT_FLOAT_EQ(next.PlayerSkill(), 0.f);
        EXPECT_EQ(next.PlayerSkillInterval(), 3);
        EXPECT_EQ(next.SkillTracker.CurrentRestartlessLevelsStreak, 0);
    });
}

}  // namespace
}  // namespace Tavrix::Testing
