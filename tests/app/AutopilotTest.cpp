// The autopilot's look-ahead: which hazards a careful player lets go for, and when one who seeks them holds back.
#include <gtest/gtest.h>

#include "app/Autopilot.h"

namespace Tavrix::App {
namespace {

TEST(AutopilotLookAhead, LetsGoForWhatWillBeInItsLaneWhenItGetsThere) {
    struct Case {
        const char* name;
        Autopilot::HazardSighting hazard;
        float carSpeed;
        bool letsGo;
    };
    const Case cases[] = {
        {"standing in the lane ahead", {20.f, 0.f, 0.f, 0.f}, 25.f, true},
        {"standing at the kerb", {20.f, 7.f, 0.f, 0.f}, 25.f, false},
        {"walking into the lane as the car arrives", {25.f, -5.f, 0.f, 5.f}, 25.f, true},
        {"crossed already, walking away", {20.f, 3.f, 0.f, 2.f}, 25.f, false},
        {"far from the lane, slow, the car long past", {10.f, -20.f, 0.f, 2.f}, 25.f, false},
        {"beyond what the player watches", {60.f, 0.f, 0.f, 0.f}, 25.f, false},
        {"behind the car", {-10.f, 0.f, 0.f, 0.f}, 25.f, false},
        {"a standing car still sees what it would drive into", {4.f, 0.f, 0.f, 0.f}, 0.f, true},
        {"a traffic car about to cross in front", {30.f, -12.f, 0.f, 11.f}, 25.f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Autopilot::WillCross(c.hazard, c.carSpeed, 40.f), c.letsGo) << c.name;
    }
}

// Long held up at a crossing, a player takes a gap the car can make, never one a car is about to close.
TEST(AutopilotLookAhead, AnImpatientPlayerStillWaitsForACarAboutToBeInTheLane) {
    const Autopilot::HazardSighting comingClose{3.f, 6.f, 0.f, -10.f};  // in the lane in about 0.4 s
    const Autopilot::HazardSighting comingFar{3.f, 20.f, 0.f, -10.f};   // about 1.8 s away: time to get across
    EXPECT_TRUE(Autopilot::WillCross(comingClose, 0.f, 40.f, true));
    EXPECT_FALSE(Autopilot::WillCross(comingFar, 0.f, 40.f, true));
}

// Driving into the traffic on purpose: it holds back only while it would get there before a crossing hazard does.
TEST(AutopilotLookAhead, AHazardSeekerWaitsForTheHazardToReachItsLane) {
    struct Case {
        const char* name;
        Autopilot::HazardSighting hazard;
        float carSpeed;
        bool early;
    };
    const Case cases[] = {
        {"a car still far from the lane, the player close", {15.f, -12.f, 0.f, 4.f}, 20.f, true},
        {"a car about to be in the lane as the player gets there", {30.f, -4.f, 0.f, 4.f}, 20.f, false},
        {"in the lane already", {15.f, 0.f, 0.f, 4.f}, 20.f, false},
        {"standing still: approached, so its crossing sets off", {15.f, -12.f, 0.f, 0.f}, 20.f, false},
        {"crossed and walking away", {15.f, 5.f, 0.f, 2.f}, 20.f, false},
        {"behind the car", {-10.f, -12.f, 0.f, 4.f}, 20.f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Autopilot::EarlyForHazard(c.hazard, c.carSpeed), c.early) << c.name;
}

}  // namespace
}  // namespace Tavrix::App
