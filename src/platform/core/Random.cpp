/*
 * Draws numbers from one shared generator that starts from a fixed seed, so results depend on the
 * seed and the order of calls.
 */
#include "platform/core/Random.h"

namespace Tavrix::Platform {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 generator{0x7a5e1c0dULL};
    return generator;
}

void Random::InitState(std::uint64_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Both bounds are inclusive here, so Range(0, 3) passes 0 and 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Generator());
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    std::uniform_real_distribution<float> d(min, max);
    return d(Generator());
}

float Random::Value() { return Range(0.f, 1.f); }

}  // namespace Tavrix::Platform
