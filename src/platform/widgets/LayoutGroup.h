#pragma once
// Layout groups place their active children (those with a RectTransform) before drawing and hit-testing: the
// children's anchors become the top-left corner and their anchored positions (and, where the group controls it,
// their sizes) are written by the group. A group remembers what its last layout read and left, so the widget
// system lays it out again only when that could change something.
#include <array>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"

namespace Tavrix::Platform {

struct RectPadding {
    float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
};

class LayoutGroup : public Component {
public:
    RectPadding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void ApplyLayout();
    // The same with this object's rectangle already known (the widget system's layout walk carries it down).
    void ApplyLayoutIn(const Rect& ownRect);
    // False while a layout in the same rectangle would leave everything as the last one did: the settings are the
    // same, and so are the children it places (which, in what order, their anchors, pivots, sizes and places).
    bool LayoutDue() const;

protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;
    // Fractions of the free space put before the children, per axis (0 = left/top, 1 = right/bottom).
    Vec2 AlignmentFraction() const;

    virtual void Arrange(const Rect& ownRect) = 0;
    // Every setting Arrange reads, as numbers (flags and choices as 0, 1, 2…), the padding and alignment included.
    using SettingsKey = std::array<float, 16>;
    virtual SettingsKey Settings() const = 0;
    SettingsKey CommonSettings() const;

private:
    struct PlacedChild {
        const RectTransform* child;
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, local;
        bool operator==(const PlacedChild&) const = default;
    };
    // What the last layout read and left. A copy (a cloned group's) starts with none: its children are others.
    struct LastLayout {
        bool done = false;
        SettingsKey settings{};
        std::vector<PlacedChild> children;
        LastLayout() = default;
        LastLayout(const LastLayout&) {}
        LastLayout& operator=(const LastLayout&) {
            *this = LastLayout{};
            return *this;
        }
        LastLayout& operator=(LastLayout&&) = default;
    };
    static PlacedChild Placed(const RectTransform& child);
    LastLayout last_;
};

template <class T>
class LayoutGroupOf : public LayoutGroup {
public:
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

// Cells of one size in rows (or columns), filled from a corner.
class GridLayoutGroup final : public LayoutGroupOf<GridLayoutGroup> {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100.f, 100.f};
    Vec2 spacing{0.f, 0.f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

protected:
    void Arrange(const Rect& ownRect) override;
    SettingsKey Settings() const override;
};

// Children side by side (horizontal) or stacked from the top (vertical), `spacing` apart. Children keep their own
// size along the axis unless the group controls it and force-expands them, which shares the room evenly; across
// the axis a controlled, force-expanded child fills the group. With force-expand and uncontrolled sizes the spare
// room is shared out between the children's slots.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.f;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

protected:
    void Arrange(const Rect& ownRect) override;
    SettingsKey Settings() const override;

    explicit HorizontalOrVerticalLayoutGroup(bool horizontal) : horizontal_(horizontal) {}
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;

private:
    bool horizontal_;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<HorizontalLayoutGroup>(*this);
    }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    std::unique_ptr<Component> CloneComponent() const override { return std::make_unique<VerticalLayoutGroup>(*this); }
};

}  // namespace Tavrix::Platform
