// Route geometry: arc length through rounded corners against the analytic length, positions on the corner arcs,
// tangents, placement in the world, nearest points and the polyline.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/route/PolylineSplitter.h"
#include "platform/route/RouteSpline.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {

constexpr float kPi = 3.14159265358979f;

class RouteSplineTest : public Tavrix::Testing::TestWorld {
protected:
    // Each call makes a fresh object with its own spline, so one test can hold several routes. The
    // object is left at its default pose, where local control points and world positions coincide.
    // No build call follows the field writes, so a later query such as length() has to work from
    // them.
    RouteSpline& MakeRoute(std::vector<Vec3> points, float radius, CornerShape shape = CornerShape::Circular,
                           bool closed = false) {
        auto& s = Create("route").AddComponent<RouteSpline>();
        s.controlPoints = std::move(points);
        s.cornerRadius = radius;
        s.cornerShape = shape;
        s.closed = closed;
        return s;
    }
};

// Sum of chords at a fine step: an independent measure of the drawn path's length.
float PolylineLength(const RouteSpline& s, float step) {
    // Chords cut slightly inside an arc, by about step² / (24 × radius²) of the length. For a step
    // of 0.01 on radius 4 that is under one part in a million, far below the 1e-3 tolerance of the
    // callers.
    float total = 0.f;
    Vec3 prev = s.GetPositionAtDistance(0.f);
    // The loop stops before the end because the length is rarely a whole number of steps. The
    // return line adds the last, shorter chord, without which the sum would come out low.
    for (float d = step; d < s.length(); d += step) {
        Vec3 p = s.GetPositionAtDistance(d);
        total += Distance(prev, p);
        prev = p;
    }
    return total + Distance(prev, s.GetPositionAtDistance(s.length()));
}

struct LengthCase {
    const char* name;
    std::vector<Vec3> points;
    // The radius asked for, not always the one used: a corner without enough room gets a smaller
    // one, and the expected length must be worked out with that.
    float radius;
    bool closed;
    float expected;  // straight parts + arcs, worked out by hand
};

}  // namespace

TEST_F(RouteSplineTest, LengthMatchesStraightPartsPlusArcs) {
    // A corner turning by angle a with radius r cuts r × tan(a / 2) off both neighbouring runs and
    // adds an arc of r × a. At 90 degrees that is 2r off and a quarter circle on, so the single
    // right turn gives 80 − 8 + 6.283 = 78.283.
    const float quarter = kPi / 2.f;
    // In the closed square the starting point is a corner too, so four are rounded: 80 − 16 +
    // 12.566 = 76.566. The ramp turns by only 45 degrees, so its cut uses tan(22.5°): 48.284 −
    // 2.485 + 2.356 = 48.155.
    const LengthCase cases[] = {
        {"straight", {{0, 0, 0}, {0, 0, 120}}, 4.f, false, 120.f},
        {"one right turn", {{0, 0, 0}, {0, 0, 50}, {30, 0, 50}}, 4.f, false, 80.f - 8.f + quarter * 4.f},
        {"three turns",
         {{0, 0, 0}, {0, 0, 40}, {40, 0, 40}, {40, 0, 0}, {80, 0, 0}},
         6.f,
         false,
         40.f * 4.f - 6.f * 2.f * 3.f + 3.f * quarter * 6.f},
        {"collinear point is no corner", {{0, 0, 0}, {0, 0, 10}, {0, 0, 30}}, 4.f, false, 30.f},
        // A 6-unit run between two corners leaves each at most 3 units: the radius shrinks to 3.
        {"radius shrunk to fit",
         {{0, 0, 0}, {0, 0, 30}, {6, 0, 30}, {6, 0, 60}},
         5.f,
         false,
         30.f + 6.f + 30.f - 4.f * 3.f + 2.f * quarter * 3.f},
        {"closed square",
         {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}},
         2.f,
         true,
         80.f - 16.f + 4.f * quarter * 2.f},
        {"sharp corners", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, 0.f, false, 20.f},
        {"ramp with a 45 degree corner",
         {{0, 0, 0}, {0, 0, 20}, {0, 20, 40}},
         3.f,
         false,
         20.f + 20.f * std::sqrt(2.f) - 2.f * 3.f * std::tan(kPi / 8.f) + (kPi / 4.f) * 3.f},
    };
    for (const auto& c : cases) {
        RouteSpline& s = MakeRoute(c.points, c.radius, CornerShape::Circular, c.closed);
        EXPECT_NEAR(s.length(), c.expected, c.expected * 1e-3f) << c.name;
        // The first check trusts length() alone. This one walks the positions, so a correct total
        // over a wrongly drawn path still fails.
        EXPECT_NEAR(PolylineLength(s, 0.01f), s.length(), s.length() * 1e-3f) << c.name << ": drawn path length";
    }
}

