#pragma once
// Every random draw of the game goes through this one seeded generator, so a run with the same seed repeats.
#include <cstdint>
#include <random>

namespace Tavrix::Platform {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [min, max].
    static float Range(float min, float max);
    // A float in [0, 1].
    static float Value();
    static std::mt19937_64& Generator();
};

}  // namespace Tavrix::Platform
