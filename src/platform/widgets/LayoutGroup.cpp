/*
 * Places a group's children inside its rectangle and detects when that has to be done again.
 * ApplyLayoutIn runs the subclass's Arrange, which gathers the children, works out sizes and
 * positions and writes them one axis at a time. It then stores the settings and the state the
 * children were left in, and LayoutDue compares the present state with that record. The child list
 * and size lists live in per-thread scratch storage, so a list obtained from it is good only until
 * the next group asks for one.
 */
#include "platform/widgets/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/widgets/RectTransform.h"

namespace Tavrix::Platform {
namespace {

// Groups' lists are kept from one layout to the next rather than allocated each time. A group never lays out
// another while it works, so one set serves them all.
struct Scratch {
    std::vector<RectTransform*> children;
    std::vector<float> sizes, crossSizes;
};
Scratch& GroupScratch() {
    thread_local Scratch scratch;
    return scratch;
}

// The result refers to the shared scratch list, so a second call empties and refills what the
// first returned. Children come in hierarchy order, without inactive ones, those about to be
// destroyed and those lacking a RectTransform.
std::vector<RectTransform*>& LaidOutChildren(const SceneObject& parent) {
    std::vector<RectTransform*>& out = GroupScratch().children;
    out.clear();
    for (const auto& child : parent.children()) {
        if (!child->activeSelf() || child->IsDestroyPending()) continue;
        if (auto* rt = child->GetComponent<RectTransform>()) out.push_back(rt);
    }
    return out;
}

// `position` is measured inward from the parent's top-left corner: rightward for x, downward for y.
void SetChildAlongAxis(RectTransform& child, const Rect& parentRect, int axis, float position, float size) {
    // The anchors go first because AnchoredPositionIn works from the current ones: the position
    // read back is then already relative to the top-left corner, and its other axis can be written
    // back unchanged.
    child.anchorMin = child.anchorMax = Vec2{0.f, 1.f};
    Vec2 anchored = child.AnchoredPositionIn(parentRect);
    Vec2 sizeDelta = child.sizeDelta;
    sizeDelta[axis] = size;
    child.sizeDelta = sizeDelta;
    if (axis == 0) {
        anchored.x = position + size * child.pivot.x;
    } else {
        // y points up while `position` runs down, and the pivot lies 1 - pivot.y of the size below
        // the top edge. At position 10 with size 40 and pivot 0.5, y is -10 - 20 = -30, which puts
        // the top edge at -10.
        anchored.y = -position - size * (1.f - child.pivot.y);
    }
    child.SetAnchoredPositionIn(parentRect, anchored);
}

float PaddingStart(const RectPadding& p, int axis) { return axis == 0 ? p.left : p.top; }
float PaddingTotal(const RectPadding& p, int axis) { return axis == 0 ? p.left + p.right : p.top + p.bottom; }

}  // namespace

void LayoutGroup::ApplyLayout() {
    if (auto* own = GetComponent<RectTransform>()) ApplyLayoutIn(own->rect());
}

void LayoutGroup::ApplyLayoutIn(const Rect& ownRect) {
    Arrange(ownRect);
    last_.done = true;
    last_.settings = Settings();
    last_.children.clear();
    // The list is gathered afresh because Arrange may have reversed the shared one in place;
    // LayoutDue walks the children in hierarchy order and needs the record in that order too.
    for (const RectTransform* child : LaidOutChildren(gameObject())) last_.children.push_back(Placed(*child));
}

LayoutGroup::PlacedChild LayoutGroup::Placed(const RectTransform& child) {
    const Vec3 local = child.transform().localPosition();
    return {&child, child.anchorMin, child.anchorMax, child.pivot, child.sizeDelta, {local.x, local.y}};
}

// The group's own rectangle is not compared here, so a caller has to notice a change of that
// itself. The filter on children must stay the same as in LaidOutChildren, or the two lists would
// never match.
bool LayoutGroup::LayoutDue() const {
    if (!last_.done || Settings() != last_.settings) return true;
    // The children as a layout would find them, against the list the last one left.
    std::size_t i = 0;
    for (const auto& object : gameObject().children()) {
        if (!object->activeSelf() || object->IsDestroyPending()) continue;
        const auto* child = object->GetComponent<RectTransform>();
        if (!child) continue;
        // The length test comes first, so an added child counts as a change before the record is
        // read past its end.
        if (i == last_.children.size() || !(Placed(*child) == last_.children[i])) return true;
        ++i;
    }
    return i != last_.children.size();
}

// Fills the first five slots and leaves the rest zero; the subclasses write their own settings
// from slot 5 on.
LayoutGroup::SettingsKey LayoutGroup::CommonSettings() const {
    return {padding.left, padding.right, padding.top, padding.bottom, static_cast<float>(childAlignment)};
}

Vec2 LayoutGroup::AlignmentFraction() const {
    // The column is the remainder by 3 and the row the quotient: value 5 gives column 2 and row 1,
    // so {1, 0.5}.
    int i = static_cast<int>(childAlignment);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

LayoutGroup::SettingsKey GridLayoutGroup::Settings() const {
    SettingsKey key = CommonSettings();
    const float own[] = {cellSize.x,
                         cellSize.y,
                         spacing.x,
                         spacing.y,
                         static_cast<float>(startCorner),
                         static_cast<float>(startAxis),
                         static_cast<float>(constraint),
                         static_cast<float>(constraintCount)};
    std::copy(std::begin(own), std::end(own), key.begin() + 5);
    return key;
}

LayoutGroup::SettingsKey HorizontalOrVerticalLayoutGroup::Settings() const {
    SettingsKey key = CommonSettings();
    const float own[] = {spacing,
                         static_cast<float>(childControlWidth),
                         static_cast<float>(childControlHeight),
                         static_cast<float>(childForceExpandWidth),
                         static_cast<float>(childForceExpandHeight),
                         static_cast<float>(reverseArrangement),
                         static_cast<float>(horizontal_)};
    std::copy(std::begin(own), std::end(own), key.begin() + 5);
    return key;
}

void GridLayoutGroup::Arrange(const Rect& r) {
    auto& children = LaidOutChildren(gameObject());
    const int n = static_cast<int>(children.size());
    if (n == 0) return;

    int cellsX = 1, cellsY = 1;
    int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count;
        // Division rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
        cellsY = (n + cellsX - 1) / cellsX;
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count;
        cellsX = (n + cellsY - 1) / cellsY;
    } else {
        float stepX = cellSize.x + spacing.x, stepY = cellSize.y + spacing.y;
        // k cells take k steps less one spacing, hence the spacing added to the room. With 320 of
        // room, cells of 100 and spacing 10, 330 / 110 gives 3. The small addend keeps rounding
        // error from losing a cell that fits exactly, and a step of zero or less never reaches the
        // division.
        cellsX = stepX > 0 ? std::max(1, static_cast<int>(std::floor(
                                             (r.width - PaddingTotal(padding, 0) + spacing.x + 0.001f) / stepX)))
                           : n;
        cellsY = stepY > 0 ? std::max(1, static_cast<int>(std::floor(
                                             (r.height - PaddingTotal(padding, 1) + spacing.y + 0.001f) / stepY)))
                           : n;
    }
    const int perLine = startAxis == Axis::Horizontal ? cellsX : cellsY;
    int actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        // Capped at what the children can fill, so alignment does not count empty cells: 2
        // children where 5 fit across are aligned as a block of 2. The upper bounds are at least 1
        // because n is not zero here.
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, (n + perLine - 1) / perLine);
    } else {
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, (n + perLine - 1) / perLine);
    }
    Vec2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
    Vec2 align = AlignmentFraction();
    Vec2 start{padding.left + (r.width - PaddingTotal(padding, 0) - required.x) * align.x,
               padding.top + (r.height - PaddingTotal(padding, 1) - required.y) * align.y};
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int x = startAxis == Axis::Horizontal ? i % perLine : i / perLine;
        int y = startAxis == Axis::Horizontal ? i / perLine : i % perLine;
        // Counting from the far side mirrors the index: of 3 columns, 0 becomes 2.
        if (fromRight) x = actualX - 1 - x;
        if (fromBottom) y = actualY - 1 - y;
        RectTransform& c = *children[static_cast<std::size_t>(i)];
        SetChildAlongAxis(c, r, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
        SetChildAlongAxis(c, r, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
    }
}

