#pragma once
// The route cut into a polyline: world points evenly spaced about every `spacing` units along its arc length, first
// and last on the route's ends. The guide line is drawn through these points and labelled by checkpoint, which needs
// a point within 1 unit of any route distance: 0.5-unit spacing leaves at most 0.25.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {

class RouteSpline;

class PolylineSplitter : public ComponentOf<PolylineSplitter> {
public:
    // Empty means the RouteSpline on this object or on one of its parents.
    Ref<RouteSpline> spline;
    float spacing = 0.5f;

    // Recomputed when the route's geometry, its placement in the world or the spacing changed.
    const std::vector<Vec3>& points() const;
    int pointsCount() const { return static_cast<int>(points().size()); }
    RouteSpline* GetSpline() const;

    void RemapRefs(const CloneMap& map) override;

private:
    mutable std::vector<Vec3> cache;
    mutable std::uint64_t cachedVersion = 0;
    mutable Mat4 cachedPlacement{0.f};
    mutable float cachedSpacing = -1.f;
    mutable const RouteSpline* cachedSpline = nullptr;
};

}  // namespace Tavrix::Platform
