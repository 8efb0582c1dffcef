/*
 * Turns pointer drags and elapsed real time into the content's anchored position. OnBeginDrag
 * records a start point, OnDrag places the content from it, and after release LateUpdate carries
 * the motion on with velocity_. LateUpdate also measures that velocity while the drag lasts and
 * raises onValueChanged, so both depend on the position it stored the frame before. Edge handling
 * and the normalized position share ContentBoundsMin, which can measure a position before it is
 * applied.
 */
#include "platform/widgets/ScrollView.h"

#include <cmath>
#include <limits>

#include "platform/core/ObjectTemplate.h"
#include "platform/core/Time.h"

namespace Tavrix::Platform {
namespace {

// One step of a damped spring towards target; the caller keeps velocity between steps. The
// polynomial in e approximates exp(-x), so a long frame still gives a bounded step.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps omega finite when the smoothing time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // True once the step has reached or crossed the target, from either side; stopping there
    // prevents oscillation around the edge.
    if ((target - current > 0.f) == (result > target)) {
        result = target;
        velocity = 0.f;
    }
    return result;
}

// How far past an edge the content follows the finger: less and less the further it is pulled.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.f) return 0.f;
    // The result approaches viewSize but never reaches it: pulled 100 past the edge of a view of
    // 100, the content shows 100 * (1 - 1 / 1.55), about 35.5.
    return (1.f - 1.f / (std::fabs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize *
           (overStretching < 0.f ? -1.f : 1.f);
}

}  // namespace

RectTransform* ScrollView::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

// Content bounds in the view's space, widened to the view's size around the content's pivot when smaller.
Vec2 ScrollView::ContentBoundsMin(Vec2 contentPosition, Rect& viewRect, Rect& contentRect) const {
    // Dereferences both rectangles unchecked, so callers must first make sure that content and
    // View() exist.
    RectTransform* v = View();
    RectTransform* c = content.Get();
    viewRect = v->rect();
    Rect cr = c->rect();
    Vec3 local = c->transform().localPosition();
    // Moves the bounds to where they would be at contentPosition, without touching the transform.
    Vec2 shift = contentPosition - c->anchoredPosition();
    Vec2 lo = Vec2{local.x, local.y} + shift + cr.min();
    Vec2 hi = lo + cr.size();
    for (int a = 0; a < 2; ++a) {
        float gap = viewRect.size()[a] - (hi[a] - lo[a]);
        if (gap > 0.f) {
            // A content of 60 in a view of 100 has a gap of 40: pivot 0.5 adds 20 on each side,
            // pivot 0 adds all 40 at the max side.
            lo[a] -= gap * c->pivot[a];
            hi[a] += gap * (1.f - c->pivot[a]);
        }
    }
    contentRect = Rect::MinMax(lo, hi);
    return lo;
}

Vec2 ScrollView::EdgeOffset(Vec2 contentPosition) const {
    if (!View() || !content) return Vec2{0.f};
    Rect vr, cr;
    ContentBoundsMin(contentPosition, vr, cr);
    Vec2 offset{0.f};
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        // The sign is that of the correction to add to the position: a view starting at 0 and
        // content starting at 30 give -30. The widened content is at least as large as the view,
        // so one correction per axis is enough.
        if (cr.min()[a] > vr.min()[a]) {
            offset[a] = vr.min()[a] - cr.min()[a];
        } else if (cr.max()[a] < vr.max()[a]) {
            offset[a] = vr.max()[a] - cr.max()[a];
        }
    }
    return offset;
}

Vec2 ScrollView::ScreenDeltaToContentParent(Vec2 delta) const {
    RectTransform* v = View();
    Vec2 a, b;
    // Converts two points and subtracts them, so the view's own place cancels out and only the
    // change remains.
    if (!v || !v->ScreenPointToLocal(Vec2{0.f}, a) || !v->ScreenPointToLocal(delta, b)) return Vec2{0.f};
    return b - a;
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
    if (!content) return;
    dragging_ = true;
    velocity_ = Vec2{0.f};
    pointerStart = e.pressPosition;  // the content keeps to the finger from where it went down
    contentStart = content->anchoredPosition();
}

