// The route guide line: which polyline points it takes, its fade-in, and how the car eats it up.
#include <gtest/gtest.h>

#include "car/RideTestWorld.h"
#include "platform/render/LineRenderer.h"
#include "platform/route/PolylineSplitter.h"
#include "platform/route/RouteSpline.h"

namespace Tavrix::Testing {
namespace {

class GuideLine : public RideTestWorld {
protected:
    void Build() {
        RideTestWorld::Build();
        controller().carIsRestarting = true;  // no client boards on its own in these tests
    }

    P::LineRenderer& line() { return *car().roadRenderer; }
    const std::vector<P::Vec3>& points() { return car().splitterPolyline->points(); }

    // Points after `from` in checkpoint segment `checkpoint`, before (false) or after (true) its pickup.
    int SegmentPoints(int from, int checkpoint, bool afterPickup) {
        int n = 0;
        for (int i = from + 1; i < static_cast<int>(points().size()); ++i) {
            const int ends = car().polylinePointsCheckpointIndex[static_cast<std::size_t>(i)];
            const int starts = car().polylinePointsClientIndex[static_cast<std::size_t>(i)];
            if (ends == checkpoint && starts == checkpoint + (afterPickup ? 1 : 0)) ++n;
        }
        return n;
    }

    float RouteDistanceOf(const P::Vec3& linePoint) {
        return car().trs->GetSpline()->GetClosestDistance(linePoint - P::Vec3(0.f, 0.3f, 0.f));
    }