void HorizontalOrVerticalLayoutGroup::Arrange(const Rect& r) {
    auto& children = LaidOutChildren(gameObject());
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    const std::size_t n = children.size();
    if (n == 0) return;
    const int axis = horizontal_ ? 0 : 1;
    const int cross = 1 - axis;
    const float mainRoom = r.size()[axis] - PaddingTotal(padding, axis);
    const float crossRoom = r.size()[cross] - PaddingTotal(padding, cross);
    const bool controlMain = axis == 0 ? childControlWidth : childControlHeight;
    const bool expandMain = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const bool controlCross = cross == 0 ? childControlWidth : childControlHeight;
    const bool expandCross = cross == 0 ? childForceExpandWidth : childForceExpandHeight;
    // n is unsigned, so the return on an empty list above also keeps n - 1 from wrapping round.
    const float gaps = spacing * static_cast<float>(n - 1);

    std::vector<float>& sizes = GroupScratch().sizes;
    std::vector<float>& crossSizes = GroupScratch().crossSizes;
    sizes.assign(n, 0.f);
    crossSizes.assign(n, 0.f);
    for (std::size_t i = 0; i < n; ++i) {
        // Measured before the placing loop collapses the anchors, so a child that was stretched
        // keeps the size it had in this rectangle.
        Rect cr = children[i]->RectIn(r);
        sizes[i] = cr.size()[axis];
        crossSizes[i] = cr.size()[cross];
        // With 320 of room, spacing 10 and 3 children, each gets (320 - 20) / 3 = 100.
        if (controlMain && expandMain) sizes[i] = std::max(0.f, (mainRoom - gaps) / static_cast<float>(n));
        if (controlCross && expandCross) crossSizes[i] = std::max(0.f, crossRoom);
    }
    float total = gaps;
    for (float s : sizes) total += s;
    // Never negative, so children that overflow the main axis start at the padding instead of
    // being shifted out before it.
    const float spare = std::max(0.f, mainRoom - total);
    Vec2 align = AlignmentFraction();
    const float alignMain = align[axis], alignCross = align[cross];

    float at = PaddingStart(padding, axis);
    if (!expandMain) at += spare * alignMain;
    // Each slot grows by an equal share and the child is aligned within it. Three children of 80
    // in 300 without spacing leave 60 spare, so 20 per slot; centred, they start at 10, 110 and
    // 210 past the padding.
    const float slotExtra = expandMain && !controlMain ? spare / static_cast<float>(n) : 0.f;
    for (std::size_t i = 0; i < n; ++i) {
        RectTransform& c = *children[i];
        SetChildAlongAxis(c, r, axis, at + slotExtra * alignMain, sizes[i]);
        SetChildAlongAxis(c, r, cross, PaddingStart(padding, cross) + (crossRoom - crossSizes[i]) * alignCross,
                          crossSizes[i]);
        at += sizes[i] + slotExtra + spacing;
    }
}

}  // namespace Tavrix::Platform
