// Timed sequences: every awaitable, phase order, real vs scaled time, stopping, and delayed calls by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

class Sequencer : public ComponentOf<Sequencer> {
public:
    std::vector<std::string> log;
    // -1 means the wait has not ended. Both fields are stamped from the unscaled clock, so the
    // scaled and the real wait can be compared on one time line.
    double scaledDoneAt = -1, realDoneAt = -1;
    bool flag = false;
    int invoked = 0;

    // Invoke looks its target up by string, so the name must be bound before a test uses it; an
    // unbound name is only logged.
    Sequencer() { DefineInvoke("Ping", &Sequencer::Ping); }
    void Ping() { ++invoked; }

    // The label is taken by value so that the coroutine keeps its own copy; a reference to the
    // caller's temporary would dangle after the first suspension.
    TimedSequence Mark(std::string label, int frames) {
        for (int i = 0; i < frames; ++i) {
            co_await NextFrame();
            log.push_back(label + std::to_string(Time::frameCount()));
        }
    }
    TimedSequence EndOfFrameThenNext() {
        co_await EndOfFrame();
        log.push_back("end" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        log.push_back("next" + std::to_string(Time::frameCount()));
    }
    TimedSequence Scaled(float s) {
        co_await WaitSeconds(s);
        scaledDoneAt = Time::unscaledTime();
    }
    TimedSequence Real(float s) {
        co_await WaitRealSeconds(s);
        realDoneAt = Time::unscaledTime();
    }
    TimedSequence UntilFlag() {
        co_await WaitUntil([this] { return flag; });
        log.push_back("flag" + std::to_string(Time::frameCount()));
    }
    TimedSequence Physics() {
        co_await NextPhysicsStep();
        log.push_back(Time::InFixedStep() ? "physics-in-step" : "physics-outside");
    }
    TimedSequence Outer() {
        log.push_back("outer-begin");
        // Awaiting a sequence directly runs it as a part of this one, and this one goes on in the
        // same frame in which the inner one ends.
        co_await Mark("inner", 2);
        log.push_back("outer-end" + std::to_string(Time::frameCount()));
    }
    TimedSequence WaitFor(SequenceHandle other) {
        co_await other;
        log.push_back("after-other" + std::to_string(Time::frameCount()));
    }
    TimedSequence EndOfFrameStartsAnother() {
        co_await EndOfFrame();
        // Called from within the end-of-frame pass, and the new sequence at once waits for an end
        // of frame itself, so the pass must not pick up waits added while it runs.
        StartSequence(EndOfFrameThenNext());
    }
    TimedSequence Forever() {
        for (;;) {
            co_await NextFrame();
            log.push_back("tick");
        }
    }
};

class SequenceTest : public TestWorld {
protected:
    // The base class is constructed before this member is initialised, so the world already exists
    // when Create is called.
    Sequencer& seq = Create("seq").AddComponent<Sequencer>();
};

}  // namespace

TEST_F(SequenceTest, RunsAtOnceUntilItsFirstWaitThenResumesOnLaterFrames) {
    seq.StartSequence(seq.Outer());
    EXPECT_EQ(seq.log, (std::vector<std::string>{"outer-begin"}));
    Step(3);
    // Mark resumes in frames 1 and 2 and Outer ends in frame 2 as well, so the third frame logs
    // nothing.
    EXPECT_EQ(seq.log, (std::vector<std::string>{"outer-begin", "inner1", "inner2", "outer-end2"}));
}

TEST_F(SequenceTest, EndOfFrameComesBeforeTheNextFrame) {
    Step();  // frame 1
    seq.StartSequence(seq.EndOfFrameThenNext());
    seq.StartSequence(seq.Mark("m", 1));
    Step();  // frame 2
    Step();  // frame 3
    // m2 comes first although its sequence was started second: in frame 2 the NextFrame waits
    // resume before the EndOfFrame waits.
    EXPECT_EQ(seq.log, (std::vector<std::string>{"m2", "end2", "next3"}));
}

TEST_F(SequenceTest, ASequenceStartedAtTheEndOfAFrameWaitsForTheNextFramesEnd) {
    Step();  // frame 1
    seq.StartSequence(seq.EndOfFrameStartsAnother());
    Step(2);
    // The first sequence passes its wait at the end of frame 2 and starts the other, which logs at
    // the end of frame 3. Its "next" line would need a frame 4.
    EXPECT_EQ(seq.log, (std::vector<std::string>{"end3"})) << "not resumed again in the pass that started it";
}

TEST_F(SequenceTest, ScaledWaitsStretchUnderTimeScaleRealWaitsDoNot) {
    Time::SetTimeScale(0.35f);
    seq.StartSequence(seq.Scaled(1.f));
    seq.StartSequence(seq.Real(1.f));
    RunSeconds(4.f);
    EXPECT_NEAR(seq.realDoneAt, 1.0, 1.0 / 60 + 1e-6);
    // At scale 0.35 one scaled second takes 1 / 0.35, about 2.86 real seconds, so a run of 4
    // seconds covers both waits. The tolerance is one frame of 1/60 s, as a wait can end only on a
    // frame.
    EXPECT_NEAR(seq.scaledDoneAt, 1.0 / 0.35, 1.0 / 60 + 1e-6);
}

