// A crossing must lie far enough after the stop before it for its hazards to meet a car pulling away on full throttle.
#include <gtest/gtest.h>

#include "content/ContentCatalog.h"
#include "content/CrossingReach.h"

using namespace Tavrix::Content;

namespace {

// One client from 30 to 200, another from 230 on; a straight road.
LevelData Road() {
    LevelData level;
    level.file = "fixture.json";
    level.waypoints = {{0.f, 0.f}, {0.f, 700.f}};
    level.checkpoints = {{30.f, 200.f}, {230.f, 600.f}};
    return level;
}

HazardData Hazard(HazardKind kind, float delay, bool triggerStart = false) {
    HazardData h;
    h.kind = kind;
    h.delay = delay;
    h.triggerStart = triggerStart;
    return h;
}

}  // namespace

TEST(CrossingReach, ACrossingSoonAfterAStopIsMissedAndTheLeastGapIsWhereItIsMet) {
    const TuningData tuning;
    struct Case {
        const char* what;
        HazardKind kind;
        float stop;  // the stop the crossing follows
    };
    for (const Case& c : {Case{"cars after a drop-off", HazardKind::TrafficCar, 200.f},
                          Case{"pedestrians after a boarding", HazardKind::Pedestrian, 230.f},
                          Case{"cars after the level's start", HazardKind::TrafficCar, 0.f}}) {
        SCOPED_TRACE(c.what);
        LevelData level = Road();
        if (c.stop == 0.f) level.checkpoints = {{100.f, 200.f}, {230.f, 600.f}};
        level.obstacleGroups.push_back({c.stop + 12.f, 0, 0, 12, false, {Hazard(c.kind, 1.f)}});

        const auto missed = CrossingsMissedByPullingAway(level, tuning);
        ASSERT_EQ(missed.size(), 1u);
        EXPECT_EQ(missed[0].stop, c.stop);
        EXPECT_LT(missed[0].carSeconds, missed[0].hazardSeconds);
        // The gap the check asks for is the one that works, and no less: just short of it is still missed.
        const float gap = missed[0].leastGap;
        EXPECT_GT(gap, 12.f);
        EXPECT_LT(gap, 60.f);
        level.obstacleGroups[0].position = c.stop + gap + 0.05f;
        EXPECT_TRUE(CrossingsMissedByPullingAway(level, tuning).empty());
        level.obstacleGroups[0].position = c.stop + gap - 0.5f;
        EXPECT_EQ(CrossingsMissedByPullingAway(level, tuning).size(), 1u);
    }
}

TEST(CrossingReach, PedestriansNeedALongerRunUpThanCarsAndAFasterCarALongerStill) {
    LevelData level = Road();
    level.obstacleGroups = {{212.f, 0, 0, 12, false, {Hazard(HazardKind::TrafficCar, 0.f)}},
                            {242.f, 0, 0, 12, false, {Hazard(HazardKind::Pedestrian, 0.f)}}};
    const TuningData tuning;
    const auto missed = CrossingsMissedByPullingAway(level, tuning);
    ASSERT_EQ(missed.size(), 2u);
    EXPECT_LT(missed[0].leastGap, missed[1].leastGap);

    TuningData faster = tuning;
    faster.accelerationBaseValue *= 2.f;
    const auto missedByFaster = CrossingsMissedByPullingAway(level, faster);
    ASSERT_EQ(missedByFaster.size(), 2u);
    EXPECT_GT(missedByFaster[0].leastGap, missed[0].leastGap);
}

TEST(CrossingReach, OnlyTheGroupsFirstTimedHazardIsDueWithTheCar) {
    LevelData level = Road();
    // Close after the stop: the timed car behind one that waits for the car to come close is the one named.
    level.obstacleGroups = {{212.f,
                             0,
                             0,
                             12,
                             false,
                             {Hazard(HazardKind::TrafficCar, 0.f, true), Hazard(HazardKind::TrafficCar, 2.f),
                              Hazard(HazardKind::TrafficCar, 1.f)}},
                            // Hazards that all wait for the car to come close are not timed by its approach.
                            {300.f, 0, 0, 12, false, {Hazard(HazardKind::TrafficCar, 0.f, true)}},
                            // A tutorial stop sets its group off as the car enters the stop's zone.
                            {420.f, 0, 0, 12, false, {Hazard(HazardKind::Pedestrian, 0.f)}}};
    level.checkpoints = {{30.f, 200.f}, {230.f, 410.f}, {440.f, 600.f}};
    level.tutorial.push_back({TutorialStopData::Kind::Pedestrians, 425.f, 18.f, 2});

    const auto missed = CrossingsMissedByPullingAway(level, TuningData{});
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0].group, 0);
    EXPECT_EQ(missed[0].hazard, 2);

    ContentErrors errors;
    ValidateCrossingReach(level, TuningData{}, "levels/07.json", errors);
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.Lines()[0].rfind("levels/07.json: obstacleGroups[0].position: a car pulling away on full throttle "
                                      "from the stop at 200 reaches the crossing in ",
                                      0),
              0u)
        << errors.Text();
    EXPECT_NE(errors.Lines()[0].find("the first, hazards[2], needs"), std::string::npos) << errors.Text();
}
