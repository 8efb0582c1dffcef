#pragma once
// A route: straight runs between control points, with every corner rounded by an arc, measured by arc length.
//
// Routes in this game are laid along the world axes, so the control points usually turn by 90°; any angle works.
// Each corner is replaced by a fillet tangent to both runs: a circular arc of `cornerRadius`, or for
// CornerShape::Smooth a cubic whose bend grows from nothing where it leaves the straight (no sudden swing of the
// car) and is tightest, at `cornerRadius`, in its middle — it reaches further along the runs than the arc. A corner
// too big for the runs beside it is shrunk so two corners never overlap. Distances are route units: the units of the
// control points, measured along the rounded path from the first point. Positions and tangents come back in world
// space; `space` says whether the control points are in the route object's local space (the default, so a level can be
// placed anywhere) or already in world space.
//
// The geometry is rebuilt lazily whenever the control points, radius, shape or `closed` change, so content code may
// simply assign the public fields.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

namespace RouteDetail {
// Whether two values hold the same bits: the key of the route caches, which must give what the work they skip
// would. Word by word, in line: the library's memcmp is a call for every odd size, and these run many times a step.
template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(sizeof(T) % sizeof(std::uint32_t) == 0 && std::is_trivially_copyable_v<T>);
    constexpr std::size_t n = sizeof(T) / sizeof(std::uint32_t);
    std::uint32_t x[n], y[n];
    std::memcpy(x, &a, sizeof(T));
    std::memcpy(y, &b, sizeof(T));
    std::uint32_t differ = 0;
    for (std::size_t i = 0; i < n; ++i) differ |= x[i] ^ y[i];
    return differ == 0;
}
}  // namespace RouteDetail

enum class RouteSpace { Local, World };
enum class CornerShape { Circular, Smooth };

class RouteSpline : public ComponentOf<RouteSpline> {
public:
    std::vector<Vec3> controlPoints;
    RouteSpace space = RouteSpace::Local;
    float cornerRadius = 4.f;
    CornerShape cornerShape = CornerShape::Circular;
    // A closed route also runs from the last control point back to the first, with a corner there too.
    bool closed = false;
    // Tangents from the difference of nearby positions instead of from the curve's derivative. The two agree on a
    // rounded route; on sharp corners (radius 0) this gives a tangent that turns across the corner instead of
    // jumping, which is what the hazards that ask for it expect.
    bool tangentsFromPositions = false;

    // Total length in route units.
    float length() const;
    // Distances outside [0, length] are clamped on an open route and wrapped on a closed one.
    Vec3 GetPositionAtDistance(float distance) const;
    // Unit direction of travel at that distance.
    Vec3 GetTangentAtDistance(float distance) const;
    void GetPositionAndTangent(float distance, Vec3& position, Vec3& tangent) const;

    // Where a caller that moves along the route a little at a time stood last: the piece found then, where the next
    // search starts instead of halving the whole route. Only a hint: any cursor gives the same answers as none.
    struct Cursor {
        std::size_t piece = 0;
        // The last world tangent worked out and what it came from: the route as built (its version), where the route
        // object stood (its world version), and the local tangent or chord. Straight runs give the same chord step
        // after step.
        bool hasTangent = false, normalised = false;
        std::uint64_t routeVersion = 0, worldVersion = 0;
        Vec3 localTangent{0.f};
        Vec3 tangent{0.f};
    };
    void GetPositionAndTangent(float distance, Vec3& position, Vec3& tangent, Cursor& cursor) const;
    Vec3 GetPositionAtDistance(float distance, Cursor& cursor) const;
    // The route distance of the point nearest to `worldPoint`; the nearest point itself and its distance from
    // `worldPoint` when asked.
    float GetClosestDistance(const Vec3& worldPoint, Vec3* closestPoint = nullptr, float* gap = nullptr) const;
    // Points along the route in world space: the start, then evenly every length / n ≈ `spacing` units, the end last.
    std::vector<Vec3> SamplePoints(float spacing) const;
    // A number that changes whenever the geometry is rebuilt (for caches of derived data).
    std::uint64_t version() const;

