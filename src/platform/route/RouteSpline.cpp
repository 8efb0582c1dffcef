/*
 * Turns control points into line, arc and cubic pieces laid end to end by arc length, and answers
 * position, tangent, nearest-point and sampling queries on them. The public queries go through
 * EnsureBuilt, which rebuilds when the geometry fields differ from the stored snapshot; Build then
 * refills pieces_, length_, loop_ and version_ together. A query wraps or clamps its distance,
 * finds the piece holding it, evaluates that piece at its own arc length in control-point space,
 * and converts the result to world space. PieceAt, PieceNear and EvaluateBuilt skip the check, so
 * a build must have run before them.
 */
#include "platform/route/RouteSpline.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/core/Transform.h"

namespace Tavrix::Platform {
namespace {

constexpr float kPi = 3.14159265358979323846f;
// 65 samples bound 64 equal steps of u, so the step is 1/64, which a float holds exactly.
constexpr int kCubicTableSize = 65;
// Below this turn a corner is a straight join; near a full reversal no fillet fits, so the corner stays sharp.
constexpr float kMinTurn = 1e-4f;
// tan(turn / 2) grows without bound towards a half turn; stopping 1e-3 short keeps it near 2000 at
// most.
constexpr float kMaxTurn = kPi - 1e-3f;

// Shared by all routes, so no two builds get the same number and a cursor carried to another route
// cannot match by version. It starts at 1 because 0 is the value of a route not yet built.
std::atomic<std::uint64_t> nextVersion{1};

Vec3 CubicAt(const RouteSpline::Piece& p, float u) {
    float v = 1.f - u;
    return v * v * v * p.p0 + 3.f * v * v * u * p.p1 + 3.f * v * u * u * p.p2 + u * u * u * p.p3;
}

// Derivative by u, not by arc length: its magnitude is the speed that CubicSpan integrates and the
// Newton step divides by.
Vec3 CubicDerivative(const RouteSpline::Piece& p, float u) {
    float v = 1.f - u;
    return 3.f * v * v * (p.p1 - p.p0) + 6.f * v * u * (p.p2 - p.p1) + 3.f * u * u * (p.p3 - p.p2);
}

// Arc length of the cubic between u0 and u1: five-point Gauss–Legendre, exact enough on the short spans we use.
float CubicSpan(const RouteSpline::Piece& p, float u0, float u1) {
    static constexpr float x[5] = {0.f, -0.5384693101056831f, 0.5384693101056831f, -0.9061798459386640f,
                                   0.9061798459386640f};
    static constexpr float w[5] = {0.5688888888888889f, 0.4786286704993665f, 0.4786286704993665f, 0.2369268850561891f,
                                   0.2369268850561891f};
    float half = 0.5f * (u1 - u0), mid = 0.5f * (u0 + u1), sum = 0.f;
    // The nodes lie on [-1, 1] and are mapped to mid + half * x. The weights sum to 2, so the
    // final factor of half scales the result to the width of the span.
    for (int i = 0; i < 5; ++i) sum += w[i] * glm::length(CubicDerivative(p, mid + half * x[i]));
    return sum * half;
}

float CubicStep() { return 1.f / static_cast<float>(kCubicTableSize - 1); }

// The parameter at arc length s along the cubic (0 ≤ s ≤ length).
float CubicParamAt(const RouteSpline::Piece& p, float s) {
    const auto& table = p.cubicTable;
    std::size_t i = 0;
    std::size_t lo = 0, hi = table.size() - 1;
    // Keeps table[lo] <= s, with hi either the last index or an entry above s. It ends with hi =
    // lo + 1, so i + 1 is a valid index even when s equals the full length.
    while (hi - lo > 1) {
        std::size_t mid = (lo + hi) / 2;
        (table[mid] <= s ? lo : hi) = mid;
    }
    i = lo;
    float span = table[i + 1] - table[i];
    float u0 = static_cast<float>(i) * CubicStep();
    // First guess by linear interpolation inside the table cell; a cell of almost no length falls
    // back to its start instead of dividing by zero.
    float u = u0 + (span > 1e-9f ? (s - table[i]) / span : 0.f) * CubicStep();
    for (int k = 0; k < 2; ++k) {  // Newton on the arc length
        float speed = glm::length(CubicDerivative(p, u));
        if (speed < 1e-6f) break;
        // The bracket is the length error at u, and length changes with u at the rate of speed, so
        // the quotient is the correction in u.
        u -= (table[i] + CubicSpan(p, u0, u) - s) / speed;
        // Newton may overshoot; the table offset table[i] is only paired with u0, so u must stay
        // in this cell.
        u = Clamp(u, u0, u0 + CubicStep());
    }
    return u;
}

// The inverse of CubicParamAt: the table supplies the length up to the cell's start and quadrature
// adds the remainder.
float CubicLengthTo(const RouteSpline::Piece& p, float u) {
    u = Clamp01(u);
    // u = 1 would give index 64; capping it at 63 integrates the whole last cell instead.
    auto i = std::min(static_cast<std::size_t>(u / CubicStep()), p.cubicTable.size() - 2);
    float u0 = static_cast<float>(i) * CubicStep();
    return p.cubicTable[i] + CubicSpan(p, u0, u);
}

void EvaluatePiece(const RouteSpline::Piece& p, float s, Vec3& pos, Vec3& tangent) {
    s = Clamp(s, 0.f, p.length);
    switch (p.kind) {
        case RouteSpline::Piece::Kind::Line: {
            pos = p.a + p.dir * s;
            tangent = p.dir;
            return;
        }
        case RouteSpline::Piece::Kind::Arc: {
            float phi = p.radius > 0 ? s / p.radius : 0.f;
            // The start is centre - inward * radius, so phi = 0 lands there. With radius 4 and a
            // 90° turn, s = 6.283 gives phi = π/2: the position is centre + startDir * 4 and the
            // tangent equals inward.
            pos = p.centre - p.inward * (p.radius * std::cos(phi)) + p.startDir * (p.radius * std::sin(phi));
            tangent = glm::normalize(p.inward * std::sin(phi) + p.startDir * std::cos(phi));
            return;
        }
        case RouteSpline::Piece::Kind::Cubic: {
            float u = CubicParamAt(p, s);
            pos = CubicAt(p, u);
            tangent = Normalized(CubicDerivative(p, u));
            return;
        }
    }
}

// Nearest point of one piece: the arc length within the piece and the squared gap.
float ClosestOnPiece(const RouteSpline::Piece& p, const Vec3& q, float& gap2) {
    // Measures through EvaluatePiece, so the gap belongs to exactly the point that the returned
    // arc length evaluates to.
    auto measure = [&](float s) {
        Vec3 pos, tan;
        EvaluatePiece(p, s, pos, tan);
        Vec3 d = pos - q;
        return glm::dot(d, d);
    };
    switch (p.kind) {
        case RouteSpline::Piece::Kind::Line: {
            Vec3 ab = p.b - p.a;
            float len2 = glm::dot(ab, ab);
            // Projects q onto the run and clamps to its ends. A single-point piece has a == b, so
            // t stays 0 rather than dividing by zero.
            float t = len2 > 1e-12f ? Clamp01(glm::dot(q - p.a, ab) / len2) : 0.f;
            float s = t * p.length;
            gap2 = measure(s);
            return s;
        }
        case RouteSpline::Piece::Kind::Arc: {
            Vec3 rel = q - p.centre;
            // Coordinates in the arc's plane, with x from the centre towards the start and y along
            // the starting direction, so atan2(y, x) is the same angle as phi in EvaluatePiece.
            // Any offset of q out of the plane drops out.
            float x = glm::dot(rel, -p.inward), y = glm::dot(rel, p.startDir);
            float best = 0.f;
            // On the axis through the centre all arc points are equally far away, so the start
            // serves as the answer.
            if (x * x + y * y > 1e-12f) {
                best = Clamp(std::atan2(y, x), 0.f, p.angle) * p.radius;
            }
            // Clamping the angle can choose the wrong end. For a 90° arc and q at -170°, the clamp
            // gives 0, which is 170° away, while the end at 90° is only 100° away; measuring both
            // ends settles it.
            float candidates[3] = {best, 0.f, p.length};
            float s = best;
            gap2 = measure(best);
            for (float c : candidates) {
                float g = measure(c);
                if (g < gap2) gap2 = g, s = c;
            }
            return s;
        }
        case RouteSpline::Piece::Kind::Cubic: {
            // The distance to a cubic can have several local minima, so a scan of all samples
            // picks the region before the search refines it.
            int bestI = 0;
            float bestG = 1e30f;
            for (int i = 0; i < kCubicTableSize; ++i) {
                Vec3 d = CubicAt(p, static_cast<float>(i) * CubicStep()) - q;
                float g = glm::dot(d, d);
                if (g < bestG) bestG = g, bestI = i;
            }
            // One step to either side of the best sample, cut off at the curve's ends: bestI = 0
            // gives the bracket [0, 1/64].
            float lo = std::max(0.f, static_cast<float>(bestI - 1) * CubicStep());
            float hi = std::min(1.f, static_cast<float>(bestI + 1) * CubicStep());
            // Each pass keeps about 0.618 of the bracket, so 40 passes shrink it by a factor of
            // roughly 4e-9.
            for (int k = 0; k < 40; ++k) {  // golden-section search on the bracket around the best sample
                float m1 = hi - (hi - lo) * 0.618034f, m2 = lo + (hi - lo) * 0.618034f;
                Vec3 d1 = CubicAt(p, m1) - q, d2 = CubicAt(p, m2) - q;
                if (glm::dot(d1, d1) < glm::dot(d2, d2)) {
                    hi = m2;
                } else {
                    lo = m1;
                }
            }
            float u = 0.5f * (lo + hi);
            Vec3 d = CubicAt(p, u) - q;
            gap2 = glm::dot(d, d);
            return std::min(CubicLengthTo(p, u), p.length);
        }
    }
    // A gap of 1e30 cannot beat the starting value in GetClosestDistance, which compares with a
    // strict less-than.
    gap2 = 1e30f;
    return 0.f;
}

// Accumulates arc length cell by cell, so the control points must be set first. Entries never
// decrease, which the binary search in CubicParamAt relies on, and the last one becomes the
// piece's length.
void FillCubicTable(RouteSpline::Piece& p) {
    p.cubicTable.assign(kCubicTableSize, 0.f);
    for (int i = 1; i < kCubicTableSize; ++i) {
        float u0 = static_cast<float>(i - 1) * CubicStep(), u1 = static_cast<float>(i) * CubicStep();
        p.cubicTable[static_cast<std::size_t>(i)] =
            p.cubicTable[static_cast<std::size_t>(i - 1)] + CubicSpan(p, u0, u1);
    }
    p.length = p.cubicTable.back();
}

// The tightest radius of a smooth corner that reaches 1 unit along each run.
float SmoothCornerTightness(const Vec3& d1, const Vec3& d2) {
    RouteSpline::Piece p;
    p.p0 = -d1;
    p.p1 = p.p2 = Vec3{0.f};
    p.p3 = d2;
    float tightest = 1e30f;
    for (int i = 0; i <= 64; ++i) {
        float u = static_cast<float>(i) / 64.f, v = 1.f - u;
        Vec3 first = CubicDerivative(p, u);
        Vec3 second = 6.f * v * (p.p2 - 2.f * p.p1 + p.p0) + 6.f * u * (p.p3 - 2.f * p.p2 + p.p1);
        float speed = glm::length(first);
        float bend = glm::length(glm::cross(first, second));
        // The cross product vanishes at both ends, where the curve is momentarily straight; those
        // samples have no finite radius and are skipped.
        if (bend > 1e-9f) tightest = std::min(tightest, speed * speed * speed / bend);
    }
    // If no sample bends, 1 keeps the caller's division finite.
    return tightest < 1e29f ? tightest : 1.f;
}

}  // namespace

float RouteSpline::length() const {
    EnsureBuilt();
    return length_;
}

// May itself trigger a rebuild, so the number already reflects fields assigned just before the
// call.
std::uint64_t RouteSpline::version() const {
    EnsureBuilt();
    return version_;
}

// The reference is to the live list: a later rebuild clears and refills it, so pointers to its
// elements must not be kept across field changes.
const std::vector<RouteSpline::Piece>& RouteSpline::pieces() const {
    EnsureBuilt();
    return pieces_;
}

// The snapshot holds just the fields that shape the geometry. `space` and `tangentsFromPositions`
// are read at evaluation time, so changing them needs no rebuild.
void RouteSpline::Rebuild() const {
    built = Snapshot{controlPoints, cornerRadius, cornerShape, closed};
    hasBuilt = true;
    Build();
}

void RouteSpline::Build() const {
    pieces_.clear();
    length_ = 0.f;
    loop_ = false;
    version_ = nextVersion.fetch_add(1);

    std::vector<Vec3> pts;
    for (const Vec3& p : controlPoints) {
        // Repeated points would give runs of zero length, and the direction below divides by that
        // length.
        if (pts.empty() || Distance(pts.back(), p) > 1e-5f) pts.push_back(p);
    }
    bool loop = closed && pts.size() >= 3;
    // A list that repeats its first point at the end, such as A B C A, becomes A B C; the closing
    // run already comes from the modulo indexing. With fewer than three points left the route is
    // treated as open.
    if (loop && Distance(pts.front(), pts.back()) <= 1e-5f) pts.pop_back();
    loop = loop && pts.size() >= 3;
    loop_ = loop;
    const std::size_t n = pts.size();
    if (n == 0) return;
    // One zero-length piece gives queries a position to return; LocalAt pairs it with kForward as
    // the tangent.
    if (n == 1) {
        Piece p;
        p.a = p.b = pts[0];
        pieces_.push_back(p);
        return;
    }

    // A loop has one run more than an open route, from the last point back to the first. Run i
    // starts at point i in both cases.
    const std::size_t segments = loop ? n : n - 1;
    std::vector<Vec3> dir(segments);
    std::vector<float> len(segments);
    for (std::size_t i = 0; i < segments; ++i) {
        Vec3 d = pts[(i + 1) % n] - pts[i];
        len[i] = glm::length(d);
        dir[i] = d / len[i];
    }

    // Corner j sits at control point j, between segment j − 1 and segment j.
    struct Corner {
        bool present = false, smooth = false;
        float turn = 0, wanted = 0, cut = 0;
    };
    std::vector<Corner> corners(n);
    // The two ends of an open route have no corner; on a loop each point has one.
    auto hasCornerAt = [&](std::size_t j) { return loop || (j > 0 && j + 1 < n); };
    for (std::size_t j = 0; j < n; ++j) {
        if (!hasCornerAt(j)) continue;
        // Adding segments before the modulo keeps the unsigned index from wrapping below zero: on
        // a loop, corner 0 takes the last run as its incoming one.
        const Vec3& d1 = dir[(j + segments - 1) % segments];
        const Vec3& d2 = dir[j % segments];
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos
        // returns NaN.
        float turn = std::acos(Clamp(glm::dot(d1, d2), -1.f, 1.f));
        Corner& c = corners[j];
        c.turn = turn;
        if (cornerRadius > 0.f && turn > kMinTurn && turn < kMaxTurn) {
            c.present = true;
            c.smooth = cornerShape == CornerShape::Smooth;
            // A smooth corner is tightest in its middle: it reaches further along the runs so that its tightest
            // radius is the corner radius (the shape scales with the reach, so one unit-reach measure gives it).
            c.wanted = c.smooth ? cornerRadius / SmoothCornerTightness(d1, d2) : cornerRadius * std::tan(0.5f * turn);
        }
    }
    // Each run gives at most half of itself to a corner at either end (all of itself when the other end is free).
    for (std::size_t j = 0; j < n; ++j) {
        Corner& c = corners[j];
        if (!c.present) continue;
        std::size_t in = (j + segments - 1) % segments, out = j % segments;
        // Run `in` starts at point `in` and run `out` ends at point j + 1, so these are the
        // corners competing for the same runs.
        std::size_t inOther = in, outOther = (j + 1) % n;
        bool inShared = corners[inOther].present && inOther != j;
        bool outShared = corners[outOther].present && outOther != j;
        float availIn = len[in] * (inShared ? 0.5f : 1.f);
        float availOut = len[out] * (outShared ? 0.5f : 1.f);
        // With radius 4, a 90° arc wants a cut of 4; on a run of 6 shared by two corners just 3 is
        // available, so the corner shrinks to radius 3.
        c.cut = std::min({c.wanted, availIn, availOut});
        if (c.cut <= 1e-6f) c.present = false;
    }

    auto addLine = [&](const Vec3& a, const Vec3& b) {
        float l = Distance(a, b);
        // Two corners may use up the whole run, as cuts of 3 and 3 on a run of 6 do; their pieces
        // then join directly with no line between.
        if (l <= 1e-6f) return;
        Piece p;
        p.kind = Piece::Kind::Line;
        p.a = a;
        p.b = b;
        p.dir = Normalized(b - a);
        // Taken before length_ grows, so starts rise in list order and each piece begins where the
        // previous one ended. The piece searches depend on this.
        p.start = length_;
        p.length = l;
        pieces_.push_back(p);
        length_ += l;
    };
    auto addCorner = [&](std::size_t j) {
        const Corner& c = corners[j];
        if (!c.present) return;
        const Vec3& d1 = dir[(j + segments - 1) % segments];
        const Vec3& d2 = dir[j % segments];
        Piece p;
        p.a = pts[j] - d1 * c.cut;
        p.b = pts[j] + d2 * c.cut;
        p.start = length_;
        if (c.smooth) {
            // Both inner control points on the corner: zero curvature where the curve meets the runs.
            p.kind = Piece::Kind::Cubic;
            p.p0 = p.a;
            p.p1 = p.p2 = pts[j];
            p.p3 = p.b;
            FillCubicTable(p);
        } else {
            p.kind = Piece::Kind::Arc;
            // Derived from the cut, not from cornerRadius, so a shrunk corner still touches both
            // runs tangentially.
            p.radius = c.cut / std::tan(0.5f * c.turn);
            p.angle = c.turn;
            p.startDir = d1;
            // Removing the part of d2 along d1 leaves the perpendicular that points to the inside
            // of the turn. The turn limits keep this from being zero.
            p.inward = Normalized(d2 - d1 * glm::dot(d1, d2));
            p.centre = p.a + p.inward * p.radius;
            p.length = p.radius * p.angle;
        }
        pieces_.push_back(p);
        length_ += p.length;
    };

    // Emits each run, then the corner at its end. On a loop, corner 0 is emitted last, so distance
    // 0 lies where that corner ends: with a cut of 4, it is 4 units along the first run rather
    // than at the control point.
    for (std::size_t i = 0; i < segments; ++i) {
        std::size_t startCorner = i, endCorner = (i + 1) % n;
        Vec3 a = pts[i] + dir[i] * (corners[startCorner].present ? corners[startCorner].cut : 0.f);
        Vec3 b = pts[(i + 1) % n] - dir[i] * (corners[endCorner].present ? corners[endCorner].cut : 0.f);
        addLine(a, b);
        if (hasCornerAt(endCorner)) addCorner(endCorner);
    }
    if (pieces_.empty()) {
        Piece p;
        p.a = p.b = pts[0];
        pieces_.push_back(p);
    }
}

// Returns the last piece whose start is at or below the distance, or 0 when the distance precedes
// them all. The distance must already be normalised.
std::size_t RouteSpline::PieceAt(float distance) const {
    std::size_t lo = 0, hi = pieces_.size();
    while (hi - lo > 1) {
        std::size_t mid = (lo + hi) / 2;
        (pieces_[mid].start <= distance ? lo : hi) = mid;
    }
    return lo;
}

std::size_t RouteSpline::PieceNear(float distance, std::size_t hint) const {
    // The piece PieceAt finds is the one whose span [start, next start) holds the distance.
    const std::size_t n = pieces_.size();
    // A cursor can outlive a rebuild that left fewer pieces, so the hint is checked before it is
    // used as an index.
    if (hint < n) {
        if (Holds(hint, distance)) return hint;
        if (hint + 1 < n && Holds(hint + 1, distance)) return hint + 1;
        if (hint > 0 && Holds(hint - 1, distance)) return hint - 1;
    }
    return PieceAt(distance);
}

// Gives the inline LocalAt in the header access to the evaluator that is local to this source
// file.
void RouteSpline::CurveAt(const Piece& p, float s, Vec3& position, Vec3& tangent) {
    EvaluatePiece(p, s, position, tangent);
}

Vec3 RouteSpline::ToWorldPoint(const Vec3& local) const {
    if (space == RouteSpace::World) return local;
    return transform().TransformPoint(local);
}

Vec3 RouteSpline::ToWorldDirection(const Vec3& local) const {
    if (space == RouteSpace::World) return local;
    Mat4 m = transform().localToWorldMatrix();
    // w = 0 leaves out the translation, and normalising removes the object's scale from the
    // direction.
    return Normalized(Vec3(m * Vec4(local, 0.f)));
}

void RouteSpline::GetPositionAndTangent(float distance, Vec3& position, Vec3& tangent) const {
    Cursor cursor;
    GetPositionAndTangent(distance, position, tangent, cursor);
}

void RouteSpline::GetPositionAndTangent(float distance, Vec3& position, Vec3& tangent, Cursor& cursor) const {
    EnsureBuilt();
    EvaluateBuilt(distance, position, tangent, cursor);
}

void RouteSpline::EvaluateBuilt(float distance, Vec3& position, Vec3& tangent, Cursor& cursor) const {
    Vec3 localPos, localTan;
    // Also updates cursor.piece, which the chord code below uses as its starting piece.
    LocalAt(distance, localPos, localTan, cursor.piece);
    // The tangent before it is made unit length and taken to world space: the same one on the same route gives the
    // same answer.
    Vec3 raw = localTan;
    bool normalise = false;
    // The chord spans 0.1 units centred on the distance. At a sharp 90° corner it runs from 0.05
    // before to 0.05 after, so its direction is halfway between the two runs.
    if (tangentsFromPositions && length_ > 0.f) {
        constexpr float kHalfStep = 0.05f;
        Vec3 ahead, behind, unused;
        float d = Normalise(distance);
        // A loop lets the ends run past the seam for Normalise to wrap; an open route shortens the
        // chord at its ends, to 0 and 0.05 at the start.
        float d0 = loop_ ? d - kHalfStep : std::max(0.f, d - kHalfStep);
        float d1 = loop_ ? d + kHalfStep : std::min(length_, d + kHalfStep);
        const Piece& p = pieces_[cursor.piece];
        const float n0 = Normalise(d0), n1 = Normalise(d1);
        if (p.kind == Piece::Kind::Line && p.length > 0.f && Holds(cursor.piece, n0) && Holds(cursor.piece, n1)) {
            // Both on the same straight run (most of the time): as LocalAt works them out.
            behind = p.a + p.dir * Clamp(n0 - p.start, 0.f, p.length);
            ahead = p.a + p.dir * Clamp(n1 - p.start, 0.f, p.length);
        } else {
            // Both lie on the piece of `distance` or next to it.
            std::size_t behindPiece = cursor.piece, aheadPiece = cursor.piece;
            LocalAt(d0, behind, unused, behindPiece);
            LocalAt(d1, ahead, unused, aheadPiece);
        }
        Vec3 diff = ahead - behind;
        // Where the route doubles back on itself the two points can coincide; the curve's own
        // tangent is then kept.
        if (glm::length(diff) > 1e-6f) {
            raw = diff;
            normalise = true;
        }
    }
    // The route object's Transform is asked once here for the point and the version its tangent is kept under.
    const Transform* placed = space == RouteSpace::World ? nullptr : &transform();
    position = placed ? placed->TransformPoint(localPos) : localPos;
    const std::uint64_t worldVersion = placed ? placed->worldVersion() : 0;
    // The kept tangent is reused only if the build, the object's placement, the normalise flag and
    // the raw vector all match. A mismatch merely costs recomputing it.
    if (cursor.hasTangent && cursor.routeVersion == version_ && cursor.worldVersion == worldVersion &&
        cursor.normalised == normalise && RouteDetail::SameBits(cursor.localTangent, raw)) {
        tangent = cursor.tangent;
        return;
    }
    tangent = ToWorldDirection(normalise ? glm::normalize(raw) : raw);
    if (glm::length(tangent) < 0.5f) tangent = kForward;
    cursor.hasTangent = true;
    cursor.routeVersion = version_;
    cursor.worldVersion = worldVersion;
    cursor.normalised = normalise;
    cursor.localTangent = raw;
    cursor.tangent = tangent;
}

Vec3 RouteSpline::GetPositionAtDistance(float distance) const {
    Cursor cursor;
    return GetPositionAtDistance(distance, cursor);
}

Vec3 RouteSpline::GetPositionAtDistance(float distance, Cursor& cursor) const {
    EnsureBuilt();
    Vec3 pos, tan;
    LocalAt(distance, pos, tan, cursor.piece);
    return ToWorldPoint(pos);
}

Vec3 RouteSpline::GetTangentAtDistance(float distance) const {
    Vec3 pos, tan;
    GetPositionAndTangent(distance, pos, tan);
    return tan;
}

// Searches in the control points' space but reports the gap in world units, so the two scales
// differ when the object is scaled. On a tie the earlier piece wins.
float RouteSpline::GetClosestDistance(const Vec3& worldPoint, Vec3* closestPoint, float* gap) const {
    EnsureBuilt();
    Vec3 q = space == RouteSpace::World ? worldPoint : transform().InverseTransformPoint(worldPoint);
    float bestS = 0.f, bestG = 1e30f;
    for (const Piece& p : pieces_) {
        float g2;
        float s = ClosestOnPiece(p, q, g2);
        if (g2 < bestG) bestG = g2, bestS = p.start + s;
    }
    bestS = Clamp(bestS, 0.f, length_);
    Vec3 nearest = GetPositionAtDistance(bestS);
    if (closestPoint) *closestPoint = nearest;
    if (gap) *gap = Distance(nearest, worldPoint);
    return bestS;
}

std::vector<Vec3> RouteSpline::SamplePoints(float spacing) const {
    EnsureBuilt();
    std::vector<Vec3> out;
    if (pieces_.empty()) return out;
    if (length_ <= 0.f || spacing <= 0.f) {
        out.push_back(GetPositionAtDistance(0.f));
        return out;
    }
    // Rounds up so the step never noticeably exceeds the spacing: length 10 at spacing 3 gives 4
    // intervals of 2.5. The 1e-4 absorbs rounding, so a quotient of 4.00001 stays at 4 intervals
    // instead of 5.
    int intervals = std::max(1, static_cast<int>(std::ceil(length_ / spacing - 1e-4f)));
    out.reserve(static_cast<std::size_t>(intervals) + 1);
    for (int i = 0; i <= intervals; ++i) {
        // The last one exactly at the end, not wrapped back to the start on a closed route.
        float d = i == intervals ? length_ : length_ * static_cast<float>(i) / static_cast<float>(intervals);
        Vec3 pos, tan;
        // Looks the piece up directly because LocalAt would normalise the distance and turn
        // length_ into 0 on a loop.
        const Piece& p = pieces_[PieceAt(d)];
        if (p.length > 0.f) {
            EvaluatePiece(p, d - p.start, pos, tan);
        } else {
            pos = p.a;
        }
        out.push_back(ToWorldPoint(pos));
    }
    return out;
}

}  // namespace Tavrix::Platform
