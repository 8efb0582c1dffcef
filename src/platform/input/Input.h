#pragma once
// What the player's fingers, mouse and keys are doing this frame, as the game reads it.
//
// Screen positions are in pixels with the origin at the bottom-left corner and y growing upward (the upper half
// of the screen has y > height / 2); backends convert their window coordinates to this.
// The state changes once per frame, in the input phase before Update: everything a backend or an input script
// reported since the last frame is applied then, in order. A press and release within one frame still reads as
// held, pressed and released in that frame, so a quick tap is never lost.
#include <vector>

#include "platform/core/Math.h"

namespace Tavrix::Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.f};
    Vec2 deltaPosition{0.f};  // movement since the last frame, pixels
    TouchPhase phase = TouchPhase::Canceled;
};

class Input {
public:
    // A finger on the screen for the car: any pointer (touch or mouse button) or key is down, or went down this
    // frame. Pressing a widget counts too, as on a phone.
    static bool IsHeld();
    static bool anyKey();
    static bool GetKey(int keyCode);
    static bool GetKeyDown(int keyCode);
    static bool GetKeyUp(int keyCode);

    // Pointers (touches and the mouse alike), including those that ended this frame, oldest first.
    static int touchCount();
    // Out of range: a touch with phase Canceled at the origin.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // Some pointer went down / came up this frame; some pointer is down now.
    static bool PointerDown();
    static bool PointerUp();
    static bool PointerHeld();
    // The oldest pointer of this frame (its last position when none is down).
    static Vec2 pointerPosition();
};

// The size of the screen (window or phone display) in pixels; 540 × 960 until a backend says otherwise.
class Screen {
public:
    static int width();
    static int height();
    static Vec2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
};

}  // namespace Tavrix::Platform
