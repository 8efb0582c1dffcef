// Easing curves at points whose values are known in closed form.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Ease.h"

using namespace Tavrix::Platform;

namespace {

// One row pairs a curve and a time with the value it must give. The parameterised test runs its
// single body once per row, so a new case needs only a new row.
struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

class EaseAt : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseAt, KnownValue) {
    const auto& c = GetParam();
    // The tolerance is absolute and leaves room for float rounding in the sine rows.
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
}

const float kHalfSqrt2 = std::sqrt(2.f) / 2.f;

// In-out curves are checked on both halves, which mirror each other: InOutCubic gives 4 * 0.25^3 =
// 0.0625 at 0.25, and 1 - 0.0625 = 0.9375 at 0.75.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseAt,
    ::testing::Values(EaseCase{Ease::Linear, 0.3f, 0.3f}, EaseCase{Ease::InQuad, 0.5f, 0.25f},
                      EaseCase{Ease::OutQuad, 0.5f, 0.75f}, EaseCase{Ease::InOutQuad, 0.25f, 0.125f},
                      EaseCase{Ease::InOutQuad, 0.75f, 0.875f}, EaseCase{Ease::InCubic, 0.5f, 0.125f},
                      EaseCase{Ease::OutCubic, 0.5f, 0.875f}, EaseCase{Ease::InOutCubic, 0.25f, 0.0625f},
                      EaseCase{Ease::InOutCubic, 0.75f, 0.9375f}, EaseCase{Ease::InSine, 0.5f, 1.f - kHalfSqrt2},
                      EaseCase{Ease::OutSine, 0.5f, kHalfSqrt2}, EaseCase{Ease::InOutSine, 0.5f, 0.5f},
                      EaseCase{Ease::InOutSine, 0.25f, 0.5f * (1.f - kHalfSqrt2)},
                      // Out of range is clamped, so a late frame never overshoots.
                      EaseCase{Ease::OutQuad, 1.7f, 1.f}, EaseCase{Ease::InCubic, -0.2f, 0.f}));

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndNeverGoesBack) {
    for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                   Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic}) {
        EXPECT_FLOAT_EQ(EaseValue(e, 0.f), 0.f);
        EXPECT_FLOAT_EQ(EaseValue(e, 1.f), 1.f);
        float last = 0.f;
        for (int i = 1; i <= 100; ++i) {
            float v = EaseValue(e, static_cast<float>(i) / 100.f);
            // The slack absorbs rounding where a curve is nearly flat. A failure prints the
            // curve's enum number and the hundredth it fell at.
            EXPECT_GE(v, last - 1e-6f) << static_cast<int>(e) << " at " << i;
            last = v;
        }
    }
}

}  // namespace
