// The input facility: raw events become one consistent state per frame, read by components in Update.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

// Raw pointer and key events go into the input system, a Step applies them, and the static Input
// calls are then read as the state of that frame. Nearly every check therefore follows a Step. The
// recorder component samples IsHeld inside its own Update, once per frame, so it shows what
// components see while the frame runs rather than what remains after it.
class HeldRecorder : public ComponentOf<HeldRecorder> {
public:
    std::vector<bool> held;

protected:
    void Update() override { held.push_back(Input::IsHeld()); }
};

class InputTest : public TestWorld {
protected:
    InputSystem& input() { return engine().System<InputSystem>(); }
};

TEST_F(InputTest, PointerGoesThroughItsPhasesWithPerFrameMovement) {
    input().PressPointer(1, {100.f, 200.f});
    EXPECT_EQ(Input::touchCount(), 0);  // applied in the next input phase
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::IsHeld());
    EXPECT_TRUE(Input::PointerDown());

    // Both moves fall in one frame and add up: 5 + 5 = 10 in x and -10 - 10 = -20 in y.
    input().MovePointer(1, {105.f, 190.f});
    input().MovePointer(1, {110.f, 180.f});
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{10.f, -20.f}));
    EXPECT_FALSE(Input::PointerDown());

    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2{0.f});

    input().ReleasePointer(1);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_FALSE(Input::IsHeld());
    // An ended touch stays listed for one frame and is gone in the next. The last pointer position
    // outlives it, and an index with no touch behind it reads as Canceled.
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::pointerPosition(), (Vec2{110.f, 180.f}));
    EXPECT_EQ(Input::GetTouch(3).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, ATapInsideOneFrameIsStillHeldForThatFrame) {
    auto& o = Create("Recorder");
    auto& rec = o.AddComponent<HeldRecorder>();
    Step();
    input().PressPointer(7, {10.f, 10.f});
    input().ReleasePointer(7);
    Step();
    Step();
    EXPECT_EQ(rec.held, (std::vector<bool>{false, true, false}));
}

TEST_F(InputTest, KeysCountAsHeldFingers) {
    input().KeyDown(32);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(32));
    EXPECT_TRUE(Input::IsHeld());
    EXPECT_TRUE(Input::anyKey());
    // GetKeyDown is true only in the frame of the press, while GetKey holds until the key is
    // released.
    Step();
    EXPECT_FALSE(Input::GetKeyDown(32));
    EXPECT_TRUE(Input::GetKey(32));
    input().KeyUp(32);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(32));
    EXPECT_FALSE(Input::IsHeld());
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, LosingFocusCancelsEveryPointerAndKey) {
    input().PressPointer(1, {1.f, 1.f});
    input().KeyDown(65);
    Step();
    // The touch ends as Canceled, not Ended, so a reader can tell an interruption from a lifted
    // finger.
    input().ReleaseAll();
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(Input::IsHeld());
    EXPECT_TRUE(Input::GetKeyUp(65));
}

TEST_F(InputTest, TwoFingersAreTrackedApart) {
    input().PressPointer(1, {0.f, 0.f});
    input().PressPointer(2, {50.f, 50.f});
    Step();
    input().ReleasePointer(1);
    input().MovePointer(2, {60.f, 50.f});
    // The lifted finger still takes index 0 in this frame, so the second one is read at index 1.
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, (Vec2{10.f, 0.f}));
    Step();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::IsHeld());
}

TEST_F(InputTest, ScreenSizeDefaultsToPortraitAndRejectsNonsense) {
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    InputBackend::SetScreenSize(1080, 1920);
    EXPECT_EQ(Screen::size(), (Vec2{1080.f, 1920.f}));
    ScopedLogCapture log;
    // A width of zero is logged and the earlier size stays whole.
    InputBackend::SetScreenSize(0, 100);
    EXPECT_TRUE(log.Contains("screen size"));
    EXPECT_EQ(Screen::width(), 1080);
}

}  // namespace
