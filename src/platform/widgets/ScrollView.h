#pragma once
// A scroll view: a content rectangle dragged inside a viewport (its own rectangle when none is set), with
// inertia after release and an elastic or hard stop at the edges. The content is a child of the viewport and keeps
// to the finger from where it went down. Moves on real time, so slow motion does not stretch it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/WidgetEvent.h"

namespace Tavrix::Platform {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollView final : public ComponentOf<ScrollView>, public DragHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    WidgetEvent<Vec2> onValueChanged;

    Vec2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = Vec2{0.f}; }
    bool dragging() const { return dragging_; }
    // 0 … 1 per axis: 0 = content at its left / bottom end.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);

    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void RemapRefs(const CloneMap& map) override;

protected:
    void LateUpdate() override;

private:
    RectTransform* View() const;
    // How far the content is outside the range it may rest in (0 when inside).
    Vec2 EdgeOffset(Vec2 contentPosition) const;
    Vec2 ContentBoundsMin(Vec2 contentPosition, Rect& viewRect, Rect& contentRect) const;
    Vec2 ScreenDeltaToContentParent(Vec2 delta) const;

    Vec2 velocity_{0.f};
    bool dragging_ = false;
    Vec2 previousPosition{0.f};
    Vec2 pointerStart{0.f};
    Vec2 contentStart{0.f};
    bool hasPrevious = false;
};

}  // namespace Tavrix::Platform