    // Corner geometry of the rebuilt route, in the control points' space (for tests and the road builder).
    struct Piece {
        enum class Kind { Line, Arc, Cubic } kind = Kind::Line;
        float start = 0;   // route distance where the piece begins
        float length = 0;  // its arc length
        Vec3 a{0}, b{0};   // line ends; for an arc, its start and end
        Vec3 dir{0};       // line: unit direction from a to b
        Vec3 centre{0}, inward{0},
            startDir{0};                  // arc: centre, unit vector from start toward centre, direction at start
        float radius = 0, angle = 0;      // arc: radius and swept angle (radians)
        Vec3 p0{0}, p1{0}, p2{0}, p3{0};  // cubic control points
        std::vector<float> cubicTable;    // cubic: arc length at u = i / (n − 1)
    };
    const std::vector<Piece>& pieces() const;

private:
    // The mover checks the geometry once per step and then evaluates it as built.
    friend class RouteMover;

    struct Snapshot {
        std::vector<Vec3> points;
        float radius = 0;
        CornerShape shape = CornerShape::Circular;
        bool closed = false;
        bool operator==(const Snapshot&) const = default;
    };
    // Asked on every evaluation, so in line: the points are compared as bytes (a changed sign of zero rebuilds the
    // same route).
    void EnsureBuilt() const {
        if (hasBuilt && built.radius == cornerRadius && built.shape == cornerShape && built.closed == closed &&
            built.points.size() == controlPoints.size() &&
            (controlPoints.empty() ||
             std::memcmp(built.points.data(), controlPoints.data(), controlPoints.size() * sizeof(Vec3)) == 0))
            return;
        Rebuild();
    }
    void Rebuild() const;
    void Build() const;
    // In line, as LocalAt: asked several times a step by every mover.
    float Normalise(float distance) const {
        if (length_ <= 0.f) return 0.f;
        if (loop_) {
            if (distance >= 0.f && distance < length_) return distance;  // what fmod gives back
            float d = std::fmod(distance, length_);
            return d < 0.f ? d + length_ : d;
        }
        return Clamp(distance, 0.f, length_);
    }
    std::size_t PieceAt(float distance) const;
    std::size_t PieceNear(float distance, std::size_t hint) const;
    // Piece i's span [start, next start) holds the (normalised) distance: it is the piece PieceAt finds.
    bool Holds(std::size_t i, float distance) const {
        return (i == 0 || pieces_[i].start <= distance) && (i + 1 == pieces_.size() || pieces_[i + 1].start > distance);
    }
    void LocalAt(float distance, Vec3& position, Vec3& tangent, std::size_t& piece) const {
        if (pieces_.empty()) {
            position = Vec3{0.f};
            tangent = kForward;
            return;
        }
        float d = Normalise(distance);
        // The piece of the last evaluation is asked first, here, before the search that looks around it.
        if (piece >= pieces_.size() || !Holds(piece, d)) piece = PieceNear(d, piece);
        const Piece& p = pieces_[piece];
        if (p.length <= 0.f) {
            position = p.a;
            tangent = kForward;
            return;
        }
        if (p.kind == Piece::Kind::Line) {  // most of a route, evaluated three times a step: as EvaluatePiece does
            position = p.a + p.dir * Clamp(d - p.start, 0.f, p.length);
            tangent = p.dir;
            return;
        }
        CurveAt(p, d - p.start, position, tangent);
    }
    // An arc or a cubic at arc length `s` along it.
    static void CurveAt(const Piece& p, float s, Vec3& position, Vec3& tangent);
    // GetPositionAndTangent on the geometry as built.
    void EvaluateBuilt(float distance, Vec3& position, Vec3& tangent, Cursor& cursor) const;
    Vec3 ToWorldPoint(const Vec3& local) const;
    Vec3 ToWorldDirection(const Vec3& local) const;

    mutable Snapshot built;
    mutable bool hasBuilt = false;
    mutable std::vector<Piece> pieces_;
    mutable float length_ = 0;
    mutable bool loop_ = false;
    mutable std::uint64_t version_ = 0;
};

}  // namespace Tavrix::Platform
