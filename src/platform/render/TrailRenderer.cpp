/*
 * Keeps a queue of timed world positions, oldest at the front, and bounds the ribbon drawn through
 * them. Sample appends at the back and expires from the front, so it relies on game time that does
 * not run backwards.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/core/Transform.h"

namespace Tavrix::Platform {

TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : RendererOf<TrailRenderer>(other),
      emitting(other.emitting),
      time(other.time),
      startWidth(other.startWidth),
      endWidth(other.endWidth),
      minVertexDistance(other.minVertexDistance),
      startColor(other.startColor),
      endColor(other.endColor) {}  // a copy starts without the original's trail

void TrailRenderer::Sample(double now) {
    while (!trail.empty() && now - trail.front().time >= static_cast<double>(time)) trail.pop_front();
    if (!emitting) return;
    Vec3 here = transform().position();
    if (trail.empty() || Distance(trail.back().position, here) >= minVertexDistance) trail.push_back({here, now});
}

Bounds TrailRenderer::WorldBounds() const {
    // A trail's points are kept in world space.
    if (trail.empty()) return Bounds{transform().position(), Vec3{0.f}};
    // Starting at a real point keeps the world origin out of the box.
    Bounds b{trail.front().position, Vec3{0.f}};
    for (const Point& p : trail) Encapsulate(b, p.position);
    Expand(b, std::max(startWidth, endWidth));
    return b;
}

}  // namespace Tavrix::Platform
