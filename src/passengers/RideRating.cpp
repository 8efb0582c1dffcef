#include "passengers/RideRating.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tavrix::RideRating {

namespace {
// The whole part of distance ÷ 10000 × rate. The product is formed first so that round numbers stay exact
// (3000 × 20 ÷ 10000 is 6, not 5.999…); the tiny allowance covers the rest of floating-point noise.
int WholeFareUnits(float distance, double rate) {
    double units = static_cast<double>(distance) * rate / 10000.0;
    return static_cast<int>(std::floor(units + 1e-9));
}
}  // namespace

int TensFactor(int level) {
    int k = ((level + 1) / 10) % 10;
    return k < 0 ? k + 10 : k;
}

float AllowedTime(float distance, int level, float clientTimerFactor, float clientTimerLevelFactor) {
    float rate = clientTimerFactor + clientTimerLevelFactor * static_cast<float>(TensFactor(level));
    if (!(rate > 0.f) || !std::isfinite(rate)) {
        rate = kBuiltInTimerFactor + kBuiltInTimerLevelFactor * static_cast<float>(TensFactor(level));
    }
    return distance / rate;
}

int Stars(float currentTime, float bestTime) {
    if (currentTime < bestTime * 0.5f) return 3;
    if (currentTime < bestTime) return 2;
    return 1;
}

int CoinCount(float distance, int level, float rewardLevelProgressionMultiplier, int cashRate) {
    double rate = static_cast<double>(rewardLevelProgressionMultiplier) * TensFactor(level) + cashRate;
    return WholeFareUnits(distance, rate) + 2;
}

int PotentialFare(float distance, int level, int cashRate) {
    double rate = 0.2 * TensFactor(level) + cashRate;
    return WholeFareUnits(distance, rate) * 10 + 20;
}

std::string FormatTimer(float remainingTime) {
    // Rounding the total first keeps 59.7 s from showing as "00:60".
    long total = std::lround(std::max(0.f, remainingTime));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace Tavrix::RideRating