TEST_F(RouteSplineTest, PositionsOnACornerLieOnItsArcAtTheirArcLength) {
    // Up +Z for 50, then right along +X: the arc of radius 4 starts at z = 46 and is centred on (4, 0, 46).
    RouteSpline& s = MakeRoute({{0, 0, 0}, {0, 0, 50}, {30, 0, 50}}, 4.f);
    const Vec3 centre{4, 0, 46};
    // Nine samples from the start of the arc to its end. The small slack on the limit keeps
    // rounding in the repeated additions from dropping the one at a quarter turn.
    for (float phi = 0.f; phi <= kPi / 2.f + 1e-4f; phi += kPi / 16.f) {
        Vec3 p = s.GetPositionAtDistance(46.f + 4.f * phi);
        // Arc length is radius times angle, so distance 46 + 4 × phi lies phi radians round the
        // corner. At phi = 0 this is (0, 0, 46), and at a quarter turn, distance 52.283, it is (4,
        // 0, 50), where the second run begins.
        Vec3 expected{4.f - 4.f * std::cos(phi), 0.f, 46.f + 4.f * std::sin(phi)};
        EXPECT_NEAR(Distance(p, expected), 0.f, 1e-3f) << "phi " << phi;
        EXPECT_NEAR(Distance(p, centre), 4.f, 1e-3f);
        Vec3 t = s.GetTangentAtDistance(46.f + 4.f * phi);
        EXPECT_NEAR(glm::length(t), 1.f, 1e-5f);
        EXPECT_NEAR(glm::dot(t, Normalized(p - centre)), 0.f, 1e-3f) << "tangent is square to the radius";
    }
    EXPECT_NEAR(Distance(s.GetPositionAtDistance(s.length()), Vec3(30, 0, 50)), 0.f, 1e-3f);
    EXPECT_NEAR(Distance(s.GetPositionAtDistance(1e6f), Vec3(30, 0, 50)), 0.f, 1e-3f) << "clamped past the end";
    EXPECT_NEAR(Distance(s.GetPositionAtDistance(-5.f), Vec3(0, 0, 0)), 0.f, 1e-3f) << "clamped before the start";
}

TEST_F(RouteSplineTest, ArcLengthParametrisationHoldsForBothCornerShapes) {
    for (CornerShape shape : {CornerShape::Circular, CornerShape::Smooth}) {
        // The route turns left once and then right twice, so both turning directions are covered.
        RouteSpline& s = MakeRoute({{0, 0, 0}, {0, 0, 30}, {-25, 0, 30}, {-25, 0, 70}, {10, 0, 70}}, 8.f, shape);
        const float total = PolylineLength(s, 0.005f);
        EXPECT_NEAR(s.length(), total, total * 1e-3f);
        const float step = 0.25f;
        for (float d = step; d <= s.length(); d += step) {
            // Equal steps of distance are equal steps along the path, corners included.
            float chord = Distance(s.GetPositionAtDistance(d - step), s.GetPositionAtDistance(d));
            // The chord across an arc is a little shorter than the arc itself. With step 0.25 on
            // radius 8 the loss is about 0.00001, while the tolerance is 0.0005, so a failure
            // means uneven spacing and not curvature.
            EXPECT_NEAR(chord, step, step * 2e-3f) << "at " << d;
            Vec3 t = s.GetTangentAtDistance(d);
            // A centred difference of positions gives the direction without using the tangent
            // code. The 0.9995 limit below allows a disagreement of about 1.8 degrees.
            Vec3 secant = Normalized(s.GetPositionAtDistance(d + 0.01f) - s.GetPositionAtDistance(d - 0.01f));
            EXPECT_GT(glm::dot(t, secant), 0.9995f) << "tangent follows the path at " << d;
            // On an arc of radius 8 the direction turns by about 0.07 degrees in 0.01 units, so
            // half a degree leaves room for a bend but not for a sharp corner.
            EXPECT_LT(Angle(t, s.GetTangentAtDistance(d + 0.01f)), 0.5f) << "no kink at " << d;
        }
    }
}

