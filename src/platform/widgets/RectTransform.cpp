/*
 * Works out an element's rectangle from its parent's, keeps its anchored position and its
 * Transform in agreement, and maps between its own space and the screen. Reads of the anchored
 * position go through SyncWithParent, which decides whether the Transform or the anchors have the
 * last word; writes go through PlaceTransform, which records where the element put itself. Changed
 * inputs set marks that climb through the ancestors until TakeLayoutMarks collects them. Methods
 * without a parent rectangle argument find it by climbing the tree, while the `In` variants take
 * it from the caller.
 */
#include "platform/widgets/RectTransform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/widgets/Canvas.h"

namespace Tavrix::Platform {
namespace {

// Scale applies first, then rotation, then translation, so the offset is in the parent's units.
Mat4 LocalMatrix(const Transform& t) {
    return glm::translate(Mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Mat4(1.f), t.localScale());
}

}  // namespace

// Writing an equal value marks nothing, so code that sets the same anchors or size every frame
// causes no layout work.
LayoutInput& LayoutInput::operator=(const Vec2& value) {
    if (value != value_) {
        value_ = value;
        owner_->MarkLayoutStale();
    }
    return *this;
}

// Each input is rebuilt with the new element as its owner, as otherwise writes to the copy would
// mark the original. The marks and the laid-out rectangles are left out, so they start at their
// defaults, with a full layout due.
RectTransform::RectTransform(const RectTransform& other)
    : ComponentOf<RectTransform>(other),
      ObjectChangeListener(other),
      anchorMin(*this, other.anchorMin),
      anchorMax(*this, other.anchorMax),
      pivot(*this, other.pivot),
      sizeDelta(*this, other.sizeDelta),
      anchored(other.anchored),
      syncedLocal(other.syncedLocal),
      synced(other.synced) {}

void RectTransform::MarkAncestors() {
    for (SceneObject* o = gameObject().parentObject(); o; o = o->parentObject()) {
        RectTransform* rt = o->GetComponent<RectTransform>();
        if (!rt) continue;
        // This shortcut relies on a rule: where `below` is set, it is set on the elements above as
        // well. Clearing it on an element while one beneath keeps its own would make later climbs
        // stop short.
        if (rt->marks.below) return;  // and so is everything above it
        rt->marks.below = true;
    }
}

void RectTransform::MarkLayoutStale() {
    if (marks.self) return;
    marks.self = true;
    if (hasGameObject()) MarkAncestors();
}

// There is no early return as in MarkLayoutStale: an element placed under another parent may carry
// marks already while its new ancestors have none.
void RectTransform::MarkLayoutStaleBelow() {
    marks.self = marks.all = true;
    if (hasGameObject()) MarkAncestors();
}

void RectTransform::MarkLayoutStaleUnder() {
    if (marks.below) return;
    marks.below = true;
    if (hasGameObject()) MarkAncestors();
}

RectTransform::LayoutMarks RectTransform::TakeLayoutMarks() {
    LayoutMarks m = marks;
    marks = {};
    return m;
}

void RectTransform::OnObjectChanged(ObjectChange change) {
    switch (change) {
        case ObjectChange::Moved:
            // Moves made by PlaceTransform are ignored, otherwise a layout step would make itself
            // due again.
            if (!placingItself) MarkLayoutStale();
            break;
        case ObjectChange::Placed:
            MarkLayoutStaleBelow();
            break;
        case ObjectChange::ComponentsChanged:
            MarkLayoutStale();
            break;
    }
}

bool RectTransform::OwnedByCanvas() const {
    const Canvas* c = GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

// Asking the parent for its rectangle climbs on through its own parents up to the root canvas. A
// parent without a RectTransform counts as zero size, which leaves sizeDelta as the whole size.
Vec2 RectTransform::ParentSize() const {
    const SceneObject* p = gameObject().parentObject();
    if (!p) return Vec2{0.f};
    if (const auto* rt = p->GetComponent<RectTransform>()) return rt->rect().size();
    return Vec2{0.f};
}

Rect RectTransform::rect() const {
    if (OwnedByCanvas()) {
        Vec2 s = GetComponent<Canvas>()->size();
        return {-0.5f * s.x, -0.5f * s.y, s.x, s.y};
    }
    // In a parent 800 wide, anchors at 0.25 and 0.75 with a sizeDelta of 20 give 400 + 20 = 420; a
    // pivot of 0.5 then puts the left edge at -210.
    Vec2 size = ParentSize() * (anchorMax.value() - anchorMin.value()) + sizeDelta.value();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::RectIn(const Rect& parentRect) const {
    if (OwnedByCanvas()) return rect();
    Vec2 size = parentRect.size() * (anchorMax.value() - anchorMin.value()) + sizeDelta.value();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReferenceIn(const Rect& parentRect, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot) {
    // For a parent spanning -400 to 400, anchors 0.25 and 0.75 and pivot 0.5, the fraction is 0.5
    // and the reference point 0; with pivot 0 it is -200.
    Vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
    return parentRect.min() + parentRect.size() * anchor;
}

Vec2 RectTransform::AnchorReference() const {
    Rect parentRect;
    if (const SceneObject* p = gameObject().parentObject()) {
        if (const auto* rt = p->GetComponent<RectTransform>()) parentRect = rt->rect();
    }
    return AnchorReferenceIn(parentRect, anchorMin, anchorMax, pivot);
}

void RectTransform::Sync() const {
    if (OwnedByCanvas()) return;
    Rect parentRect;
    if (const SceneObject* p = gameObject().parentObject()) {
        if (const auto* rt = p->GetComponent<RectTransform>()) parentRect = rt->rect();
    }
    SyncWithParent(parentRect);
}

void RectTransform::SyncWithParent(const Rect& parentRect) const {
    if (OwnedByCanvas()) return;
    Transform& t = transform();
    Vec2 local{t.localPosition().x, t.localPosition().y};
    Vec2 reference = AnchorReferenceIn(parentRect, anchorMin, anchorMax, pivot);
    // An outside move is looked for first, so it wins when the parent's rectangle changed as well.
    // With anchored 10 and reference 100, local is 110: moving it to 130 makes anchored 30, while
    // a reference of 200 moves local to 210.
    if (!synced || local != syncedLocal) {
        // Someone moved the Transform (or this is the first look): the anchored position follows it.
        anchored = local - reference;
        syncedLocal = local;
        synced = true;
        return;
    }
    Vec2 wanted = reference + anchored;
    if (wanted != local) PlaceTransform(wanted);
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchored;
}

void RectTransform::PlaceTransform(Vec2 wanted) const {
    // Recorded ahead of the move, so that a sync set off by it does not take the new position for
    // an outside change.
    syncedLocal = wanted;
    Transform& t = transform();
    if (wanted == Vec2{t.localPosition().x, t.localPosition().y}) return;
    // Where the anchors put it: a layout step finds nothing to do here, so the move marks nothing.
    placingItself = true;
    t.SetLocalPosition({wanted.x, wanted.y, t.localPosition().z});
    placingItself = false;
}

// Nothing is synced first, so a Transform move not yet taken in is overwritten by the new
// position.
void RectTransform::SetAnchoredPosition(Vec2 position) {
    anchored = position;
    synced = true;
    PlaceTransform(AnchorReference() + position);
}

Vec2 RectTransform::AnchoredPositionIn(const Rect& parentRect) const {
    SyncWithParent(parentRect);
    return anchored;
}

void RectTransform::SetAnchoredPositionIn(const Rect& parentRect, Vec2 position) {
    anchored = position;
    synced = true;
    PlaceTransform(AnchorReferenceIn(parentRect, anchorMin, anchorMax, pivot) + position);
}

Vec3 RectTransform::anchoredPosition3D() const {
    Vec2 a = anchoredPosition();
    return {a.x, a.y, transform().localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vec3 position) {
    SetAnchoredPosition({position.x, position.y});
    // Read again after x and y were placed: writing z with the earlier values would undo the
    // placement and pass for an outside move.
    const Vec3 local = transform().localPosition();
    transform().SetLocalPosition({local.x, local.y, position.z});
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta.value() * pivot.value(); }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta.value() * (Vec2{1.f} - pivot.value()); }

void RectTransform::SetOffsetMin(Vec2 value) {
    Vec2 change = value - offsetMin();
    sizeDelta = sizeDelta.value() - change;
    // Keeps the upper-right corner still. With anchored 50, sizeDelta 100 and pivot 0.25 the
    // offsets are 25 and 125; setting the lower one to 35 gives sizeDelta 90 and anchored 57.5,
    // and the upper one stays 125.
    SetAnchoredPosition(anchoredPosition() + change * (Vec2{1.f} - pivot.value()));
}

void RectTransform::SetOffsetMax(Vec2 value) {
    Vec2 change = value - offsetMax();
    sizeDelta = sizeDelta.value() + change;
    SetAnchoredPosition(anchoredPosition() + change * pivot.value());
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    Vec2 anchored0 = anchoredPosition();
    int i = axis == RectAxis::Horizontal ? 0 : 1;
    Vec2 delta = sizeDelta;
    // The size formula solved for sizeDelta: for 500 in a parent of 800 with anchors 0.25 and
    // 0.75, it is 500 - 400 = 100.
    delta[i] = size - ParentSize()[i] * (anchorMax[i] - anchorMin[i]);
    sizeDelta = delta;
    SetAnchoredPosition(anchored0);
}

Mat4 RectTransform::screenMatrix() const {
    // The chain up to the highest canvas: that one maps canvas units to the screen.
    std::vector<const SceneObject*> chain;
    const Canvas* root = nullptr;
    std::size_t rootIndex = 0;
    for (const SceneObject* o = &gameObject(); o; o = o->parentObject()) {
        chain.push_back(o);
        if (const Canvas* c = o->GetComponent<Canvas>()) {
            root = c;
            rootIndex = chain.size() - 1;
        }
    }
    if (!root) return transform().localToWorldMatrix();
    Mat4 m = root->screenMatrix();
    // Runs from just below the canvas down to this element, and not at all when the canvas is on
    // this object. Each Transform is synced before it is read, so changed anchors already count.
    for (std::size_t i = rootIndex; i-- > 0;) {
        const SceneObject* o = chain[i];
        if (const auto* rt = o->GetComponent<RectTransform>()) rt->Sync();
        m = m * LocalMatrix(o->transform());
    }
    return m;
}

std::array<Vec2, 4> RectTransform::GetScreenCorners() const {
    Rect r = rect();
    Mat4 m = screenMatrix();
    auto at = [&](float x, float y) {
        Vec4 p = m * Vec4(x, y, 0.f, 1.f);
        return Vec2{p.x, p.y};
    };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

// The upright box around the four corners, so a rotated element gets a larger one: a square of 100
// turned by 45 degrees measures about 141 across.
Rect RectTransform::screenRect() const {
    auto c = GetScreenCorners();
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect::MinMax(lo, hi);
}

Vec2 RectTransform::screenCenter() const {
    Rect r = rect();
    Vec4 p = screenMatrix() * Vec4(r.center(), 0.f, 1.f);
    return {p.x, p.y};
}

bool RectTransform::ScreenPointToLocal(Vec2 screenPoint, Vec2& local) const {
    Mat4 m = screenMatrix();
    // The plane of the rectangle seen straight on: solve the 2D part of the matrix.
    float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-9f) return false;
    Vec2 p = screenPoint - Vec2{m[3][0], m[3][1]};
    local = {(d * p.x - b * p.y) / det, (-c * p.x + a * p.y) / det};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
    Vec2 local;
    // `local` is filled in only on success, so the conversion has to come first.
    return ScreenPointToLocal(screenPoint, local) && rect().Contains(local);
}

Canvas* RectTransform::canvas() const {
    Canvas* root = nullptr;
    for (const SceneObject* o = &gameObject(); o; o = o->parentObject()) {
        // Later finds replace earlier ones, so the highest canvas is returned, or null when there
        // is none.
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    }
    return root;
}

SceneObject& CreateUIObject(std::string name, SceneObject* parent) {
    SceneObject& o = parent ? parent->AddChild(std::move(name)) : CreateObject(std::move(name));
    o.GetOrAddComponent<RectTransform>();
    return o;
}

}  // namespace Tavrix::Platform
