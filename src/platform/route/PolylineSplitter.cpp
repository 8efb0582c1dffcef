/*
 * Caches the points sampled along a route and resamples only when an input differs from the cached
 * one. The spline is looked up on each call, so a change of route is noticed too.
 */
#include "platform/route/PolylineSplitter.h"

#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/route/RouteSpline.h"

namespace Tavrix::Platform {

RouteSpline* PolylineSplitter::GetSpline() const {
    if (RouteSpline* s = spline.Get()) return s;
    return GetComponentInParent<RouteSpline>();
}

// The reference is to the cache itself, so a later call may change its contents.
const std::vector<Vec3>& PolylineSplitter::points() const {
    const RouteSpline* s = GetSpline();
    if (!s) {
        cache.clear();
        cachedSpline = nullptr;
        return cache;
    }
    // A world-space route uses the identity here, so moving its object does not force a resample.
    Mat4 placement = s->space == RouteSpace::World ? Mat4(1.f) : s->transform().localToWorldMatrix();
    std::uint64_t version = s->version();
    if (s != cachedSpline || version != cachedVersion || placement != cachedPlacement || spacing != cachedSpacing) {
        cache = s->SamplePoints(spacing);
        cachedSpline = s;
        cachedVersion = version;
        cachedPlacement = placement;
        cachedSpacing = spacing;
    }
    return cache;
}

void PolylineSplitter::RemapRefs(const CloneMap& map) { map.Remap(spline); }

}  // namespace Tavrix::Platform
