/*
 * Keeps a value within its range and shows it through the anchors of the fill and handle. Pointer
 * input becomes a 0 to 1 fraction, then a value, and ends in Set like calls from the game. Set
 * updates the visuals before it notifies, so listeners see both in step.
 */
#include "platform/widgets/Slider.h"

#include <cmath>

#include "platform/core/ObjectTemplate.h"

namespace Tavrix::Platform {

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    // Sorting the limits lets a slider run backwards, with minValue above maxValue; Clamp gets
    // them in order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // Compared after clamping and rounding, so a drag that stays on the same whole number neither
    // redraws nor notifies.
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // An empty range would otherwise divide by zero.
    if (maxValue == minValue) return 0.f;
    return InverseLerp(minValue, maxValue, value_);
}

// Follows the range's own direction: 0.25 gives 12.5 for 10 to 20, and 17.5 for 20 to 10.
void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * Clamp01(n)); }

Slider::Anchors Slider::FillAnchors(const RectTransform& fill) const {
    const float n = normalizedValue();
    const bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    Anchors a{fill.anchorMin, fill.anchorMax};
    // At 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed, so it grows from the opposite
    // end.
    a.min[axis] = reverse ? 1.f - n : 0.f;
    a.max[axis] = reverse ? 1.f : n;
    return a;
}

Slider::Anchors Slider::HandleAnchors(const RectTransform& handle) const {
    const float n = normalizedValue();
    const bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    Anchors a{handle.anchorMin, handle.anchorMax};
    // Both anchors meet at one point, so the handle moves along the axis without being stretched
    // by it.
    a.min[axis] = a.max[axis] = reverse ? 1.f - n : n;
    return a;
}

void Slider::UpdateVisuals() const {
    if (RectTransform* fill = fillRect.Get()) {
        const Anchors a = FillAnchors(*fill);
        fill->anchorMin = a.min;
        fill->anchorMax = a.max;
    }
    if (RectTransform* handle = handleRect.Get()) {
        const Anchors a = HandleAnchors(*handle);
        handle->anchorMin = a.min;
        handle->anchorMax = a.max;
    }
}

bool Slider::VisualsCurrent() const {
    if (const RectTransform* fill = fillRect.Get()) {
        const Anchors a = FillAnchors(*fill);
        // Exact comparison works because UpdateVisuals stores the results of the same functions.
        // It also catches direct changes to minValue, maxValue or direction, which do not pass
        // through Set.
        if (fill->anchorMin != a.min || fill->anchorMax != a.max) return false;
    }
    if (const RectTransform* handle = handleRect.Get()) {
        const Anchors a = HandleAnchors(*handle);
        if (handle->anchorMin != a.min || handle->anchorMax != a.max) return false;
    }
    return true;
}

void Slider::SetFromPointer(Vec2 screenPoint) {
    if (!IsInteractable()) return;
    auto* rt = GetComponent<RectTransform>();
    Vec2 local;
    if (!rt || !rt->ScreenPointToLocal(screenPoint, local)) return;
    Rect r = rt->rect();
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    // Subtracting the rectangle's origin allows for any pivot: with x = -50 and width 200, a local
    // x of 0 gives 0.25, which the reversal below turns into 0.75.
    float n = horizontal ? (r.width > 0 ? (local.x - r.x) / r.width : 0.f)
                         : (r.height > 0 ? (local.y - r.y) / r.height : 0.f);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1.f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEvent& e) { SetFromPointer(e.position); }
void Slider::OnDrag(const PointerEvent& e) { SetFromPointer(e.position); }

void Slider::RemapRefs(const CloneMap& map) {
    Selectable::RemapRefs(map);
    map.Remap(fillRect);
    map.Remap(handleRect);
    onValueChanged.RemapRefs(map);
}

}  // namespace Tavrix::Platform
