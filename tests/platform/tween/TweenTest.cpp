// Tweens: timing on scaled and real time, loops, punches, relative moves, rotations, killing and targets.
#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

// Animates plain floats and transforms, advances simulated frames with Step or RunSeconds, then
// compares the animated values and what the callbacks recorded. Number tests mostly go through the
// Value helper, which reads and writes one float held by the fixture; object tests animate a
// transform and read it back. A frame lasts a sixtieth of a second, so a half-second tween spans
// 30 frames. Settings are chained onto a tween before the first frame runs, and a kept Tweener
// handle is used to pause, play or kill it later.
class TweenTest : public TestWorld {
protected:
    // Starts at zero in each test, because GoogleTest builds a new fixture object per test. The
    // lambdas below capture this, so tweens made by Value all write the same float and two running
    // at once would overwrite each other.
    float value = 0.f;
    Tweener Value(float to, float seconds) {
        return Tween::To([this] { return value; }, [this](float v) { value = v; }, to, seconds);
    }
};

TEST_F(TweenTest, DefaultEasingIsOutQuadAndTheEndIsExact) {
    bool done = false;
    Value(1.f, 1.f).OnComplete([&] { done = true; });
    RunSeconds(0.5f);
    // Half-way through, out-quad gives 1 - (1 - 0.5)² = 0.75, where linear easing would give 0.5.
    EXPECT_NEAR(value, 0.75f, 0.01f);
    EXPECT_FALSE(done);
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(value, 1.f);
    EXPECT_TRUE(done);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStartsNotWhenItIsMade) {
    // Had the start been read at creation, the range would be 0 to 10 and its middle 5. Read after
    // the delay it is 4 to 10, so half a second into the play gives 4 + 6 × 0.5 = 7.
    Value(10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    value = 4.f;  // changed after the tween was made, before it starts
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(value, 4.f);
    RunSeconds(0.5f);
    EXPECT_NEAR(value, 7.f, 0.05f);
}

TEST_F(TweenTest, RealTimeTweenIgnoresSlowMotionWhileScaledOneSlowsDown) {
    // RunSeconds counts real seconds, so one second moves scaled time on by only 0.35 s. The
    // linear scaled tween then reads 0.35, while the one with SetUpdate(true) has finished.
    Time::SetTimeScale(0.35f);
    float scaled = 0.f, real = 0.f;
    Tween::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.f, 1.f).SetEase(Ease::Linear);
    bool realDone = false;
    Tween::To([&] { return real; }, [&](float v) { real = v; }, 1.f, 1.f)
        .SetEase(Ease::Linear)
        .SetUpdate(true)
        .OnComplete([&] { realDone = true; });
    RunSeconds(1.f);
    EXPECT_TRUE(realDone);
    EXPECT_FLOAT_EQ(real, 1.f);
    EXPECT_NEAR(scaled, 0.35f, 0.01f);
}

// One row of the loop table: a linear one-second play from 0 to 1, repeated as the row says and
// sampled once. A loop count of -1 means endless.
struct LoopCase {
    LoopType type;
    int loops;
    float at;
    float expected;
};