TEST_F(RouteSplineTest, CornersAreNoTighterThanTheirRadiusWhenThereIsRoom) {
    for (CornerShape shape : {CornerShape::Circular, CornerShape::Smooth}) {
        RouteSpline& s = MakeRoute({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}}, 8.f, shape);
        const float h = 0.02f;
        float tightest = 1e9f, atStart = 0.f;
        for (float d = 0.f; d + h <= s.length(); d += h) {
            // The local radius is distance travelled over angle turned, which holds only in
            // radians, hence the conversion. On a radius of 8, h = 0.02 turns by 0.0025 rad, and
            // 0.02 / 0.0025 gives back 8.
            float turn = Angle(s.GetTangentAtDistance(d), s.GetTangentAtDistance(d + h)) * kDeg2Rad;
            // Straight runs turn by nothing or by rounding noise. They are left out to avoid
            // dividing by zero or taking a radius from noise.
            if (turn > 1e-6f) tightest = std::min(tightest, h / turn);
        }
        EXPECT_NEAR(tightest, 8.f, 0.1f) << (shape == CornerShape::Smooth ? "smooth" : "circular");
        if (shape == CornerShape::Smooth) {
            // Where the curve leaves the straight the bend starts from nothing, unlike an arc.
            const auto& pieces = s.pieces();
            // The pieces are the first run, the corner and the second run, so pieces[1].start is
            // the distance where the bend begins. The assertion guards the indexing that follows.
            ASSERT_EQ(pieces.size(), 3u);
            float join = pieces[1].start;
            atStart = Angle(s.GetTangentAtDistance(join), s.GetTangentAtDistance(join + h)) * kDeg2Rad;
            // An arc of radius 8 would turn by h / 8 = 0.0025 rad in this first step. The smooth
            // shape must stay under a tenth of that.
            EXPECT_LT(atStart, h / 8.f * 0.1f);
        }
    }
}

TEST_F(RouteSplineTest, RouteFollowsItsObjectInLocalSpaceAndNotInWorldSpace) {
    RouteSpline& s = MakeRoute({{0, 0, 0}, {0, 0, 20}}, 4.f);
    s.transform().SetLocalPosition({100, 0, 5});
    s.transform().SetLocalRotation(Euler(0, 90, 0));  // local +Z now runs along world +X
    // Ten units along local +Z become ten along world +X, added to the object's position: (100 +
    // 10, 0, 5).
    EXPECT_NEAR(Distance(s.GetPositionAtDistance(10.f), Vec3(110, 0, 5)), 0.f, 1e-3f);
    EXPECT_NEAR(Distance(s.GetTangentAtDistance(10.f), Vec3(1, 0, 0)), 0.f, 1e-4f);
    EXPECT_NEAR(s.length(), 20.f, 1e-4f);

    // Only the space changes here. The object keeps its offset and rotation, so the plain (0, 0,
    // 10) below shows that world space ignores both.
    s.space = RouteSpace::World;
    EXPECT_NEAR(Distance(s.GetPositionAtDistance(10.f), Vec3(0, 0, 10)), 0.f, 1e-3f);
}

TEST_F(RouteSplineTest, EditingControlPointsRebuildsTheGeometry) {
    RouteSpline& s = MakeRoute({{0, 0, 0}, {0, 0, 20}}, 4.f);
    auto before = s.version();
    EXPECT_NEAR(s.length(), 20.f, 1e-4f);
    // The vector is edited in place with no setter or notification, so the next length() call has
    // to notice the change by itself.
    s.controlPoints.push_back({0, 0, 50});
    EXPECT_NEAR(s.length(), 50.f, 1e-4f);
    EXPECT_NE(s.version(), before);
}

