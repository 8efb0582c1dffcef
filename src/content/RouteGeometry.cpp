/*
 * Turns axis-aligned waypoints into a chain of straight and quarter-circle pieces, each stamped
 * with the distance at which it starts, so the road can be asked about by distance travelled. The
 * constructor lays the pieces once and the queries only read them. Position and tangent lookups
 * clamp the distance, find the piece covering it and evaluate that piece locally; the extended,
 * sampled and nearest-distance queries build on them. The constructor does not validate, so
 * waypoints should pass the check first.
 */
#include "content/RouteGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tavrix::Content {

using Platform::Vec2;
using Platform::Vec3;

namespace {

constexpr float kHalfPi = 1.57079632679f;

// The second waypoint coordinate becomes z; y is height and stays 0.
Vec3 Ground(const Vec2& p) { return {p.x, 0.f, p.y}; }

std::string At(std::size_t i) { return "waypoint " + std::to_string(i) + ": "; }

}  // namespace

std::vector<std::string> RouteGeometry::Check(const std::vector<Vec2>& w, float r) {
    std::vector<std::string> problems;
    if (w.size() < 2) {
        problems.push_back("a road needs at least two waypoints");
        return problems;
    }
    // Written as a negation so that a NaN radius is reported too.
    if (!(r > 0.f)) problems.push_back("the corner radius must be above 0");
    for (std::size_t i = 1; i < w.size(); ++i) {
        Vec2 d = w[i] - w[i - 1];
        bool alongX = d.x != 0.f && d.y == 0.f;
        bool alongZ = d.y != 0.f && d.x == 0.f;
        if (!alongX && !alongZ) {
            problems.push_back(At(i) + "the run from the previous waypoint must follow the x or the z axis");
            // The length and turn-back tests below assume an axis-aligned run.
            continue;
        }
        float len = std::fabs(d.x) + std::fabs(d.y);
        // Each inner waypoint takes one radius from the runs on both sides, while the road's two
        // ends take none. With radius 10, a middle run needs 20 units and a first or last run 10.
        float need = (i == 1 ? 0.f : r) + (i + 1 == w.size() ? 0.f : r);
        if (len < need) {
            problems.push_back(At(i) + "the run is " + std::to_string(static_cast<int>(len)) +
                               " units long, too short for its rounded corners (" +
                               std::to_string(static_cast<int>(need)) + " needed)");
        }
        if (i + 1 < w.size()) {
            Vec2 next = w[i + 1] - w[i];
            float dot = d.x * next.x + d.y * next.y;
            if (dot < 0.f && (d.x * next.y - d.y * next.x) == 0.f) {
                problems.push_back(At(i) + "the road turns back on itself");
            }
        }
    }
    return problems;
}

// The cursor is where the last piece ended. For (0,0), (0,100), (50,100) and radius 10: a straight
// of 90, an arc of about 15.7 around (10,90), then a straight of 40 from (10,100), about 145.7 in
// all.
RouteGeometry::RouteGeometry(const std::vector<Vec2>& w, float r) {
    if (w.size() < 2) return;
    float at = 0.f;
    Vec3 cursor = Ground(w[0]);
    for (std::size_t i = 1; i < w.size(); ++i) {
        Vec3 p = Ground(w[i]);
        Vec3 d1 = Platform::Normalized(p - Ground(w[i - 1]));
        bool corner = i + 1 < w.size();
        Vec3 d2{0.f};
        if (corner) {
            d2 = Platform::Normalized(Ground(w[i + 1]) - p);
            // A waypoint in the middle of a straight run is no corner.
            if (glm::dot(d1, d2) > 0.999f) corner = false;
        }
        Vec3 runEnd = corner ? p - d1 * r : p;
        float runLength = glm::length(runEnd - cursor);
        // Two corners exactly two radii apart leave no straight between them, so no empty piece is
        // stored.
        if (runLength > 0.f) {
            pieces_.push_back(Piece{false, at, runLength, cursor, d1, Vec3{0.f}, 0.f});
            at += runLength;
        }
        if (corner) {
            Vec3 centre = p - d1 * r + d2 * r;
            float arcLength = kHalfPi * r;
            // Going from the centre against the outgoing direction reaches the point where the arc
            // begins. The quarter-circle length holds only for right-angle turns.
            pieces_.push_back(Piece{true, at, arcLength, centre, -d2, d1, r});
            at += arcLength;
            cursor = p + d2 * r;
        } else {
            cursor = p;
        }
    }
    length_ = at;
}

