#include "platform/widgets/WidgetSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/SnapPagedScrollView.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/WidgetWalk.h"

namespace Tavrix::Platform {
namespace {

template <class T>
T* NearestUp(SceneObject& from) {
    for (SceneObject* o = &from; o; o = o->parentObject()) {
        for (const auto& c : o->components()) {
            if (!c->enabled() || c->IsDestroyPending()) continue;
            if (auto* t = ComponentCast<T>(c.get())) return t;
        }
    }
    return nullptr;
}

Component* NearestDragHandler(SceneObject& from) {
    for (SceneObject* o = &from; o; o = o->parentObject()) {
        for (const auto& c : o->components()) {
            if (!c->enabled() || c->IsDestroyPending()) continue;
            if (auto* h = ComponentCast<DragHandler>(c.get()); h && h->CanDrag()) return c.get();
        }
    }
    return nullptr;
}

DragHandler* AsDragHandler(const Ref<Component>& c) { return ComponentCast<DragHandler>(c.Get()); }

}  // namespace

WidgetSystem& Widgets() { return Engine::Current().System<WidgetSystem>(); }

WidgetSystem::WidgetSystem() {
    Engine::Current().System<InputSystem>().SetWidgetLocator(
        [this](std::string_view name) { return LocateWidget(name); });
}

WidgetSystem::~WidgetSystem() {
    if (auto* input = Engine::Current().FindSystem<InputSystem>()) input->SetWidgetLocator({});
}

void WidgetSystem::Register(Canvas& canvas) {
    for (auto& c : canvases) {
        if (c.Get() == &canvas) return;
    }
    canvases.emplace_back(&canvas);
}

void WidgetSystem::Unregister(Canvas& canvas) {
    std::erase_if(canvases, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

std::vector<Canvas*> WidgetSystem::CanvasesInDrawOrder() const {
    std::vector<Canvas*> out;
    CollectCanvases(out);
    return out;
}

void WidgetSystem::CollectCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    const auto before = [](const Canvas* a, const Canvas* b) {
        bool overlayA = a->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
        bool overlayB = b->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
        if (overlayA != overlayB) return !overlayA;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        if (!overlayA && a->planeDistance != b->planeDistance) return a->planeDistance > b->planeDistance;
        return a->enableOrder() < b->enableOrder();
    };
    for (const auto& ref : canvases) {
        Canvas* c = ref.Get();
        if (!c || !c->isActiveAndEnabled() || c->IsDestroyPending() || !c->gameObject().IsLive()) continue;
        if (!c->isRootCanvas()) continue;
        // Sorted as they come, after every one not drawn after them (stable): a screen has a handful.
        auto at = out.end();
        while (at != out.begin() && before(c, *(at - 1))) --at;
        out.insert(at, c);
    }
}

namespace {

// The components that lay out more than their own object's rectangle; true when there was one.
bool RunLayoutComponents(SceneObject& o, RectTransform* rt, const Rect& own) {
    bool any = false;
    // By index: laying out may add components' children (a scroll view adding a page).
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (!c->enabled() || c->IsDestroyPending()) continue;
        if (auto* pager = ComponentCast<SnapPagedScrollView>(c)) {
            pager->LayoutPages();
        } else if (auto* slider = ComponentCast<Slider>(c)) {
            slider->UpdateVisuals();
        } else if (auto* toggle = ComponentCast<Toggle>(c)) {
            toggle->UpdateVisuals();
        } else if (auto* group = ComponentCast<LayoutGroup>(c); group && rt) {
            group->ApplyLayoutIn(own);
        } else {
            continue;
        }
        any = true;
    }
    return any;
}

enum class SourceState { Gone, Current, Due };

// The same components as RunLayoutComponents: whether running them now could change anything. A paged view's
// pages follow its scrolling, so it is always due.
SourceState LayoutSourceState(const SceneObject& o, bool hasRect) {
    SourceState state = SourceState::Gone;
    for (const auto& owned : o.components()) {
        const Component* c = owned.get();
        if (!c->enabled() || c->IsDestroyPending()) continue;
        bool due;
        if (ComponentCast<SnapPagedScrollView>(c)) {
            due = true;
        } else if (const auto* slider = ComponentCast<Slider>(c)) {
            due = !slider->VisualsCurrent();
        } else if (const auto* toggle = ComponentCast<Toggle>(c)) {
            due = !toggle->VisualsCurrent();
        } else if (const auto* group = ComponentCast<LayoutGroup>(c); group && hasRect) {
            due = group->LayoutDue();
        } else {
            continue;
        }
        if (due) return SourceState::Due;
        state = SourceState::Current;
    }
    return state;
}

// Marks what the walk must reach to run an object's components: its element, or for an object without a
// RectTransform, the nearest element above (the walk goes through such an object whenever it walks its parent).
void MarkForLayoutComponents(SceneObject& o, RectTransform* rt) {
    if (rt) {
        rt->MarkLayoutStale();
        return;
    }
    for (SceneObject* p = o.parentObject(); p; p = p->parentObject()) {
        if (auto* above = p->GetComponent<RectTransform>()) {
            above->MarkLayoutStaleUnder();
            return;
        }
    }
}

void Remember(std::vector<Ref<SceneObject>>& sources, SceneObject& o) {
    for (const auto& known : sources) {
        if (known.Get() == &o) return;
    }
    sources.emplace_back(&o);
}

// One object, then its children against the rectangle it has after its own layout. Rectangles only: the drawing
// and hit-testing walks work out screen matrices, groups and masks for themselves.
//
// Only what may have changed is laid out (see RectTransform.h): an element's step runs when it is marked, when
// everything below a mark is due (`all`), or when its parent's rectangle is not the one it was last laid out in;
// the walk goes on to the children only when something below is marked or the rectangle they measure against
// changed. An object without a RectTransform keeps no marks: it is walked through whenever its parent is. Objects
// whose components lay out more are remembered in `sources`, for the check before each pass. A canvas at the root
// has no parent: `parentRect` is its own rectangle, which follows the screen.
void LayoutNode(SceneObject& o, const Rect& parentRect, bool root, bool all, std::vector<Ref<SceneObject>>& sources) {
    if (!o.activeInHierarchy() || o.IsDestroyPending()) return;
    RectTransform* rt = o.GetComponent<RectTransform>();
    Rect own;
    bool descend = true;
    if (rt) {
        const RectTransform::LayoutMarks marks = rt->TakeLayoutMarks();
        all = all || marks.all;
        const bool step = all || marks.self || !rt->laidOut ||
                          (root ? parentRect != rt->laidOutRect : rt->laidOutParentRect != parentRect);
        if (step) {
            if (!root) rt->SyncWithParent(parentRect);
            // A parent's layout group has already sized this object; its own groups size only its children.
            own = root ? parentRect : rt->RectIn(parentRect);
            descend = all || marks.below || !rt->laidOut || own != rt->laidOutRect;
            rt->laidOut = true;
            rt->laidOutParentRect = parentRect;
            rt->laidOutRect = own;
            if (RunLayoutComponents(o, rt, own)) Remember(sources, o);
            // What those components changed below (a group's children) is laid out in this pass; what they changed
            // here, in the next, as a full pass would.
            const RectTransform::LayoutMarks during = rt->TakeLayoutMarks();
            descend = descend || during.below;
            if (during.all) rt->MarkLayoutStaleBelow();
            if (during.self) rt->MarkLayoutStale();
        } else {
            own = rt->laidOutRect;
            descend = marks.below;
        }
    } else if (RunLayoutComponents(o, nullptr, own)) {
        Remember(sources, o);
    }
    if (!descend) return;
    for (std::size_t i = 0; i < o.children().size(); ++i) LayoutNode(*o.children()[i], own, false, all, sources);
}

}  // namespace

void WidgetSystem::MarkDueLayoutSources() {
    std::erase_if(layoutSources, [](const Ref<SceneObject>& ref) {
        SceneObject* o = ref.Get();
        if (!o) return true;
        // An object coming back (activated, re-parented) is laid out whole anyway.
        if (!o->activeInHierarchy()) return false;
        RectTransform* rt = o->GetComponent<RectTransform>();
        const SourceState state = LayoutSourceState(*o, rt != nullptr);
        if (state == SourceState::Due) MarkForLayoutComponents(*o, rt);
        return state == SourceState::Gone;
    });
}

void WidgetSystem::Layout() {
    MarkDueLayoutSources();
    // The list kept from the last pass (a pass run from inside this one gets a list of its own).
    std::vector<Canvas*> order = std::move(layoutOrder);
    CollectCanvases(order);
    // Root canvases, on one screen: laying one out moves no canvas and resizes no screen.
    const Vec2 screen = Screen::size();
    for (Canvas* c : order) {
        const Vec2 size = c->PlaceOn(screen);
        LayoutNode(c->gameObject(), Rect{-0.5f * size.x, -0.5f * size.y, size.x, size.y}, true, false, layoutSources);
    }
    layoutOrder = std::move(order);
}

Graphic* WidgetSystem::Raycast(Vec2 screenPoint) const {
    Graphic* top = nullptr;
    Detail::WalkCanvases(CanvasesInDrawOrder(), [&](SceneObject& o, const Detail::WidgetWalkState& s) {
        if (!s.blocksRaycasts) return true;  // the group lets presses through; its children may not block either
        if (s.clipped && !s.clip.Contains(screenPoint)) return true;
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt) return true;
        for (const auto& c : o.components()) {
            auto* g = ComponentCast<Graphic>(c.get());
            if (!g || !g->enabled() || g->IsDestroyPending() || !g->raycastTarget || g->rendererAlpha <= 0.f) continue;
            // The rectangle seen straight on: invert the 2D part of the object's matrix.
            const Mat4& m = s.matrix;
            float a = m[0][0], b = m[1][0], cc = m[0][1], d = m[1][1];
            float det = a * d - b * cc;
            if (det == 0.f) continue;
            Vec2 p = screenPoint - Vec2{m[3][0], m[3][1]};
            Vec2 local{(d * p.x - b * p.y) / det, (-cc * p.x + a * p.y) / det};
            if (rt->rect().Contains(local)) top = g;
        }
        return true;
    });
    return top;
}