TEST_F(RouteSplineTest, ClosestDistanceFindsTheNearestPointOnRunsAndArcs) {
    RouteSpline& s = MakeRoute({{0, 0, 0}, {0, 0, 50}, {30, 0, 50}}, 4.f);
    struct Case {
        Vec3 point;
        float expected;
    };
    // The arc starts at distance 46 and is 2π long. The third point lies 6 from the centre at 45
    // degrees, so the nearest arc point is halfway round, at 46 + π = 49.14. The last one is past
    // the end and gets the full length, 78.28, not a projection beyond it.
    const Case cases[] = {
        {{-3, 0, 20}, 20.f},                                                               // beside the first run
        {{1, 2, 20}, 20.f},                                                                // above it
        {{4.f - 6.f * std::cos(kPi / 4), 0, 46.f + 6.f * std::sin(kPi / 4)}, 46.f + kPi},  // outside the arc's middle
        {{20, 0, 53}, 46.f + 2.f * kPi + 16.f},                                            // beside the second run
        {{0, 0, -10}, 0.f},                                                                // before the start
        {{45, 0, 50}, 46.f + 2.f * kPi + 26.f},                                            // past the end
    };
    for (const auto& c : cases) {
        Vec3 nearest;
        // No real gap is negative, so an output that was never written fails the comparison below.
        float gap = -1.f;
        float d = s.GetClosestDistance(c.point, &nearest, &gap);
        EXPECT_NEAR(d, c.expected, 2e-3f) << c.point.x << "," << c.point.z;
        EXPECT_NEAR(gap, Distance(nearest, c.point), 1e-4f);
    }
    RouteSpline& smooth = MakeRoute({{0, 0, 0}, {0, 0, 50}, {30, 0, 50}}, 4.f, CornerShape::Smooth);
    // A round trip from distance to position and back, with samples before, around and after the
    // bend, since the smooth shape has no simple formula to compare with.
    for (float d : {10.f, 47.f, 49.5f, 52.f, 70.f}) {
        EXPECT_NEAR(smooth.GetClosestDistance(smooth.GetPositionAtDistance(d)), d, 2e-3f) << d;
    }
}

TEST_F(RouteSplineTest, TangentsFromPositionsTurnAcrossASharpCorner) {
    RouteSpline& s = MakeRoute({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, 0.f);
    Vec3 before = s.GetTangentAtDistance(9.999f);
    EXPECT_NEAR(Distance(before, Vec3(0, 0, 1)), 0.f, 1e-4f);
    // From here the tangent comes from positions on either side of the distance. At the corner one
    // side contributes +Z and the other +X in equal parts, which gives the diagonal expected
    // below.
    s.tangentsFromPositions = true;
    Vec3 atCorner = s.GetTangentAtDistance(10.f);
    EXPECT_NEAR(Distance(atCorner, Normalized(Vec3(1, 0, 1))), 0.f, 1e-3f);
    EXPECT_NEAR(Distance(s.GetTangentAtDistance(5.f), Vec3(0, 0, 1)), 0.f, 1e-4f) << "runs keep their direction";
    EXPECT_NEAR(Distance(s.GetTangentAtDistance(0.f), Vec3(0, 0, 1)), 0.f, 1e-4f) << "the start end is one-sided";
}

TEST_F(RouteSplineTest, ClosedRouteWrapsDistances) {
    RouteSpline& s = MakeRoute({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}}, 2.f, CornerShape::Circular, true);
    // The length is 76.566, so len + 3 must land on 3, and −3 on about 73.57. An open route would
    // clamp both to its ends.
    float len = s.length();
    EXPECT_NEAR(Distance(s.GetPositionAtDistance(len + 3.f), s.GetPositionAtDistance(3.f)), 0.f, 1e-3f);
    EXPECT_NEAR(Distance(s.GetPositionAtDistance(-3.f), s.GetPositionAtDistance(len - 3.f)), 0.f, 1e-3f);
    EXPECT_NEAR(Distance(s.GetPositionAtDistance(0.f), s.GetPositionAtDistance(len)), 0.f, 1e-3f) << "a loop";
}

