// Sequences: placement on the timeline (append, join, insert, prepended intervals), loops of whole sequences,
// callbacks, real time, and the game's own shapes (a wobble, a slow-motion blast, a punch with a pause).
#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

// Googletest builds a new fixture for each test, so the three floats start from 0 every time. They
// are the tweened values, and the linear curve lets expected values be read straight off the
// elapsed time.
class SequenceTest : public TestWorld {
protected:
    float a = 0.f, b = 0.f, c = 0.f;
    // Both lambdas hold a reference to the float, so it must outlive the tween.
    Tweener Linear(float& v, float to, float seconds) {
        return Tween::To([&v] { return v; }, [&v](float x) { v = x; }, to, seconds).SetEase(Ease::Linear);
    }
};

TEST_F(SequenceTest, IntervalsPrependedBothWaitBeforeEverything) {
    Sequence s = Sequence::Create();
    s.Append(Linear(a, 1.f, 0.6f)).Append(Linear(b, 1.f, 0.7f));
    // The two waits add up to 0.9 s, so a runs from 0.9 to 1.5 s and b from 1.5 to 2.2 s. At 0.85
    // s neither has moved, which would fail if one interval replaced the other.
    s.PrependInterval(0.3f).PrependInterval(0.6f);
    RunSeconds(0.85f);
    EXPECT_FLOAT_EQ(a, 0.f);
    RunSeconds(0.35f);  // 1.2 s: half-way through the first tween
    EXPECT_NEAR(a, 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(b, 0.f);
    RunSeconds(0.3f);  // 1.5 s
    EXPECT_FLOAT_EQ(a, 1.f);
    RunSeconds(0.7f);
    EXPECT_FLOAT_EQ(b, 1.f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, JoinStartsWithTheLastAppendedAndAppendWaitsForTheLongest) {
    Sequence s = Sequence::Create();
    // Here a runs from 0 to 1 s and b from 0 to 0.5 s. The last tween waits for a, the longer of
    // the pair, so c runs from 1 to 1.5 s and is half-way at 1.25 s.
    s.Append(Linear(a, 1.f, 1.f)).Join(Linear(b, 2.f, 0.5f)).Append(Linear(c, 1.f, 0.5f));
    RunSeconds(0.5f);
    EXPECT_NEAR(a, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(b, 2.f);
    EXPECT_FLOAT_EQ(c, 0.f);
    RunSeconds(0.75f);
    EXPECT_NEAR(c, 0.5f, 0.04f);
}

TEST_F(SequenceTest, InsertAndAppendIntervalPlaceTweensAtTimes) {
    Sequence s = Sequence::Create();
    // Insert takes a time on the whole timeline and does not move the end: b runs from 0.25 to 0.5
    // s inside the leading pause, a from 1 to 1.5 s, and the duration stays 1.5 s.
    s.AppendInterval(1.f).Append(Linear(a, 1.f, 0.5f)).Insert(0.25f, Linear(b, 1.f, 0.25f));
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(b, 1.f);
    EXPECT_FLOAT_EQ(a, 0.f);
    RunSeconds(1.f);
    EXPECT_FLOAT_EQ(a, 1.f);
}

TEST_F(SequenceTest, EndlessWobbleChainsEachStepFromWhereTheLastEnded) {
    auto& button = Create("Button");
    Sequence wobble = Sequence::Create();
    // The zero-length step snaps to 6 degrees, so each loop lasts 0.8 s and swings from 6 to -6
    // and back.
    wobble.Append(Tween::LocalRotate(button.transform(), {0, 0, 6}, 0.f))
        .Append(Tween::LocalRotate(button.transform(), {0, 0, -6}, 0.4f).SetEase(Ease::InOutSine))
        .Append(Tween::LocalRotate(button.transform(), {0, 0, 6}, 0.4f).SetEase(Ease::InOutSine))
        .SetLoops(-1);
    // Brings the angle into a signed range, so that 354 reads as -6 and can be compared with the
    // tween's target.
    auto z = [&] {
        float d = button.transform().localEulerAngles().z;
        return d > 180.f ? d - 360.f : d;
    };
    Step();
    EXPECT_NEAR(z(), 6.f, 0.2f);
    // Takes off the frame already stepped, which puts the clock at 0.4 s, the end of the first
    // swing.
    RunSeconds(0.4f - 1.f / 60.f);
    EXPECT_NEAR(z(), -6.f, 0.1f);
    RunSeconds(0.4f);
    EXPECT_NEAR(z(), 6.f, 0.1f);
    RunSeconds(0.4f);  // the second loop
    EXPECT_NEAR(z(), -6.f, 0.1f);
    EXPECT_TRUE(wobble.IsActive());
    wobble.Kill();
    // Killing the sequence must release the target of its inner tweens too, and the angle then
    // stays where it was.
    EXPECT_FALSE(Tween::IsTweening(&button.transform()));
    float at = z();
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(z(), at);
}

TEST_F(SequenceTest, RestartedLoopShowsTheFirstTweensStartDuringALeadingPause) {
    auto& panel = Create("Panel");
    Sequence s = Sequence::Create();
    s.AppendInterval(0.5f)
        .Append(Tween::Scale(panel.transform(), 2.f, 0.25f))
        .Append(Tween::Scale(panel.transform(), 3.f, 0.25f))
        .SetLoops(2);
    // One loop lasts 1 s, so this is 0.1 s into the second. The scale must have gone back from 3
    // to 1, although no tween is running yet.
    RunSeconds(1.1f);  // the second loop's pause
    EXPECT_FLOAT_EQ(panel.transform().localScale().x, 1.f);
    RunSeconds(1.f);
    EXPECT_FLOAT_EQ(panel.transform().localScale().x, 3.f);
}

TEST_F(SequenceTest, YoyoSequencePlaysBackToItsStart) {
    auto& panel = Create("Panel");
    Sequence s = Sequence::Create();
    s.Append(Tween::Scale(panel.transform(), 1.2f, 0.4f).SetEase(Ease::Linear)).SetLoops(2, LoopType::Yoyo);
    // The second pass runs backwards: 0.2 s into it the scale is half-way from 1.2 to 1, and at
    // 0.8 s it is back at the start.
    RunSeconds(0.6f);
    EXPECT_NEAR(panel.transform().localScale().x, 1.1f, 0.01f);
    RunSeconds(0.2f);
    EXPECT_FLOAT_EQ(panel.transform().localScale().x, 1.f);
}

TEST_F(SequenceTest, PunchFollowedByAPauseLoopsForever) {
    auto& timer = Create("TimerPanel");
    timer.transform().SetLocalScale(Vec3{1.2f});
    int punches = 0;
    Sequence s = Sequence::Create();
    s.Append(Tween::PunchScale(timer.transform(), {0.4f, 0.4f, 0.4f}, 0.4f))
        .AppendCallback([&] { ++punches; })
        .AppendInterval(4.f)
        .SetLoops(-1);
    RunSeconds(0.2f);
    EXPECT_NE(timer.transform().localScale().x, 1.2f);
    RunSeconds(2.f);
    EXPECT_FLOAT_EQ(timer.transform().localScale().x, 1.2f);  // resting in the pause
    RunSeconds(2.3f);                                       // into the second loop's punch
    EXPECT_NE(timer.transform().localScale().x, 1.2f);
    // The clock reaches 18.2 s. With loops of 4.4 s the callback falls at 0.4, 4.8, 9.2, 13.6 and
    // 18 s, which makes five punches and leaves the panel resting in the fifth pause.
    RunSeconds(4.4f * 3.f + 0.5f);
    EXPECT_EQ(punches, 5);
    EXPECT_FLOAT_EQ(timer.transform().localScale().x, 1.2f);
}

TEST_F(SequenceTest, CallbacksFireOncePerPassIncludingOneAtTheStart) {
    std::vector<std::string> log;
    Sequence s = Sequence::Create();
    s.InsertCallback(0.f, [&] { log.push_back("start"); })
        .Append(Linear(a, 1.f, 0.5f))
        .AppendCallback([&] { log.push_back("end"); })
        .SetLoops(2)
        .OnComplete([&] { log.push_back("complete"); });
    // Both passes take 1 s together; the extra second shows that nothing fires again after
    // completion.
    RunSeconds(2.f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end", "start", "end", "complete"}));
}

TEST_F(SequenceTest, SlowMotionBlastRunsOnRealTime) {
    Sequence slowmo = Sequence::Create();
    auto timeScale = [](float to, float seconds) {
        return Tween::To([] { return Time::timeScale(); }, [](float v) { Time::SetTimeScale(v); }, to, seconds);
    };
    // The scale falls until 0.2 s, holds until 0.8 s and is back at 1 by 1.8 s. SetUpdate(true)
    // keeps the sequence on real time; otherwise it would be slowed by the very value it is
    // changing.
    slowmo.Append(timeScale(0.35f, 0.2f).SetEase(Ease::InSine))
        .AppendInterval(0.6f)
        .Append(timeScale(1.f, 1.f).SetEase(Ease::OutSine))
        .SetUpdate(true);
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.35f);
    RunSeconds(0.8f);  // 1.3 s: half-way back
    EXPECT_GT(Time::timeScale(), 0.6f);
    EXPECT_LT(Time::timeScale(), 1.f);
    RunSeconds(0.55f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(slowmo.IsActive());
}

TEST_F(SequenceTest, KillWithCompletionFinishesEveryTweenInIt) {
    bool done = false;
    Sequence s = Sequence::Create();
    s.Append(Linear(a, 1.f, 1.f)).Append(Linear(b, 2.f, 1.f)).OnComplete([&] { done = true; });
    RunSeconds(0.3f);
    // At 0.3 s the tween of b has not begun, yet completing must still take it to its end value
    // and run OnComplete.
    s.Kill(true);
    EXPECT_FLOAT_EQ(a, 1.f);
    EXPECT_FLOAT_EQ(b, 2.f);
    EXPECT_TRUE(done);
}

TEST_F(SequenceTest, ATweenInsideIsControlledOnlyByItsSequence) {
    Tweener inner = Linear(a, 1.f, 1.f);
    Sequence s = Sequence::Create();
    s.Append(inner);
    EXPECT_EQ(Tween::ActiveCount(), 1);  // only the sequence is top level
    RunSeconds(0.5f);
    // Once appended, the tween ignores its own handle: neither call stops it, and a still reaches
    // 1 after one second.
    inner.Kill();
    inner.Pause();
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(a, 1.f);
}

TEST_F(SequenceTest, DestroyedTargetInsideEndsTheSequenceQuietly) {
    auto& box = Create("Box");
    bool done = false;
    Sequence s = Sequence::Create();
    s.Append(Linear(a, 1.f, 0.5f)).Append(Tween::Scale(box.transform(), 2.f, 1.f)).OnComplete([&] { done = true; });
    RunSeconds(0.2f);
    // The box goes at 0.2 s, before its tween is due at 0.5 s. By 2.2 s the planned end at 1.5 s
    // has passed, and the sequence must have ended without calling OnComplete.
    Destroy(&box);
    RunSeconds(2.f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(done);
}

TEST_F(SequenceTest, ChangesAfterTheStartAreRefusedAndLogged) {
    ScopedLogCapture log;
    Sequence s = Sequence::Create();
    s.Append(Linear(a, 1.f, 0.5f));
    // A single frame is enough to count as started, so the next Append is refused.
    Step();
    s.Append(Linear(b, 1.f, 0.5f));
    EXPECT_TRUE(log.Contains("after the sequence has started"));
    RunSeconds(1.f);
    EXPECT_FLOAT_EQ(b, 1.f);  // the refused tween played on its own, as any tween does
}

}  // namespace
