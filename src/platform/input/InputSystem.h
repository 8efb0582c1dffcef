#pragma once
// The input facility: backends (the window, a phone, an input script) report raw events here at any time on the
// main thread; they are applied together at the start of the next frame's input phase (EngineSystem
// BeforeUpdate), which is what Input reads.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace Tavrix::Platform {

// One pointer as the frame sees it.
struct PointerState {
    int id = 0;
    Vec2 position{0.f};
    Vec2 pressPosition{0.f};  // where it went down
    Vec2 delta{0.f};          // since the last frame
    bool down = false;        // went down this frame
    bool up = false;          // came up this frame
    bool canceled = false;    // taken away (focus lost) this frame: no click
    bool moved = false;
    bool held = false;  // still down at the end of the input phase
};

class InputSystem final : public EngineSystem {
public:
    int Order() const override { return -100; }
    void BeforeUpdate() override;

    // Raw events, queued for the next input phase.
    void PressPointer(int id, Vec2 position);
    void MovePointer(int id, Vec2 position);
    void ReleasePointer(int id);
    void ReleasePointer(int id, Vec2 position);
    void KeyDown(int keyCode);
    void KeyUp(int keyCode);
    // The window lost focus or the app was paused: every pointer is cancelled and every key released.
    void ReleaseAll();
    // Takes effect at once: layout reads it.
    void SetScreenSize(int width, int height);

    // This frame.
    const std::vector<PointerState>& pointers() const { return frame; }
    const std::vector<Touch>& touches() const { return frameTouches; }
    bool IsHeld() const;
    bool anyKey() const { return !keysHeld.empty(); }
    bool GetKey(int keyCode) const;
    bool GetKeyDown(int keyCode) const;
    bool GetKeyUp(int keyCode) const;
    Vec2 pointerPosition() const;
    int screenWidth() const { return width; }
    int screenHeight() const { return height; }

    // Scripted presses of widgets by name: the widget facility tells where a named widget is on screen.
    using WidgetLocator = std::function<std::optional<Vec2>(std::string_view objectName)>;
    void SetWidgetLocator(WidgetLocator locator) { widgetLocator = std::move(locator); }
    std::optional<Vec2> LocateWidget(std::string_view objectName) const;

private:
    enum class EventKind { Press, Move, Release, Cancel, KeyDown, KeyUp };
    struct Event {
        EventKind kind;
        int id;
        Vec2 position;
        bool hasPosition;
    };
    PointerState* Find(int id);

    std::vector<Event> queued;
    std::vector<PointerState> frame;
    std::vector<Touch> frameTouches;
    Vec2 lastPointerPosition{0.f};
    std::set<int> keysHeld, keysDown, keysUp;
    int width = 540;
    int height = 960;
    WidgetLocator widgetLocator;
};

// What a backend calls: the current engine's input facility.
class InputBackend {
public:
    static void PressPointer(int id, Vec2 position);
    static void MovePointer(int id, Vec2 position);
    static void ReleasePointer(int id);
    static void ReleasePointer(int id, Vec2 position);
    static void KeyDown(int keyCode);
    static void KeyUp(int keyCode);
    static void ReleaseAll();
    static void SetScreenSize(int width, int height);
};

}  // namespace Tavrix::Platform
