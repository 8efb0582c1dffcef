// The arithmetic of a ride: allowed time, stars, fare and the timer's text.
#include <gtest/gtest.h>

#include "passengers/RideRating.h"

namespace Tavrix {
namespace {

TEST(RideRating, TensFactorCountsTensOfLevelsInACycleOfAHundred) {
    const std::pair<int, int> cases[] = {{1, 0},  {8, 0},  {9, 1},  {18, 1},  {19, 2},
                                         {89, 9}, {98, 9}, {99, 0}, {108, 0}, {109, 1}};
    for (auto [level, k] : cases) EXPECT_EQ(RideRating::TensFactor(level), k) << "level " << level;
}

TEST(RideRating, AllowedTimeGrowsWithTheTensOfLevels) {
    EXPECT_FLOAT_EQ(RideRating::AllowedTime(3000.f, 1, 5.6f, 0.6f), 3000.f / 5.6f);
    EXPECT_FLOAT_EQ(RideRating::AllowedTime(3000.f, 9, 5.6f, 0.6f), 3000.f / 6.2f);
    EXPECT_FLOAT_EQ(RideRating::AllowedTime(3000.f, 99, 5.6f, 0.6f), 3000.f / 5.6f);
}

TEST(RideRating, FactorsGivingNoPositiveSpeedAreNeverDividedBy) {
    const float builtIn = 3000.f / 6.2f;  // level 9 with the built-in factors
    EXPECT_FLOAT_EQ(RideRating::AllowedTime(3000.f, 9, 0.f, 0.f), builtIn);
    EXPECT_FLOAT_EQ(RideRating::AllowedTime(3000.f, 9, -5.6f, 0.6f), builtIn);
    EXPECT_FLOAT_EQ(RideRating::AllowedTime(3000.f, 9, 1.f, -1.f), builtIn);
}

TEST(RideRating, StarsUseStrictComparisons) {
    EXPECT_EQ(RideRating::Stars(4.99f, 10.f), 3);
    EXPECT_EQ(RideRating::Stars(5.f, 10.f), 2) << "exactly half the allowed time";
    EXPECT_EQ(RideRating::Stars(9.99f, 10.f), 2);
    EXPECT_EQ(RideRating::Stars(10.f, 10.f), 1) << "exactly the allowed time";
    EXPECT_EQ(RideRating::Stars(60.f, 10.f), 1);
}

TEST(RideRating, FareOfATwoStarRideAndItsLevelBonus) {
    // Distance 3000 on level 1 at 20 a ride: 6 + 2 coins, 80 cash, and the same 80 shown during the ride.
    EXPECT_EQ(RideRating::CoinCount(3000.f, 1, 0.2f, 20), 8);
    EXPECT_EQ(RideRating::PotentialFare(3000.f, 1, 20), 80);

    // Level 9 adds 0.2 to the rate, level 99 nothing again.
    EXPECT_EQ(RideRating::CoinCount(50000.f, 1, 0.2f, 20), 102);
    EXPECT_EQ(RideRating::CoinCount(50000.f, 9, 0.2f, 20), 103);
    EXPECT_EQ(RideRating::CoinCount(50000.f, 99, 0.2f, 20), 102);
    EXPECT_EQ(RideRating::PotentialFare(50000.f, 9, 20), 1030);

    // The payout follows the progression multiplier; the shown fare keeps its fixed 0.2.
    EXPECT_EQ(RideRating::CoinCount(50000.f, 19, 1.f, 20), 112);
    EXPECT_EQ(RideRating::PotentialFare(50000.f, 19, 20), 1040);
}

TEST(RideRating, TimerShowsWholeMinutesAndSeconds) {
    const std::pair<float, const char*> cases[] = {{0.f, "00:00"},   {-3.f, "00:00"},   {9.4f, "00:09"},
                                                   {59.7f, "01:00"}, {125.2f, "02:05"}, {600.f, "10:00"}};
    for (auto [seconds, shown] : cases) EXPECT_EQ(RideRating::FormatTimer(seconds), shown) << seconds << " s";
}

}  // namespace
}  // namespace Tavrix