    P::Color LineColor() { return line().propertyBlock().GetColor("_drivingLineColor"); }
};

TEST_F(GuideLine, EmptyLinesStopOnePointShortAndRidesSixPointsShortOfTheDropOff) {
    Build();
    // To the first pickup (distance 40).
    const int toPickup = SegmentPoints(0, 0, false);
    car().SetGpsLine(false);
    ASSERT_EQ(line().positionCount(), toPickup - 1);
    EXPECT_EQ(car().currentGPSLineIndex, toPickup);
    EXPECT_NEAR(glm::length(line().GetPosition(0) - (points()[0] + P::Vec3(0.f, 0.3f, 0.f))), 0.f, 1e-5f);
    EXPECT_NEAR(RouteDistanceOf(line().GetPosition(line().positionCount() - 1)), 39.f, 1.f);

    // The ride of checkpoint 0, from the pickup toward the drop-off at 120.
    const int ride = SegmentPoints(toPickup, 0, true);
    car().SetGpsLine(true);
    ASSERT_EQ(line().positionCount(), ride - 6);
    EXPECT_EQ(car().currentGPSLineIndex, toPickup + ride);
    EXPECT_NEAR(RouteDistanceOf(line().GetPosition(0)), 40.f, 1.5f);
    EXPECT_NEAR(RouteDistanceOf(line().GetPosition(line().positionCount() - 1)), 119.f - 3.f, 1.5f);

    // After the drop-off: toward the second pickup.
    controller().currentCheckpoint = 1;
    const int toSecond = SegmentPoints(car().currentGPSLineIndex, 1, false);
    car().SetGpsLine(false);
    EXPECT_EQ(line().positionCount(), toSecond - 1);

    // After the last drop-off nothing new is drawn: the previous line stays.
    controller().currentCheckpoint = 2;
    const std::vector<P::Vec3> before = line().GetPositions();
    const int index = car().currentGPSLineIndex;
    car().SetGpsLine(false);
    EXPECT_EQ(line().GetPositions(), before);
    EXPECT_EQ(car().currentGPSLineIndex, index);
}

TEST_F(GuideLine, ASegmentTooShortShowsNoLine) {
    Build();
    car().currentGPSLineIndex = static_cast<int>(points().size()) - 3;  // three points before the route's end
    controller().currentCheckpoint = 1;
    car().SetGpsLine(true);
    EXPECT_EQ(line().positionCount(), 0);
}

TEST_F(GuideLine, EveryRedrawFadesInFromTransparentInTheRideColour) {
    Build();
    car().SetGpsLine(false);
    EXPECT_FLOAT_EQ(LineColor().a, 0.f);
    RunSeconds(1.05f);
    EXPECT_FLOAT_EQ(LineColor().a, 1.f);
    EXPECT_FLOAT_EQ(LineColor().b, controller().lineColorEmpty.b);

    car().SetGpsLine(true);
    EXPECT_FLOAT_EQ(LineColor().a, 0.f);
    RunSeconds(0.5f);
    EXPECT_GT(LineColor().a, 0.5f);  // out-sine: more than half way at half time
    EXPECT_LT(LineColor().a, 1.f);
    RunSeconds(0.55f);
    EXPECT_FLOAT_EQ(LineColor().a, 1.f);
    EXPECT_FLOAT_EQ(LineColor().r, controller().lineColorClient.r);
    EXPECT_FLOAT_EQ(LineColor().g, controller().lineColorClient.g);
}

TEST_F(GuideLine, TheCarEatsTheLineFromItsEndAndLeavesTheRestAhead) {
    Build();
    car().StartRiding();
    const int drawn = line().positionCount();
    ASSERT_GT(drawn, 50);
    const P::Vec3 end = line().GetPosition(drawn - 1);
    RideScene::Hold(true);
    const float endAt = RouteDistanceOf(end);
    int frames = 0;
    for (; frames < 600 && line().positionCount() > 0; ++frames) {
        Step(1);
        const float carAt = car().trs->GetSpline()->GetClosestDistance(car().transform().position());
        if (line().positionCount() == 0) {
            EXPECT_GT(carAt, endAt - 1.f) << "the line vanished short of its end";
            break;
        }
        EXPECT_EQ(line().GetPosition(line().positionCount() - 1), end) << "only the car's end is eaten";
        // Nothing left behind the car: the first point is at the car or ahead of it along the route.
        EXPECT_GT(RouteDistanceOf(line().GetPosition(0)), carAt - 1.f) << "frame " << frames;
        if (frames == 30) {
            EXPECT_LT(line().positionCount(), drawn) << "driving along the line eats it";
        }
    }
    EXPECT_GT(frames, 60) << "the line lasts while the car drives along it";
}

TEST_F(GuideLine, ALineThatStartsAheadOfAWaitingCarStays) {
    // A car that stopped short of the pickup spot waits a little behind the ride's first point. Dropping the first
    // point for as long as the car is more than a unit from it would wipe this whole line while the car stands.
    Build();
    car().StartRiding();
    int start = 0;
    while (start + 1 < static_cast<int>(points().size()) &&
           P::Distance(points()[static_cast<std::size_t>(start)], car().transform().position()) < 2.5f)
        ++start;
    car().currentGPSLineIndex = start;
    car().SetGpsLine(false);
    const int drawn = line().positionCount();
    ASSERT_GT(drawn, 10);
    ASSERT_GT(P::Distance(line().GetPosition(0), car().transform().position()), 1.f)
        << "the case: the car more than a unit short of the line's first point";
    Step(30);  // not held: the car stands still
    EXPECT_EQ(line().positionCount(), drawn) << "the line ahead of a waiting car was eaten";
}

TEST_F(GuideLine, ARevivedCarRestartsTheLineAtTheFirstPointNearIt) {
    Build();
    mover().distance = 100.f;
    Step(2);  // the route mover puts the car there
    car().SetCurrentGpsLineIndexRevive();
    const int index = car().currentGPSLineIndex;
    const P::Vec3 at = car().transform().position();
    ASSERT_GT(index, 0);
    EXPECT_LE(P::Distance(points()[static_cast<std::size_t>(index)], at), 1.f);
    EXPECT_GT(P::Distance(points()[static_cast<std::size_t>(index - 1)], at), 1.f);

    // Far from the route, the line keeps its start.
    car().transform().SetPosition(P::Vec3(500.f, 0.f, -500.f));
    car().SetCurrentGpsLineIndexRevive();
    EXPECT_EQ(car().currentGPSLineIndex, index);
}

}  // namespace
}  // namespace Tavrix::Testing