TEST_F(RouteSplineTest, DegenerateInputGivesSaneAnswers) {
    RouteSpline& empty = MakeRoute({}, 4.f);
    EXPECT_EQ(empty.length(), 0.f);
    EXPECT_TRUE(empty.SamplePoints(0.5f).empty());
    // Even with no points the tangent has unit length, so code that turns an object along it never
    // gets a zero vector.
    EXPECT_NEAR(glm::length(empty.GetTangentAtDistance(3.f)), 1.f, 1e-5f);

    RouteSpline& single = MakeRoute({{3, 0, 3}}, 4.f);
    EXPECT_EQ(single.length(), 0.f);
    EXPECT_EQ(single.GetPositionAtDistance(10.f), Vec3(3, 0, 3));

    // Two equal neighbouring points have no direction between them, so the pair must add neither
    // length nor a corner.
    RouteSpline& repeated = MakeRoute({{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {0, 0, 10}}, 4.f);
    EXPECT_NEAR(repeated.length(), 10.f, 1e-4f);

    // Straight back the way it came: no fillet fits, the path simply turns round.
    RouteSpline& reversal = MakeRoute({{0, 0, 0}, {0, 0, 10}, {0, 0, 4}}, 4.f);
    // Ten units out and six back. The turn is 180 degrees, where the usual cut of r × tan(a / 2)
    // has no finite value.
    EXPECT_NEAR(reversal.length(), 16.f, 1e-3f);
    // Half units are exact in floating point, so one sample falls precisely on the turning point
    // at 10.
    for (float d = 0; d <= 16.f; d += 0.5f) {
        EXPECT_TRUE(std::isfinite(reversal.GetPositionAtDistance(d).z));
        EXPECT_NEAR(glm::length(reversal.GetTangentAtDistance(d)), 1.f, 1e-4f);
    }
}

TEST_F(RouteSplineTest, PolylineSamplesEveryHalfUnitAndFollowsTheRoute) {
    RouteSpline& s = MakeRoute({{0, 0, 0}, {0, 0, 50}, {30, 0, 50}}, 4.f);
    auto& splitter = s.gameObject().AddComponent<PolylineSplitter>();
    const auto& pts = splitter.points();
    ASSERT_GE(pts.size(), 2u);
    EXPECT_NEAR(Distance(pts.front(), Vec3(0, 0, 0)), 0.f, 1e-4f);
    EXPECT_NEAR(Distance(pts.back(), Vec3(30, 0, 50)), 0.f, 1e-3f);
    // The samples split the length into equal steps, so the spacing is a little under half a unit:
    // 78.283 in 157 steps is 0.4986.
    float step = s.length() / static_cast<float>(pts.size() - 1);
    EXPECT_LE(step, 0.5f);
    EXPECT_GT(step, 0.45f);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        float d = step * static_cast<float>(i);
        EXPECT_NEAR(Distance(pts[i], s.GetPositionAtDistance(d)), 0.f, 1e-3f) << i;
    }
    // Every route distance has a sample within 1 unit (the guide line's checkpoint labelling relies on it).
    for (float d = 0.f; d <= s.length(); d += 0.37f) {
        Vec3 p = s.GetPositionAtDistance(d);
        float best = 1e9f;
        for (const Vec3& q : pts) best = std::min(best, Distance(p, q));
        // The farthest a route point can be from a sample is half a spacing, about 0.249.
        EXPECT_LT(best, 0.26f) << d;
    }

    s.transform().SetLocalPosition({0, 0, 100});
    EXPECT_NEAR(Distance(splitter.points().front(), Vec3(0, 0, 100)), 0.f, 1e-4f) << "moved with the route object";
    s.controlPoints.back() = {60, 0, 50};
    // The object's shift of 100 along Z still applies, so the local z of 50 reads back as 150.
    EXPECT_NEAR(Distance(splitter.points().back(), Vec3(60, 0, 150)), 0.f, 1e-3f) << "rebuilt after an edit";
}
