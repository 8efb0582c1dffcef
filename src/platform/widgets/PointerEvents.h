#pragma once
// What the widget system tells the widgets a pointer is doing. Positions are screen pixels (Input's convention).
#include "platform/core/Math.h"

namespace Tavrix::Platform {

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0.f};
    Vec2 pressPosition{0.f};
    Vec2 delta{0.f};  // since the last event for this pointer
};

// A widget that can be dragged (scroll views, sliders). Found on the pressed object or above it; a drag starts
// once the pointer has moved `kDragThresholdPixels` from where it went down (at once when DragsFromPress()), and
// then the press no longer counts as a click.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual bool CanDrag() const { return true; }
    virtual bool DragsFromPress() const { return false; }
    virtual void OnBeginDrag(const PointerEvent& e) { (void)e; }
    virtual void OnDrag(const PointerEvent& e) { (void)e; }
    virtual void OnEndDrag(const PointerEvent& e) { (void)e; }

    static constexpr float kDragThresholdPixels = 10.f;
};

}  // namespace Tavrix::Platform
