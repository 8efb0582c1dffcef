#pragma once
// The rectangle of an interface element, laid out from its parent's rectangle.
//
// Units are canvas units (screen pixels divided by the canvas's scale factor). Anchors are fractions of the
// parent's rectangle; the pivot is a fraction of the element's own rectangle and is where its Transform sits.
// The anchored position is the pivot's offset from the anchor point (the point between the anchors, interpolated
// by the pivot); size = the parent's size × (anchorMax − anchorMin) + sizeDelta.
//
// The element's Transform local position always agrees with its anchored position: moving either moves the
// other (a local-position tween, re-parenting with the world position kept). When the parent's rectangle changes
// (the screen is resized), the anchored position is kept and the local position follows the anchors.
//
// Screen coordinates are pixels from the bottom-left corner, y up, as Input reports them.
//
// The layout walk of the widget system lays out only what may have changed since its last pass: each element keeps
// the rectangle its last step gave it and is marked when one of its inputs changes — a new anchor, pivot or size,
// its Transform's local values set, its object activated or placed under a parent, a component added or enabled —
// and the marks climb to its canvas, so the walk goes down only into marked branches and under rectangles that
// changed. An element whose components lay out more (layout groups, sliders, toggles, paged views, whose settings
// are plain fields) is marked by the widget system before a pass when they would change something.
#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace Tavrix::Platform {

class Canvas;

struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

    static Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

enum class RectAxis { Horizontal, Vertical };

class RectTransform;

// One of a RectTransform's own layout inputs: it reads as a Vec2, and writing a different value marks the element
// for the next layout pass. Its parts are read-only: write the whole value.
class LayoutInput {
public:
    LayoutInput(RectTransform& owner, Vec2 value) : x(value_.x), y(value_.y), owner_(&owner), value_(value) {}
    LayoutInput(const LayoutInput&) = delete;
    LayoutInput& operator=(const LayoutInput& other) { return *this = other.value_; }
    LayoutInput& operator=(const Vec2& value);

    const Vec2& value() const { return value_; }
    operator const Vec2&() const { return value_; }
    float operator[](int i) const { return value_[i]; }
    friend bool operator==(const LayoutInput& a, const Vec2& b) { return a.value_ == b; }

    const float& x;
    const float& y;

private:
    RectTransform* owner_;
    Vec2 value_;
};

class RectTransform final : public ComponentOf<RectTransform>, public ObjectChangeListener {
public:
    LayoutInput anchorMin{*this, {0.5f, 0.5f}};
    LayoutInput anchorMax{*this, {0.5f, 0.5f}};
    LayoutInput pivot{*this, {0.5f, 0.5f}};
    LayoutInput sizeDelta{*this, {100.f, 100.f}};

    RectTransform() = default;
    // A copy (a cloned object's) takes the inputs and is laid out whole under its new parent.
    RectTransform(const RectTransform& other);

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    // z is the Transform's local z.
    Vec3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vec3 position);

    // Lower-left and upper-right corners relative to their anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsetMin(Vec2 value);
    void SetOffsetMax(Vec2 value);

    // In its own space: the origin is the pivot.
    Rect rect() const;
    float width() const { return rect().width; }
    float height() const { return rect().height; }
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    // Anchors together at `anchor` (no stretching), keeping nothing else.
    void SetAnchors(Vec2 anchor) { anchorMin = anchorMax = anchor; }

    // From its own space to screen pixels (through every parent up to its canvas, with rotation and scale).
    Mat4 screenMatrix() const;
    // Screen pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> GetScreenCorners() const;
    Rect screenRect() const;
    Vec2 screenCenter() const;
    bool ContainsScreenPoint(Vec2 screenPoint) const;
    // A screen point in its own space; false when the element is scaled to nothing.
    bool ScreenPointToLocal(Vec2 screenPoint, Vec2& local) const;

    // The root canvas it is drawn on, if any.
    Canvas* canvas() const;

    // Brings the local position in line with the anchored position (or the other way when the local position was
    // moved). Every read does this; the widget system also does it each frame so Transform readers see it.
    void Sync() const;
    // The same two, given the parent's rectangle (zero when the parent has no RectTransform): the widget walk
    // carries it down the tree, so a frame's layout costs one step per object rather than a climb to the canvas.
    void SyncWithParent(const Rect& parentRect) const;
    Rect RectIn(const Rect& parentRect) const;
    Vec2 AnchoredPositionIn(const Rect& parentRect) const;
    void SetAnchoredPositionIn(const Rect& parentRect, Vec2 position);

    // The layout walk's marks. MarkLayoutStale: this element's own step is due on the next pass; MarkLayoutStaleBelow:
    // so is every step from here down; MarkLayoutStaleUnder: something under it is due (in an object of its own
    // without a RectTransform). Each marks the elements above, up to the canvas, as having something due below.
    // TakeLayoutMarks hands the marks to the walk and clears them.
    struct LayoutMarks {
        bool self = false, below = false, all = false;
    };
    void MarkLayoutStale();
    void MarkLayoutStaleBelow();
    void MarkLayoutStaleUnder();
    LayoutMarks TakeLayoutMarks();
    // The parent's rectangle the last step was given, and the rectangle it worked out.
    Rect laidOutParentRect;
    Rect laidOutRect;
    bool laidOut = false;

    void OnObjectChanged(ObjectChange change) override;

private:
    void MarkAncestors();
    // Puts the Transform at `wanted` (local x, y), remembered as in line with the anchored position.
    void PlaceTransform(Vec2 wanted) const;

    static Vec2 AnchorReferenceIn(const Rect& parentRect, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot);
    Vec2 AnchorReference() const;
    Vec2 ParentSize() const;
    bool OwnedByCanvas() const;

    mutable Vec2 anchored{0.f};
    mutable Vec2 syncedLocal{0.f};
    mutable bool synced = false;
    LayoutMarks marks{true, false, true};
    // Set while the element moves its own Transform to where its anchors put it: that is the step itself.
    mutable bool placingItself = false;
};

// A new interface object with a RectTransform, under `parent` (in its scene or template) or at the root of the
// active scene.
SceneObject& CreateUIObject(std::string name, SceneObject* parent = nullptr);

}  // namespace Tavrix::Platform
