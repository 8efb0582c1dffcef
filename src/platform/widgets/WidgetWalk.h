#pragma once
// The widget facility's walk over its canvases (internal to widgets/): every active object under each root
// canvas in draw order, parents before children, with what the groups and masks above it say.
#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/RectMask2D.h"
#include "platform/widgets/RectTransform.h"

namespace Tavrix::Platform::Detail {

struct WidgetWalkState {
    const Canvas* canvas = nullptr;
    Mat4 matrix{1.f};  // the object's own space to screen pixels
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;
    Rect parentRect;  // the parent's own rectangle; zero when the parent has no RectTransform
};

inline Rect ScreenBounds(const Mat4& m, const Rect& r) {
    Vec2 lo{1e30f}, hi{-1e30f};
    const Vec2 corners[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
    for (const Vec2& c : corners) {
        Vec4 p = m * Vec4(c, 0.f, 1.f);
        lo = glm::min(lo, Vec2{p.x, p.y});
        hi = glm::max(hi, Vec2{p.x, p.y});
    }
    return Rect::MinMax(lo, hi);
}

inline Rect Intersect(const Rect& a, const Rect& b) {
    Vec2 lo = glm::max(a.min(), b.min());
    Vec2 hi = glm::max(lo, glm::min(a.max(), b.max()));
    return Rect::MinMax(lo, hi);
}

template <class Visit>
void WalkNode(SceneObject& o, WidgetWalkState state, bool root, Visit& visit) {
    if (!o.activeInHierarchy() || o.IsDestroyPending()) return;
    RectTransform* rt = o.GetComponent<RectTransform>();
    const Rect parentOfThis = state.parentRect;
    const Rect ownRect = rt ? (root ? rt->rect() : rt->RectIn(parentOfThis)) : Rect{};
    if (root) {
        state.matrix = state.canvas->screenMatrix();
    } else {
        if (rt) rt->SyncWithParent(state.parentRect);
        state.matrix = state.matrix * o.transform().localMatrix();
    }
    for (const auto& c : o.components()) {
        if (!c->enabled() || c->IsDestroyPending()) continue;
        if (auto* g = ComponentCast<const CanvasGroup>(c.get())) {
            if (g->ignoreParentGroups) {
                state.alpha = g->alpha;
                state.interactable = g->interactable;
                state.blocksRaycasts = g->blocksRaycasts;
            } else {
                state.alpha *= g->alpha;
                state.interactable = state.interactable && g->interactable;
                state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
            }
        } else if (rt && ComponentCast<const RectMask2D>(c.get())) {
            Rect bounds = ScreenBounds(state.matrix, ownRect);
            state.clip = state.clipped ? Intersect(state.clip, bounds) : bounds;
            state.clipped = true;
        }
    }
    if (!visit(o, static_cast<const WidgetWalkState&>(state))) return;
    // The visit may have laid this object out: its children measure against what it is now.
    state.parentRect = rt ? (root ? rt->rect() : rt->RectIn(parentOfThis)) : Rect{};
    // By index: a visit may add children (a scroll view adding a page).
    for (std::size_t i = 0; i < o.children().size(); ++i) WalkNode(*o.children()[i], state, false, visit);
}

// visit(SceneObject&, const WidgetWalkState&) -> bool: false skips the object's children.
template <class Visit>
void WalkCanvases(const std::vector<Canvas*>& canvases, Visit visit) {
    for (Canvas* canvas : canvases) {
        WidgetWalkState state;
        state.canvas = canvas;
        WalkNode(canvas->gameObject(), state, true, visit);
    }
}

}  // namespace Tavrix::Platform::Detail
