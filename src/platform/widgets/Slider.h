#pragma once
// A slider: a value between min and max, shown by a fill rectangle (and a handle) stretched across it, set by the
// game or dragged by a pointer when interactable.
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/WidgetEvent.h"

namespace Tavrix::Platform {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public SelectableOf<Slider>, public DragHandler {
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    WidgetEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to min … max (and rounded with wholeNumbers); raises onValueChanged when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    // Stretches the fill and moves the handle to the value (the widget system does it whenever VisualsCurrent is
    // false).
    void UpdateVisuals() const;
    bool VisualsCurrent() const;

    void OnPointerDown(const PointerEvent& e) override;
    bool CanDrag() const override { return IsInteractable(); }
    bool DragsFromPress() const override { return true; }
    void OnDrag(const PointerEvent& e) override;
    void RemapRefs(const CloneMap& map) override;

private:
    struct Anchors {
        Vec2 min, max;
    };
    // Where the value puts the fill's and the handle's anchors, the other axis kept as they are.
    Anchors FillAnchors(const RectTransform& fill) const;
    Anchors HandleAnchors(const RectTransform& handle) const;
    void Set(float v, bool notify);
    void SetFromPointer(Vec2 screenPoint);
    float value_ = 0.f;
};

}  // namespace Tavrix::Platform