Selectable* WidgetSystem::SelectableAt(Vec2 screenPoint) const {
    Graphic* hit = Raycast(screenPoint);
    return hit ? NearestUp<Selectable>(hit->gameObject()) : nullptr;
}

std::optional<Vec2> WidgetSystem::LocateWidget(std::string_view name) const {
    const RectTransform* any = nullptr;
    const RectTransform* pressable = nullptr;
    Detail::WalkCanvases(CanvasesInDrawOrder(), [&](SceneObject& o, const Detail::WidgetWalkState&) {
        if (o.name == name) {
            if (auto* rt = o.GetComponent<RectTransform>()) {
                any = rt;
                if (o.GetComponent<Selectable>()) pressable = rt;
            }
        }
        return true;
    });
    const RectTransform* found = pressable ? pressable : any;
    if (!found) return std::nullopt;
    return found->screenCenter();
}

WidgetSystem::Session* WidgetSystem::FindSession(int id) {
    for (auto& s : sessions) {
        if (s.pointerId == id) return &s;
    }
    return nullptr;
}

void WidgetSystem::EndSession(Session& s, Vec2 position, bool canceled) {
    PointerEvent e{s.pointerId, position, s.pressPosition, position - s.lastPosition};
    if (DragHandler* h = AsDragHandler(s.dragTarget); h && s.dragging) h->OnEndDrag(e);
    if (Selectable* sel = s.pressed.Get()) {
        sel->pressedBy = std::max(0, sel->pressedBy - 1);
        sel->OnPointerUp(e);
        if (!canceled && s.eligibleForClick && sel->IsInteractable() && SelectableAt(position) == sel) {
            sel->OnPointerClick(e);
        }
    }
    int id = s.pointerId;
    std::erase_if(sessions, [id](const Session& x) { return x.pointerId == id; });
}