// Steps back from the first piece starting beyond the distance, so a shared boundary belongs to
// the later piece. Callers must rule out an empty road first.
const RouteGeometry::Piece& RouteGeometry::PieceAt(float distance) const {
    auto it =
        std::upper_bound(pieces_.begin(), pieces_.end(), distance, [](float d, const Piece& p) { return d < p.start; });
    if (it == pieces_.begin()) return pieces_.front();
    return *(it - 1);
}

Vec3 RouteGeometry::PositionAt(float distance) const {
    if (pieces_.empty()) return Vec3{0.f};
    distance = std::clamp(distance, 0.f, length_);
    const Piece& p = PieceAt(distance);
    float s = std::min(distance - p.start, p.length);
    if (!p.arc) return p.from + p.dir * s;
    float theta = s / p.radius;
    // At angle 0 this is the end of the incoming run; at a quarter turn it is the start of the
    // outgoing one, so the pieces join without a gap.
    return p.from + (p.dir * std::cos(theta) + p.in * std::sin(theta)) * p.radius;
}

Vec3 RouteGeometry::TangentAt(float distance) const {
    if (pieces_.empty()) return Platform::kForward;
    distance = std::clamp(distance, 0.f, length_);
    const Piece& p = PieceAt(distance);
    if (!p.arc) return p.dir;
    float theta = std::min(distance - p.start, p.length) / p.radius;
    return Platform::Normalized(-p.dir * std::sin(theta) + p.in * std::cos(theta));
}

// Up crossed with travel along +z gives +x; this order of operands makes it right rather than
// left.
Vec3 RouteGeometry::RightAt(float distance) const { return glm::cross(Platform::kUp, TangentAt(distance)); }

bool RouteGeometry::NearCorner(float distance, float margin) const {
    for (const auto& p : pieces_) {
        if (p.arc && distance >= p.start - margin && distance <= p.start + p.length + margin) return true;
    }
    return false;
}

Vec3 RouteGeometry::ExtendedPositionAt(float distance) const {
    // The distance is negative here, so adding the scaled tangent moves backwards from the start.
    if (distance < 0.f) return PositionAt(0.f) + TangentAt(0.f) * distance;
    if (distance > length_) return PositionAt(length_) + TangentAt(length_) * (distance - length_);
    return PositionAt(distance);
}

float RouteGeometry::DistanceToExtendedRoad(const Vec3& point, float reach) const {
    float best = DistanceToRoad(point);
    auto segment = [&](const Vec3& a, const Vec3& b) {
        Vec3 ab = b - a, ap = point - a;
        ab.y = ap.y = 0.f;
        const float len2 = glm::dot(ab, ab);
        // A reach of 0 shrinks the segment to a point; t stays 0 to avoid dividing by zero.
        const float t = len2 > 0.f ? std::clamp(glm::dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
        best = std::min(best, glm::length(ap - ab * t));
    };
    segment(ExtendedPositionAt(-reach), PositionAt(0.f));
    segment(PositionAt(length_), ExtendedPositionAt(length_ + reach));
    return best;
}

float RouteGeometry::DistanceToRoad(const Vec3& point) const {
    float best = std::numeric_limits<float>::max();
    for (const auto& p : pieces_) {
        if (!p.arc) {
            Vec3 rel = point - p.from;
            rel.y = 0.f;
            float s = std::clamp(glm::dot(rel, p.dir), 0.f, p.length);
            Vec3 q = p.from + p.dir * s;
            q.y = point.y;
            best = std::min(best, glm::length(point - q));
        } else {
            for (float s = 0.f; s <= p.length; s += 0.5f) {
                Vec3 q = PositionAt(p.start + s);
                q.y = point.y;
                best = std::min(best, glm::length(point - q));
            }
        }
    }
    return best;
}

std::vector<Vec3> RouteGeometry::Sample(float step) const {
    std::vector<Vec3> out;
    if (pieces_.empty() || step <= 0.f) return out;
    // Stops short of the end, which is then added exactly once, so the last gap may be shorter
    // than the step.
    for (float d = 0.f; d < length_; d += step) out.push_back(PositionAt(d));
    out.push_back(PositionAt(length_));
    return out;
}

}  // namespace Tavrix::Content