void ScrollView::OnDrag(const PointerEvent& e) {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!dragging_ || !c || !v) return;
    // Measured from the start of the drag, not from the last event, so the edge resistance is not
    // applied again to an already resisted position.
    Vec2 moved = ScreenDeltaToContentParent(e.position - pointerStart);
    if (!horizontal) moved.x = 0.f;
    if (!vertical) moved.y = 0.f;
    Vec2 position = contentStart + moved;
    Vec2 offset = EdgeOffset(position);
    if (movementType != MovementType::Unrestricted) {
        // Puts the content exactly on the edge; the elastic case then lets it back out by the
        // reduced distance.
        position += offset;
        if (movementType == MovementType::Elastic) {
            Rect vr = v->rect();
            for (int a = 0; a < 2; ++a) {
                if (offset[a] != 0.f) position[a] -= RubberDelta(offset[a], vr.size()[a]);
            }
        }
    }
    c->SetAnchoredPosition(position);
}

void ScrollView::OnEndDrag(const PointerEvent& e) {
    (void)e;
    dragging_ = false;
}

void ScrollView::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c || !View()) return;
    const float dt = Time::unscaledDeltaTime();
    Vec2 position = c->anchoredPosition();
    if (!dragging_ && dt > 0.f) {
        Vec2 offset = EdgeOffset(position);
        for (int a = 0; a < 2; ++a) {
            if ((a == 0 && !horizontal) || (a == 1 && !vertical)) {
                velocity_[a] = 0.f;
                continue;
            }
            if (movementType == MovementType::Elastic && offset[a] != 0.f) {
                float speed = velocity_[a];
                // The target is the resting position at the edge, so the speed left from the drag
                // feeds into the spring.
                position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
                if (std::fabs(speed) < 1.f) speed = 0.f;
                velocity_[a] = speed;
            } else if (inertia) {
                // The power of dt makes the slowdown independent of frame rate: two half steps
                // keep the same share of velocity as one full step.
                velocity_[a] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[a]) < 1.f) velocity_[a] = 0.f;
                position[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0.f;
            }
        }
        // Runs after both axes have moved, so inertia cannot leave clamped content past an edge.
        if (movementType == MovementType::Clamped) position += EdgeOffset(position);
        if (position != c->anchoredPosition()) c->SetAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0.f && hasPrevious) {
        // Smooths the drag speed by moving a share of dt * 10 towards the newest reading: 20% at
        // 0.02 s, all of it from 0.1 s up.
        Vec2 fresh = (position - previousPosition) / dt;
        velocity_ = velocity_ + (fresh - velocity_) * std::min(1.f, dt * 10.f);
    }
    // Compares with the previous frame, so moves made by OnDrag or SetNormalizedPosition are
    // reported here too. The first frame has nothing to compare with and stays silent.
    if (hasPrevious && position != previousPosition) onValueChanged.Invoke(normalizedPosition());
    previousPosition = position;
    hasPrevious = true;
}

Vec2 ScrollView::normalizedPosition() const {
    if (!content || !View()) return Vec2{0.f};
    Rect vr, cr;
    ContentBoundsMin(content->anchoredPosition(), vr, cr);
    Vec2 out{0.f};
    for (int a = 0; a < 2; ++a) {
        float hidden = cr.size()[a] - vr.size()[a];
        // With a view of 0 to 100 and content of -50 to 250, 200 is hidden and the result is 50 /
        // 200 = 0.25. Content that fits gives 0; stretched content can go outside 0 to 1.
        out[a] = hidden > 0.f ? (vr.min()[a] - cr.min()[a]) / hidden : 0.f;
    }
    return out;
}

void ScrollView::SetNormalizedPosition(Vec2 value) {
    RectTransform* c = content.Get();
    if (!c || !View()) return;
    Rect vr, cr;
    ContentBoundsMin(c->anchoredPosition(), vr, cr);
    Vec2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
        float hidden = cr.size()[a] - vr.size()[a];
        if (hidden <= 0.f) continue;
        float wantedMin = vr.min()[a] - Clamp01(value[a]) * hidden;
        // Shifts by the difference between the wanted and present edges, which holds for any pivot
        // or anchor.
        position[a] += wantedMin - cr.min()[a];
    }
    c->SetAnchoredPosition(position);
    // Otherwise leftover inertia would carry the content away from the position just set.
    velocity_ = Vec2{0.f};
}

void ScrollView::RemapRefs(const CloneMap& map) {
    map.Remap(content);
    map.Remap(viewport);
    onValueChanged.RemapRefs(map);
}

}  // namespace Tavrix::Platform