void WidgetSystem::RoutePointers() {
    const auto pointers = Engine::Current().System<InputSystem>().pointers();  // a copy: handlers may press keys
    // A pointer that vanished without coming up (the input facility was reset) ends without a click.
    for (std::size_t i = 0; i < sessions.size();) {
        int id = sessions[i].pointerId;
        bool present =
            std::any_of(pointers.begin(), pointers.end(), [id](const PointerState& p) { return p.id == id; });
        if (present) {
            ++i;
        } else {
            EndSession(sessions[i], sessions[i].lastPosition, true);
        }
    }
    for (const PointerState& p : pointers) {
        if (p.down) {
            if (Session* old = FindSession(p.id)) EndSession(*old, old->lastPosition, true);
            Session s;
            s.pointerId = p.id;
            s.pressPosition = s.lastPosition = p.pressPosition;
            PointerEvent e{p.id, p.pressPosition, p.pressPosition, Vec2{0.f}};
            if (Graphic* hit = Raycast(p.pressPosition)) {
                Selectable* sel = NearestUp<Selectable>(hit->gameObject());
                if (sel && sel->IsInteractable()) {
                    s.pressed = Ref<Selectable>(sel);
                    s.eligibleForClick = true;
                    ++sel->pressedBy;
                    sel->OnPointerDown(e);
                }
                if (Component* dragTarget = NearestDragHandler(hit->gameObject())) {
                    s.dragTarget = Ref<Component>(dragTarget);
                    auto* h = dynamic_cast<DragHandler*>(dragTarget);
                    if (h->DragsFromPress()) {
                        s.dragging = true;
                        h->OnBeginDrag(e);
                    }
                }
            }
            sessions.push_back(s);
        }
        Session* s = FindSession(p.id);
        if (!s) continue;
        if (p.position != s->lastPosition) {
            PointerEvent e{p.id, p.position, s->pressPosition, p.position - s->lastPosition};
            if (DragHandler* h = AsDragHandler(s->dragTarget)) {
                if (!s->dragging && glm::length(p.position - s->pressPosition) >= DragHandler::kDragThresholdPixels &&
                    h->CanDrag()) {
                    s->dragging = true;
                    if (s->pressed.Get() != dynamic_cast<Selectable*>(s->dragTarget.Get())) s->eligibleForClick = false;
                    h->OnBeginDrag(e);
                }
                if (s->dragging) h->OnDrag(e);
            }
            s->lastPosition = p.position;
        }
        if (p.up) EndSession(*s, p.position, p.canceled);
    }
}

void WidgetSystem::BeforeUpdate() {
    // Hit-testing needs this frame's layout only when a pointer is down or was; the late layout keeps the rest
    // current, and most frames of a ride have no pointer at all.
    if (!sessions.empty() || !Engine::Current().System<InputSystem>().pointers().empty()) Layout();
    RoutePointers();
}

void WidgetSystem::LateUpdate() { Layout(); }

}  // namespace Tavrix::Platform