class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, ValueAtTime) {
    const auto& c = GetParam();
    Value(1.f, 1.f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    RunSeconds(c.at);
    EXPECT_NEAR(value, c.expected, 0.02f);
}

// At 1.25 s the second play is a quarter through: Restart gives 0.25, and Yoyo, running back,
// gives 0.75. Incremental starts each play where the last one ended, so 1.5 s gives 1 + 0.5.
// Sampled after the end, two yoyo plays rest at 0 and three at 1. In the last row 11 whole plays
// are over, so the twelfth runs backwards and reads 0.75.
INSTANTIATE_TEST_SUITE_P(
    Types, TweenLoops,
    ::testing::Values(LoopCase{LoopType::Restart, 2, 1.25f, 0.25f}, LoopCase{LoopType::Restart, 2, 3.f, 1.f},
                      LoopCase{LoopType::Yoyo, 2, 1.25f, 0.75f}, LoopCase{LoopType::Yoyo, 2, 3.f, 0.f},
                      LoopCase{LoopType::Yoyo, 3, 3.f, 1.f}, LoopCase{LoopType::Incremental, 3, 1.5f, 1.5f},
                      LoopCase{LoopType::Incremental, 3, 5.f, 3.f},
                      // Endless: still going long after.
                      LoopCase{LoopType::Restart, -1, 10.25f, 0.25f}, LoopCase{LoopType::Yoyo, -1, 11.25f, 0.75f}));

TEST_F(TweenTest, EndlessLoopsNeverCompleteAndCountEachLoop) {
    int steps = 0;
    bool completed = false;
    Tweener t = Value(1.f, 0.5f).SetLoops(-1).OnStepComplete([&] { ++steps; }).OnComplete([&] { completed = true; });
    // Ten half-second loops fit in 5.1 s. The extra 0.1 s keeps the sample away from a loop
    // boundary, where rounding could shift the count by one.
    RunSeconds(5.1f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(steps, 10);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, PunchScaleSwingsAndReturnsExactlyToItsStart) {
    auto& box = Create("Box");
    box.transform().SetLocalScale({1.2f, 1.2f, 1.f});
    Tween::PunchScale(box.transform(), {0.4f, 0.4f, 0.4f}, 0.4f, 10, 1.f);
    // Both extremes start outside the range the scale moves in, so the first sample replaces them.
    float highest = 0.f, lowest = 10.f;
    // 24 frames of a sixtieth make exactly 0.4 s, so the last step is the one that ends the tween
    // and has to put back the exact start scale.
    for (int i = 0; i < 24; ++i) {
        Step();
        highest = std::max(highest, box.transform().localScale().x);
        lowest = std::min(lowest, box.transform().localScale().x);
    }
    EXPECT_GT(highest, 1.45f);
    EXPECT_LT(lowest, 1.15f);  // swings past the start on the way back (elasticity 1)
    EXPECT_EQ(box.transform().localScale(), (Vec3{1.2f, 1.2f, 1.f}));
    EXPECT_FALSE(Tween::IsTweening(&box.transform()));
}

TEST_F(TweenTest, PunchWithoutVibratoOrElasticityGoesOutOnceAndNeverBelowStart) {
    auto& box = Create("Box");
    Tween::PunchScale(box.transform(), {0.4f, 0.4f, 0.4f}, 0.4f, 0, 0.f);
    float highest = 0.f, lowest = 10.f;
    // The tween ends after 24 frames; the other six show that the scale stays put afterwards. The
    // single swing peaks at start plus punch, 1 + 0.4 = 1.4.
    for (int i = 0; i < 30; ++i) {
        Step();
        highest = std::max(highest, box.transform().localScale().x);
        lowest = std::min(lowest, box.transform().localScale().x);
    }
    EXPECT_NEAR(highest, 1.4f, 0.01f);
    EXPECT_GE(lowest, 1.f);
    EXPECT_EQ(box.transform().localScale(), Vec3{1.f});
}

TEST_F(TweenTest, RelativeMoveAddsToWhereTheObjectIs) {
    auto& box = Create("Box");
    box.transform().SetLocalPosition({2.f, 0.f, 0.f});
    // SetRelative turns the target into an offset, 2 + 1 = 3. Without it the box would end at x =
    // 1.
    Tween::LocalMove(box.transform(), {1.f, 0.f, 0.f}, 0.5f).SetRelative();
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(box.transform().localPosition().x, 3.f);
}

TEST_F(TweenTest, IncrementalMoveKeepsGoing) {
    auto& box = Create("Box");
    // Four plays of half a second fill the two seconds, and each adds another unit to the end of
    // the one before, hence 4.
    Tween::LocalMoveX(box.transform(), 1.f, 0.5f).SetLoops(4, LoopType::Incremental);
    RunSeconds(2.f);
    EXPECT_FLOAT_EQ(box.transform().localPosition().x, 4.f);
}

TEST_F(TweenTest, RotationBeyond360TurnsAllTheWayRound) {
    auto& spinner = Create("Spinner");
    // FastBeyond360 keeps the full turn. Taken the short way, as in the next test, 0 and 360
    // degrees are the same orientation and the spinner would not move.
    Tween::LocalRotate(spinner.transform(), {0.f, 0.f, 360.f}, 4.f, RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(Ease::Linear);
    RunSeconds(2.f);
    EXPECT_NEAR(spinner.transform().localEulerAngles().z, 180.f, 0.5f);
    RunSeconds(2.f);
    // Compares orientations and not Euler angles, because a finished turn may read as an angle
    // near 0 or near 360.
    EXPECT_NEAR(Angle(spinner.transform().localRotation(), Quat{1, 0, 0, 0}), 0.f, 0.1f);
}

TEST_F(TweenTest, FastRotationTakesTheShortWay) {
    auto& button = Create("Button");
    button.transform().SetLocalEulerAngles({0.f, 0.f, 6.f});
    Tween::LocalRotate(button.transform(), {0.f, 0.f, -6.f}, 0.4f).SetEase(Ease::Linear);
    RunSeconds(0.2f);
    // Half-way through 0, not round the long way through 180.
    EXPECT_NEAR(Angle(button.transform().localRotation(), Quat{1, 0, 0, 0}), 0.f, 0.3f);
    RunSeconds(0.2f);
    // Euler angles read back in the 0 to 360 range here, so -6 degrees appears as 354.
    EXPECT_NEAR(button.transform().localEulerAngles().z, 354.f, 0.05f);
}

TEST_F(TweenTest, KillLeavesTheValueWhereItIsAndSkipsOnComplete) {
    bool completed = false, killed = false;
    Tweener t =
        Value(1.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { completed = true; }).OnKill([&] { killed = true; });
    RunSeconds(0.5f);
    t.Kill();
    // Taken right after the kill, so the second that follows shows whether anything still writes
    // to the value.
    float at = value;
    RunSeconds(1.f);
    EXPECT_FLOAT_EQ(value, at);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(killed);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndRunsOnCompleteOnce) {
    int completed = 0;
    Tweener t = Value(1.f, 1.f).SetLoops(3, LoopType::Yoyo).OnComplete([&] { ++completed; });
    RunSeconds(0.2f);
    t.Kill(true);
    EXPECT_FLOAT_EQ(value, 1.f);  // three yoyo plays end at the far end
    EXPECT_EQ(completed, 1);
    // The tween has already ended, so this second kill must not run OnComplete again.
    t.Kill(true);
    RunSeconds(1.f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillWithCompletionOfAnEndlessTweenEndsItsCurrentLoop) {
    int completed = 0;
    Tweener t = Value(1.f, 1.f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
    // An endless tween has no last loop to jump to, so completing it finishes the loop in
    // progress. At 1.5 s that is the second play, running from 1 back to 0, which is why the value
    // lands on 0.
    RunSeconds(1.5f);  // on the way back
    t.Kill(true);
    EXPECT_FLOAT_EQ(value, 0.f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, HandlesStaySafeAfterTheTweenEnded) {
    Tweener t = Value(1.f, 0.1f);
    Tweener copy = t;
    RunSeconds(0.2f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(copy.IsPlaying());
    // Calls on a handle whose tween has ended must do nothing. The callback attached here fails
    // the test if Restart or Kill(true) brings the tween back to life.
    copy.SetLoops(5).SetEase(Ease::Linear).OnComplete([] { FAIL(); });
    copy.Restart();
    copy.Kill(true);
    t.Pause();
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(value, 1.f);
    // A handle that never had a tween must accept the same calls.
    Tweener empty;
    empty.Kill();
    EXPECT_FALSE(empty.IsActive());
}

TEST_F(TweenTest, PauseAndPlay) {
    Tweener t = Value(1.f, 1.f).SetEase(Ease::Linear);
    RunSeconds(0.25f);
    t.Pause();
    // Paused time does not count towards the duration: 0.25 s before the pause and 0.75 s after it
    // make up the full second.
    RunSeconds(1.f);
    EXPECT_NEAR(value, 0.25f, 0.01f);
    t.Play();
    RunSeconds(0.75f);
    EXPECT_FLOAT_EQ(value, 1.f);
}

TEST_F(TweenTest, TweenOfADestroyedObjectEndsQuietly) {
    auto& box = Create("Box");
    bool completed = false, destroyed = false;
    int updatesAfter = 0;
    Tweener move = Tween::LocalMove(box.transform(), {5.f, 0.f, 0.f}, 1.f).OnComplete([&] { completed = true; });
    // This tween animates a plain float, so only SetTarget ties it to the box; the move above is
    // tied through the transform it animates.
    Tweener value2 = Value(1.f, 1.f).SetTarget(&box).OnUpdate([&] { updatesAfter += destroyed ? 1 : 0; });
    RunSeconds(0.2f);
    Destroy(&box);
    Step();  // destroyed at the end of this frame
    // Set only after the destroying frame, so updates during that frame are not counted as late
    // ones.
    destroyed = true;
    RunSeconds(1.f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(value2.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_EQ(updatesAfter, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, KillByTargetFindsTweensOfTheObjectAndItsComponents) {
    auto& a = Create("A");
    auto& b = Create("B");
    Tween::Scale(a.transform(), 2.f, 1.f);
    Tween::LocalMove(a.transform(), {1, 1, 1}, 1.f);
    Tweener other = Tween::Scale(b.transform(), 2.f, 1.f);
    Step();
    // Both tweens were made on the transform, yet the owning object finds them too. The result is
    // the number of tweens killed.
    EXPECT_EQ(Tween::Kill(&a), 2);
    EXPECT_FALSE(Tween::IsTweening(&a.transform()));
    EXPECT_TRUE(other.IsActive());
    // Passing true completes the tween on the spot, so the scale is 2 without another step.
    EXPECT_EQ(Tween::Kill(&b.transform(), true), 1);
    EXPECT_EQ(b.transform().localScale(), Vec3{2.f});
}

TEST_F(TweenTest, OnUpdateRunsOncePerFrameWhilePlaying) {
    int updates = 0;
    Value(1.f, 0.5f).OnUpdate([&] { ++updates; });
    Step(60);
    // The half-second tween covers 30 of the 60 frames; the callback stays silent for the rest.
    EXPECT_EQ(updates, 30);
}

}  // namespace
