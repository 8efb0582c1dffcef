/*
 * Pins the clock to noon on 15 June 2026 and seeds the random numbers before a test, then gives
 * the system clock back afterwards.
 */
#include "support/TestWorld.h"

namespace Tavrix::Testing {

TestWorld::TestWorld() : engine_(std::make_unique<Platform::Engine>()) {
    Platform::Clock::SetSimulated(Platform::DateTime::FromParts(2026, 6, 15, 12, 0, 0));
    Platform::Random::InitState(1234);
}

TestWorld::~TestWorld() {
    engine_.reset();
    Platform::Clock::UseSystemClock();
}

void TestWorld::Step(int frames, float frameSeconds) {
    for (int i = 0; i < frames; ++i) engine_->RunFrame(frameSeconds);
}

void TestWorld::RunSeconds(float seconds, float frameSeconds) {
    // The microsecond taken off keeps rounding in the summed frame times from costing an extra
    // frame.
    double end = Platform::Time::unscaledTime() + seconds - 1e-6;
    while (Platform::Time::unscaledTime() < end) engine_->RunFrame(frameSeconds);
}

}  // namespace Tavrix::Testing
