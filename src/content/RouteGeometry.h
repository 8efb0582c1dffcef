#pragma once
// The shape of a level road as the content sees it: waypoints on the ground plane joined by straight runs, each
// corner rounded by a quarter circle. Used to check level files and to place clients, hazards and scenery along
// the road before any object exists; the route spline of the built level follows the same waypoints.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace Tavrix::Content {

class RouteGeometry {
public:
    RouteGeometry() = default;
    // Waypoints as (x, z) on the ground. Problems (a diagonal run, a run too short for its corners, a U-turn) are
    // returned as text, one per problem, with the index of the waypoint; an empty list means the road is usable.
    static std::vector<std::string> Check(const std::vector<Platform::Vec2>& waypoints, float cornerRadius);
    RouteGeometry(const std::vector<Platform::Vec2>& waypoints, float cornerRadius);

    float length() const { return length_; }
    Platform::Vec3 PositionAt(float distance) const;
    // Unit direction of travel at a distance.
    Platform::Vec3 TangentAt(float distance) const;
    // The unit vector to the right of the direction of travel, on the ground.
    Platform::Vec3 RightAt(float distance) const;
    // Whether a distance lies on (or within `margin` of) a rounded corner.
    bool NearCorner(float distance, float margin) const;
    // The smallest distance from a ground point to the road's centre line (a sampled estimate, within 0.5 units).
    float DistanceToRoad(const Platform::Vec3& point) const;
    // Before the start and past the end, the road as if it ran straight on: the street the town draws around the
    // waiting car and beyond the finish. Inside [0, length()] the same as PositionAt.
    Platform::Vec3 ExtendedPositionAt(float distance) const;
    // DistanceToRoad, counting the straight runs `reach` units long before the start and past the end.
    float DistanceToExtendedRoad(const Platform::Vec3& point, float reach) const;
    // Points along the road every `step` units, first and last included.
    std::vector<Platform::Vec3> Sample(float step) const;

private:
    struct Piece {
        bool arc = false;
        float start = 0;  // distance at the start of the piece
        float length = 0;
        Platform::Vec3 from{0.f};  // straight: start point; arc: centre
        Platform::Vec3 dir{0.f};   // straight: direction; arc: unit radius vector at the start
        Platform::Vec3 in{0.f};    // arc: direction of travel entering it
        float radius = 0;
    };
    const Piece& PieceAt(float distance) const;

    std::vector<Piece> pieces_;
    float length_ = 0;
};

}  // namespace Tavrix::Content
