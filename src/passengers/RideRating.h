#pragma once
// The arithmetic of a ride: how long a client allows, how many stars a ride earns and what it pays. Kept apart from
// the client component so the timer display, the payout and the tests all use the very same formulas.
#include <string>

namespace Tavrix::RideRating {

// What one coin of a fare is worth when it reaches the wallet.
inline constexpr int kCashPerCoin = 10;

// Grows by one every ten levels (level 9 is the first to get 1) and falls back to 0 after every hundred.
int TensFactor(int level);

// The built-in timer factors: the speed a client allows, and what it grows by every ten levels.
inline constexpr float kBuiltInTimerFactor = 5.6f;
inline constexpr float kBuiltInTimerLevelFactor = 0.6f;

// Seconds allowed for a ride of `distance` route units. Factors that give no positive speed (a remote value of 0,
// say) are not divided by: the built-in factors stand in for them.
float AllowedTime(float distance, int level, float clientTimerFactor, float clientTimerLevelFactor);

// 3 under half the allowed time, 2 under the allowed time, else 1; both comparisons are strict.
int Stars(float currentTime, float bestTime);

// Coins paid at the drop-off; each one is worth 10 when it reaches the counter.
int CoinCount(float distance, int level, float rewardLevelProgressionMultiplier, int cashRate);

// The fare shown while riding. Its level bonus is a fixed 0.2 per ten levels, so it matches the payout only while the
// progression multiplier keeps its default.
int PotentialFare(float distance, int level, int cashRate);

// "MM:SS" of the time left, whole seconds, rounded.
std::string FormatTimer(float remainingTime);

}  // namespace Tavrix::RideRating
