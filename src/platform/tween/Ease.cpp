/*
 * Turns tween progress into eased progress with one closed formula per curve, keeping no state
 * between calls.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace Tavrix::Platform {
namespace {
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

float EaseValue(Ease ease, float t) {
    // Returning the ends as exact constants keeps rounding in sin and cos from leaving a tween
    // slightly off its end value.
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.f - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1.f);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.f);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1.f;
            return u * u * u + 1.f;
        }
        case Ease::InOutCubic: {
            // The two halves meet at t = 0.5: 4 * 0.125 gives 0.5, and u = -1 gives 0.5 * -1 + 1 =
            // 0.5.
            if (t < 0.5f) return 4.f * t * t * t;
            float u = 2.f * t - 2.f;
            return 0.5f * u * u * u + 1.f;
        }
    }
    return t;
}

}  // namespace Tavrix::Platform
