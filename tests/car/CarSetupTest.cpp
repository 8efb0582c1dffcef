// The car's one-time set-up: wiring to the level's route and cameras, audio sources, and the labelling of the
// guide-line points by checkpoint.
#include <gtest/gtest.h>

#include "car/RideTestWorld.h"
#include "platform/audio/AudioSource.h"

namespace Tavrix::Testing {
namespace {

using CarSetUp = RideTestWorld;

// The route carries two movers, and their order decides their jobs: the first moves the car, the
// second the look-ahead object that the chase camera follows and that corners are read from.
// Swapping them would put the car on the look-ahead's mover.
TEST_F(CarSetUp, WiresTheCarToTheLevelsRouteAndCameras) {
    Build();
    P::SceneObject& route = scene.route();
    std::vector<P::RouteMover*> movers = route.GetComponents<P::RouteMover>();
    ASSERT_GE(movers.size(), 2u);
    EXPECT_EQ(car().trs.Get(), movers[0]);
    EXPECT_EQ(car().brakeCheckTrs.Get(), movers[1]);
    EXPECT_EQ(movers[0]->GetMovedObject(), &car().transform());
    EXPECT_FLOAT_EQ(movers[0]->heightOffset, 0.5f);
    EXPECT_FLOAT_EQ(movers[0]->rotationSmoothing, 30.f);

    ASSERT_NE(car().brakeCheckGO.Get(), nullptr);
    EXPECT_EQ(car().brakeCheckGO->name, "brakeTransform");
    // The look-ahead object hangs under the level and not under the car, so its position comes
    // from its own mover and not from the car's.
    EXPECT_EQ(car().brakeCheckGO->parentObject(), scene.level);
    EXPECT_EQ(movers[1]->GetMovedObject(), &car().brakeCheckGO->transform());
    EXPECT_FLOAT_EQ(movers[1]->speed, 0.05f);

    // Placed at the start, raised by its offset, facing along the route (north).
    EXPECT_NEAR(glm::length(car().transform().position() - P::Vec3(0.f, 0.5f, 0.f)), 0.f, 1e-3f);
    EXPECT_NEAR(glm::length(car().transform().forward() - P::Vec3(0.f, 0.f, 1.f)), 0.f, 1e-3f);
    EXPECT_FALSE(car().active);
    EXPECT_FLOAT_EQ(mover().speed, 0.f);

    // The chase camera follows the look-ahead object; the car camera, made from "CarCamera", the car.
    P::VirtualCamera* chase = scene.camera->GetComponent<P::VirtualCamera>();
    EXPECT_EQ(car().virtualCamera.Get(), chase);
    EXPECT_EQ(chase->follow.Get(), &car().brakeCheckGO->transform());
    ASSERT_NE(car().virtualCameraCar.Get(), nullptr);
    EXPECT_EQ(car().virtualCameraCar->follow.Get(), &car().transform());
    EXPECT_EQ(controller().virtualCameraCar.Get(), car().virtualCameraCar.Get());
    EXPECT_EQ(car().virtualCameraCar->gameObject().parentObject(), scene.level);

    // Stats from the upgrade curves, the guide line hidden until the ride starts.
    EXPECT_FLOAT_EQ(car().maxSpeed, 30.f);
    EXPECT_FLOAT_EQ(car().acceleration, 1.5f);
    EXPECT_FLOAT_EQ(car().braking, 4.f);
    ASSERT_NE(car().roadRenderer.Get(), nullptr);
    EXPECT_FALSE(car().roadRenderer->enabled());
    EXPECT_FLOAT_EQ(car().engineSynth->masterVolume, 0.1f);
}

// The sounds belong to the camera and not to the car, so swapping cars must find the existing
// ones. If each car added its own, the count would grow from 6 to 12.
TEST_F(CarSetUp, SoundsLiveOnTheMainCameraAndASecondCarReusesThemAndTheCarCamera) {
    Build();
    std::vector<P::AudioSource*> sources = scene.camera->GetComponents<P::AudioSource>();
    ASSERT_EQ(sources.size(), 6u);
    EXPECT_EQ(car().enterCarAudio.Get(), sources[0]);
    EXPECT_EQ(car().moneyAudio.Get(), sources[1]);
    EXPECT_EQ(car().blowerAudio.Get(), sources[5]);
    for (P::AudioSource* source : sources) EXPECT_FALSE(source->isPlaying());

    P::VirtualCamera* firstCarCamera = car().virtualCameraCar.Get();
    P::SceneObject& second = P::Instantiate(*scene.carTemplate, scene.level);
    // The new car sets itself up during this step; before it, the fields compared below would not
    // be filled in.
    Step(1);
    auto* swapped = second.GetComponent<CarController>();
    ASSERT_TRUE(swapped->initialized);
    EXPECT_EQ(scene.camera->GetComponents<P::AudioSource>().size(), 6u);
    EXPECT_EQ(swapped->moneyAudio.Get(), sources[1]);
    EXPECT_EQ(swapped->virtualCameraCar.Get(), firstCarCamera);
}

// Builds the scene and sets up the car separately, because the flag and the old counters must be
// in place before the set-up reads them. The set-up also clears the flag, so the reset happens
// once per scene change.
TEST_F(CarSetUp, SceneChangeRestartsTheCheckpointsAndTheCarTakesTheNextClient) {
    scene.Build();
    scene.controller->sceneChanged = true;
    scene.controller->currentCheckpoint = 1;
    scene.controller->currentReviveCheckpoint = 3;
    scene.SetUpCar();
    EXPECT_EQ(controller().currentCheckpoint, 0);
    EXPECT_EQ(controller().currentReviveCheckpoint, 0);
    EXPECT_FALSE(controller().sceneChanged);
    EXPECT_EQ(car().nextClientIndex, 0);
}

// The index of the polyline point nearest to a route distance.
int PointAt(const CarController& c, float distance) {
    const auto& points = c.splitterPolyline->points();
    const P::Vec3 target = c.trs->GetSpline()->GetPositionAtDistance(distance);
    // Starts from the first point, so the polyline must not be empty. The strict comparison keeps
    // the earlier of two equally near points.
    int best = 0;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        if (P::Distance(points[i], target) < P::Distance(points[best], target)) best = i;
    }
    return best;
}

// Each point holds two counts, drop-offs passed in one list and pickups passed in the other, and
// the pair tells which stretch it lies on. With pickups at 40 and 160 and the first drop-off at
// 120, a point at 10 has (0, 0), one at 100 has (0, 1) and one at 150 has (1, 1): on the way to
// the second pickup.
TEST_F(CarSetUp, GuideLinePointsCountTheCheckpointEndsAndStartsPassed) {
    Build();
    const auto& ends = car().polylinePointsCheckpointIndex;
    const auto& starts = car().polylinePointsClientIndex;
    const int count = car().splitterPolyline->pointsCount();
    ASSERT_GT(count, 100);
    ASSERT_EQ(static_cast<int>(ends.size()), count);
    ASSERT_EQ(static_cast<int>(starts.size()), count);

    // A point lying on a checkpoint's end already counts that checkpoint.
    EXPECT_EQ(ends[PointAt(car(), 120.f)], 1);
    // Three points back from 119, to stay clear of the boundary whichever point turns out to be
    // nearest.
    EXPECT_EQ(ends[PointAt(car(), 119.f) - 3], 0);
    EXPECT_EQ(ends[PointAt(car(), 200.f)], 1);
    EXPECT_EQ(ends[PointAt(car(), 260.f)], 2);
    EXPECT_EQ(starts[PointAt(car(), 10.f)], 0);
    EXPECT_EQ(starts[PointAt(car(), 40.f)], 1);
    EXPECT_EQ(starts[PointAt(car(), 150.f)], 1);
    EXPECT_EQ(starts[PointAt(car(), 160.f)], 2);
    // The last point keeps 0 in both lists, whatever was passed before it, so code that walks the
    // points cannot expect the counts to rise right to the end. The loop below stops one point
    // short for this reason.
    EXPECT_EQ(ends.back(), 0);
    EXPECT_EQ(starts.back(), 0);
    for (int i = 1; i + 1 < count; ++i) EXPECT_GE(ends[i], ends[i - 1]) << "at point " << i;
}

// Once the single drop-off at 80 is passed, no later one can raise the count, so it has to stay at
// 1 as far as the last point but one.
TEST_F(CarSetUp, WithOneCheckpointEveryLaterPointKeepsOne) {
    RideSceneOptions options;
    options.checkpoints = {{30.f, 80.f}};
    Build(options);
    const auto& ends = car().polylinePointsCheckpointIndex;
    const int atEnd = PointAt(car(), 80.f);
    EXPECT_EQ(ends[atEnd - 4], 0);
    for (int i = atEnd; i + 1 < static_cast<int>(ends.size()); ++i) ASSERT_EQ(ends[i], 1) << "at point " << i;
}

}  // namespace
}  // namespace Tavrix::Testing
