// Fixed steps per frame, time scale, and the clamp that keeps a resumed phone from replaying minutes of physics.
#include <gtest/gtest.h>

#include <thread>

#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {

// Tallies hook calls so that physics steps can be set against rendered frames. deltaTime is
// sampled inside FixedUpdate because there it reads as the fixed step; after a frame it reads as
// that frame's scaled time.
class StepCounter : public ComponentOf<StepCounter> {
public:
    int fixed = 0;
    int frames = 0;
    float fixedDeltaSeen = 0;

protected:
    void FixedUpdate() override {
        ++fixed;
        fixedDeltaSeen = Time::deltaTime();
    }
    void Update() override { ++frames; }
};

struct StepCase {
    float frameSeconds;
    float timeScale;
    int frames;
    int expectedFixedSteps;
};

}  // namespace

TEST(FrameLoopTest, FixedStepsPerFrameFollowScaledTime) {
    const StepCase cases[] = {
        {1.f / 60.f, 1.f, 60, 50},    // 1 s at 60 fps: 50 steps of 0.02
        {1.f / 30.f, 1.f, 30, 50},    // 1 s at 30 fps
        {0.05f, 1.f, 20, 50},         // 2 or 3 steps a frame
        {1.f / 60.f, 0.35f, 60, 17},  // 0.35 s of game time
        {1.f / 60.f, 0.f, 60, 0},     // paused
        {10.f, 1.f, 1, 16},           // a 10 s frame is clamped to 1/3 s: 16 steps, not 500
    };
    for (const auto& c : cases) {
        // A new Engine for each row, so that a leftover part of a step cannot tip the next row's
        // count.
        Engine engine;
        Time::SetTimeScale(c.timeScale);
        auto& counter = CreateObject("counter").AddComponent<StepCounter>();
        for (int i = 0; i < c.frames; ++i) engine.RunFrame(c.frameSeconds);
        EXPECT_EQ(counter.fixed, c.expectedFixedSteps) << "frame " << c.frameSeconds << " scale " << c.timeScale;
        EXPECT_EQ(counter.frames, c.frames);
        // The paused row takes no fixed step, so fixedDeltaSeen keeps its initial 0 there and
        // cannot be compared.
        if (c.expectedFixedSteps > 0) {
            EXPECT_FLOAT_EQ(counter.fixedDeltaSeen, 0.02f);
        }
    }
}

TEST(FrameLoopTest, TimeValuesAdvanceScaledAndUnscaled) {
    Engine engine;
    Time::SetTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) engine.RunFrame(1.f / 60.f);
    EXPECT_NEAR(Time::time(), 0.5, 1e-4);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-4);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-4);
    EXPECT_NEAR(Time::deltaTime(), 0.5f / 60.f, 1e-6);
    EXPECT_EQ(Time::frameCount(), 60);
    // 2 s is clamped to 1/3 s and then halved to about 0.167. Scaling first would give 1 s,
    // clamped to 0.333.
    engine.RunFrame(2.f);
    EXPECT_NEAR(Time::deltaTime(), 0.5f / 3.f, 1e-6) << "deltaTime is clamped before scaling";
}

TEST(FrameLoopTest, PostedTasksRunOnTheMainThreadAtTheNextFrame) {
    Engine engine;
    std::thread::id ranOn;
    std::thread worker([&] { engine.Post([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining before the read keeps the two threads off ranOn at the same time, and proves that
    // Post has returned. A default thread id, which belongs to no thread, then shows that the task
    // is still waiting.
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id());
    engine.RunFrame(1.f / 60.f);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(ClockTest, SimulatedClockAdvancesWithSimulatedRealTimeAndParsesIso) {
    Engine engine;
    auto start = DateTime::Parse("2026-12-31T23:59:30");
    ASSERT_TRUE(start);
    Clock::SetSimulated(*start);
    // 2400 frames of 1/60 s are 40 s, which takes 23:59:30 over midnight to 00:00:10 and so rolls
    // day, month and year together.
    for (int i = 0; i < 60 * 40; ++i) engine.RunFrame(1.f / 60.f);
    DateTime now = Clock::Now();
    EXPECT_EQ(now.Year(), 2027);
    EXPECT_EQ(now.Month(), 1);
    EXPECT_EQ(now.Day(), 1);
    EXPECT_EQ(now.Second(), 10);
    Clock::Advance(86400);
    EXPECT_EQ(Clock::DayOfMonth(), 2);
    EXPECT_EQ(DateTime::Parse("2026-02-30T00:00:00"), std::nullopt);
    EXPECT_EQ(DateTime::Parse("yesterday"), std::nullopt);
    EXPECT_EQ(DateTime::Parse("2026-12-23T10:00:00Z")->ToIso(), "2026-12-23T10:00:00");
    EXPECT_EQ(DateTime::Parse("2026-12-23")->DayOfWeek(), 3);  // a Wednesday
    // The clock is set through static calls, so it is handed back before the test ends.
    Clock::UseSystemClock();
}