TEST_F(SequenceTest, WaitUntilChecksEachFrameAndPhysicsWaitResumesInsideTheStep) {
    seq.StartSequence(seq.UntilFlag());
    seq.StartSequence(seq.Physics());
    Step(2, 0.01f);  // first frame has no fixed step (0.01 < 0.02); the second has one
    EXPECT_EQ(seq.log, (std::vector<std::string>{"physics-in-step"}));
    seq.flag = true;
    // The flag was false in frames 1 and 2, so the condition first holds when it is checked in
    // frame 3.
    Step();
    EXPECT_EQ(seq.log.back(), "flag3");
}

TEST_F(SequenceTest, StoppingByHandleAndByDeactivation) {
    SequenceHandle a = seq.StartSequence(seq.Forever());
    EXPECT_TRUE(a);
    Step(2);
    seq.StopSequence(a);
    // The handle turns false as soon as the stop is made, with no Step in between.
    EXPECT_FALSE(a);
    Step(2);
    EXPECT_EQ(seq.log.size(), 2u);

    SequenceHandle b = seq.StartSequence(seq.Forever());
    seq.gameObject().SetActive(false);
    EXPECT_FALSE(b) << "deactivating the object stops its sequences";
    seq.gameObject().SetActive(true);
    Step(2);
    // Activating the object again does not bring the stopped sequence back: the two entries are
    // those logged before the first stop.
    EXPECT_EQ(seq.log.size(), 2u);

    SequenceHandle c = seq.StartSequence(seq.Forever());
    seq.SetEnabled(false);
    Step();
    EXPECT_TRUE(c) << "disabling the component does not";
    // Two earlier ticks plus one from the frame in which the component was disabled.
    EXPECT_EQ(seq.log.size(), 3u);
}

TEST_F(SequenceTest, AwaitingAHandleWaitsForThatSequenceAndGoesOnInTheFrameItEnds) {
    SequenceHandle other = seq.StartSequence(seq.Mark("o", 2));
    seq.StartSequence(seq.WaitFor(other));
    Step(4);
    // The waiter is resumed in frame 2, right after "o2", and not one frame later; the last two
    // frames add nothing.
    EXPECT_EQ(seq.log, (std::vector<std::string>{"o1", "o2", "after-other2"}));
}

TEST_F(SequenceTest, DestroyingTheObjectEndsItsSequencesAndDelayedCalls) {
    SequenceHandle h = seq.StartSequence(seq.Forever());
    seq.Invoke("Ping", 1.f);
    Destroy(&seq.gameObject());
    Step();
    EXPECT_FALSE(h);
    EXPECT_EQ(engine().sequences().RunningCount(), 0u);
}

TEST_F(SequenceTest, ASequenceStartedOnAnotherObjectEndsWithTheComponentWhoseCodeItRuns) {
    Sequencer& host = Create("host").AddComponent<Sequencer>();
    SequenceHandle h = host.StartSequence(seq.Forever());  // seq's code, on host's object
    Step();
    ASSERT_TRUE(h);
    EXPECT_EQ(seq.log.size(), 1u);
    Destroy(&seq.gameObject());
    Step(3);
    EXPECT_FALSE(h) << "it would go on writing into a destroyed component";
    EXPECT_EQ(engine().sequences().RunningCount(), 0u);

    // Destroying the host still ends what runs on it.
    Sequencer& code = Create("code").AddComponent<Sequencer>();
    SequenceHandle onHost = host.StartSequence(code.Forever());
    // This passes the component and not its game object, so removing the component a sequence was
    // started on is enough to end it.
    Destroy(&host);
    Step();
    EXPECT_FALSE(onHost);
}

TEST_F(SequenceTest, DelayedCallsByNameOnScaledTime) {
    seq.Invoke("Ping", 0.5f);
    EXPECT_TRUE(seq.IsInvoking("Ping"));
    // The call is due at 0.5 s: it has not been made at 0.45 s and has been made by 0.55 s.
    RunSeconds(0.45f);
    EXPECT_EQ(seq.invoked, 0);
    RunSeconds(0.1f);
    EXPECT_EQ(seq.invoked, 1);
    EXPECT_FALSE(seq.IsInvoking("Ping"));

    seq.InvokeRepeating("Ping", 0.f, 0.25f);
    RunSeconds(1.01f);
    // With a delay of 0 and a period of 0.25 the calls fall due at about 0, 0.25, 0.5, 0.75 and
    // 1.0 s, five within 1.01 s, on top of the single call made before.
    EXPECT_EQ(seq.invoked, 1 + 5);
    seq.CancelInvoke("Ping");
    RunSeconds(1.f);
    EXPECT_EQ(seq.invoked, 6);

    ScopedLogCapture capture;
    // The unknown name is reported by Invoke itself and not when the delay runs out, so the log
    // can be checked without a Step.
    seq.Invoke("NoSuchCall", 0.1f);
    EXPECT_TRUE(capture.Contains("NoSuchCall"));
}
