/*
 * Holds the points of a polyline and works out what drawing needs from them: world positions, end
 * colours and an enclosing box. Access by index is forgiving: a read out of range gives zero and a
 * write there is dropped.
 */
#include "platform/render/LineRenderer.h"

#include <algorithm>

#include "platform/core/Transform.h"

namespace Tavrix::Platform {

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the line; growing keeps the old points and fills the new ones with
    // zero.
    points.resize(static_cast<std::size_t>(std::max(0, count)), Vec3{0.f});
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vec3{0.f};
    return points[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Vec3& position) {
    if (index < 0 || index >= positionCount()) return;
    points[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::RemoveFirst(int count) {
    // Asking for more points than there are empties the line instead of erasing past its end.
    count = std::clamp(count, 0, positionCount());
    points.erase(points.begin(), points.begin() + count);
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return points;
    std::vector<Vec3> out;
    out.reserve(points.size());
    Mat4 m = transform().localToWorldMatrix();
    for (const Vec3& p : points) out.push_back(Vec3(m * Vec4(p, 1.f)));
    return out;
}

Color LineRenderer::ResolvedStartColor() const { return ResolveColor(colorProperty, 0, startColor); }

Color LineRenderer::ResolvedEndColor() const {
    // A colour from the block or the material tints the whole line; otherwise the line's own gradient applies.
    if (propertyBlock().properties.FindColor(colorProperty) ||
        (GetSharedMaterial(0) && GetSharedMaterial(0)->properties.FindColor(colorProperty)))
        return ResolveColor(colorProperty, 0, endColor);
    return endColor;
}

Bounds LineRenderer::WorldBounds() const {
    std::vector<Vec3> world = WorldPositions();
    if (world.empty()) return Bounds{transform().position(), Vec3{0.f}};
    Bounds b{world[0], Vec3{0.f}};
    for (const Vec3& p : world) Encapsulate(b, p);
    // The points have no thickness, so the box grows by the wider end's width.
    Expand(b, std::max(startWidth, endWidth));
    return b;
}

}  // namespace Tavrix::Platform
