// Crossing traffic and pedestrians: when they start, how they look ahead, when they switch off, what a crash does to
// them, the remote switches of their zones and the decal's flashes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/services/Haptics.h"
#include "scenery/WeatherController.h"
#include "traffic/HazardWorld.h"

namespace Tavrix::Testing {
namespace {

constexpr float kFrame = 1.f / 60.f;

class Hazards : public HazardWorld {
protected:
    void SetUp() override {
        Build();
        controller().carIsRestarting = true;  // no client boards and stops the car
        Tuning();
    }
};

TEST_F(Hazards, ATrafficCarStartsFromItsStartCheckpointOnOrAfterItAndOnlyOnceAfterItsDelay) {
    struct Case {
        int checkpoint, reached;
        bool starts;
    };
    for (const Case& c : {Case{0, 0, false}, Case{0, 1, true}, Case{2, 2, true}}) {
        SCOPED_TRACE(c.reached);
        P::SceneObject& group = Group(40.f, c.checkpoint, 1);
        AICarController& car = CrossingCar(group, 1.f);
        controller().currentReviveCheckpoint = c.checkpoint;
        Step(2);
        controller().currentReviveCheckpoint = c.reached;
        Step(3);
        const auto pending = car.startCoroutine.Id();
        RunSeconds(0.5f);
        EXPECT_FALSE(car.started);
        // Asked every frame of the delay, the start is still the one scheduled first.
        if (c.starts) {
            EXPECT_EQ(car.startCoroutine.Id(), pending);
        }
        RunSeconds(0.7f);
        EXPECT_EQ(car.started, c.starts);
        P::Destroy(&group);
        Step(1);
    }
}

TEST_F(Hazards, APedestrianStartsOnlyAtExactlyItsStartCheckpoint) {
    struct Case {
        int reached;
        bool starts;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.reached);
        P::SceneObject& group = Group(40.f, 0, 1);
        PedestrianController& walker = Walker(group);
        controller().currentReviveCheckpoint = 0;
        Step(2);
        controller().currentReviveCheckpoint = c.reached;
        RunSeconds(0.5f);
        EXPECT_EQ(walker.started, c.starts);
        P::Destroy(&group);
        Step(1);
    }
}

// The crossing at 80 has not been shown yet (its checkpoint is 3): the reach alone decides. With the test tuning a
// timed car needs 30 / 10 + 0.15 s to its lane, a walker five times slower as long for a fifth of the way; in those
// 3.15 s the player's car (top speed 30, acceleration 1.5) on full throttle covers about 88 units from 20 and 76 from
// 2, so at 45 it is within reach either way, though at its present pace of 2 it would not be. A hazard with a way of
// 3 needs 0.45 s, in which the car covers 10. The ride's first passenger boards at 40.
TEST_F(Hazards, AHazardThatWaitsForThePlayerSetsOffOnceTheRidingCarIsWithinItsReachAlongTheRoad) {
    struct Case {
        const char* name;
        StartReach reach;
        float at, speed;
        bool riding, boarding, starts;
    };
    const Case cases[] = {
        {"timed, car coming within reach before the checkpoint", {0.f, 30.f}, 45.f, 20.f, true, false, true},
        {"timed, car pulling away from a stop just before the crossing", {0.f, 30.f}, 45.f, 2.f, true, false, true},
        {"timed, car too far even on full throttle", {0.f, 3.f}, 45.f, 20.f, true, false, false},
        {"timed, car to stop for a passenger first", {0.f, 30.f}, 30.f, 20.f, true, false, false},
        {"timed, car held while a passenger gets in", {0.f, 30.f}, 45.f, 2.f, true, true, false},
        {"timed, car standing inside the reach", {0.f, 30.f}, 70.f, 0.f, true, false, false},
        {"near, car standing inside", {20.f, 0.f}, 65.f, 0.f, true, false, true},
        {"near, car inside but not riding yet", {20.f, 0.f}, 65.f, 0.f, false, false, false},
        {"car past the crossing", {20.f, 30.f}, 85.f, 20.f, true, false, false},
    };
    for (bool pedestrian : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pedestrian ? "pedestrian: " : "car: ") + c.name);
            // The car is there before its hazard exists, as at the level's start or after a revive.
            mover().distance = c.at;
            car().active = c.riding;
            car().autoStop = c.boarding;
            P::SceneObject& group = Group(80.f, 3, 3);
            bool* started = nullptr;
            AICarController* crossingCar = nullptr;
            PedestrianController* walker = nullptr;
            if (pedestrian) {
                walker = &Walker(group);
                walker->triggerStart = true;
                walker->startReach = {c.reach.road, c.reach.toLane / 5.f};
                started = &walker->started;
            } else {
                crossingCar = &CrossingCar(group);
                crossingCar->triggerStart = true;
                crossingCar->startReach = c.reach;
                started = &crossingCar->started;
            }
            for (int i = 0; i < 20; ++i) {
                mover().speed = c.speed;  // held where the case puts it
                mover().distance = c.at;
                Step(1);
            }
            EXPECT_EQ(*started, c.starts);
            P::Renderer* shown = pedestrian ? walker->renderer.Get() : crossingCar->renderer.Get();
            EXPECT_EQ(shown && shown->enabled(), c.starts) << "shown when it sets off, unseen before its checkpoint";
            P::Destroy(&group);
            Step(1);
        }
    }
}

// The player's car stands just past a passenger's stop (40, or 260 before the bend), sooner at the crossing on full
// throttle than either hazard gets to the lane at its own pace and after its delay. Held on, the car meets the hazard,
// also where it slows for the bend on the way. Let go for a moment once the hazard is on its way, the meeting is off:
// the hazard keeps its pace and is across before the car, pressing on again, gets there.
struct PullingAway {
    bool pedestrian, holdsOn;
    float stop, crossing;
};

class HazardsPullingAway : public Hazards, public ::testing::WithParamInterface<PullingAway> {
protected:
    // An obstacle group across the road at route distance `at`, facing along it.
    P::SceneObject& GroupOnRoad(float at) {
        P::SceneObject& group = Group(0.f, 3, 3);
        P::Vec3 position, tangent;
        mover().GetSpline()->GetPositionAndTangent(at, position, tangent);
        group.transform().SetLocalPosition(position);
        group.transform().SetLocalRotation(P::LookRotation(tangent));
        group.GetComponent<ObstacleGroupController>()->positionOnAxis = at;
        return group;
    }
};

TEST_P(HazardsPullingAway, ACarPullingAwayJustBeforeACrossingMeetsItsHazardUnlessThePlayerLetsGo) {
    const PullingAway& c = GetParam();
    mover().distance = c.stop + 1.f;
    Ride(0.f, false);
    P::SceneObject& group = GroupOnRoad(c.crossing);
    bool* started = nullptr;
    std::function<const P::SceneObject*()> hazardModel;
    if (c.pedestrian) {
        PedestrianController& walker = Walker(group);
        walker.triggerStart = true;
        walker.delay = 1.f;
        walker.startReach = {0.f, 7.f};
        started = &walker.started;
        hazardModel = [&walker] { return walker.currentCharacterGO.Get(); };
    } else {
        AICarController& crossingCar = CrossingCar(group, 1.f);
        crossingCar.triggerStart = true;
        crossingCar.startReach = {0.f, 30.f};
        started = &crossingCar.started;
        hazardModel = [&crossingCar] { return crossingCar.currentCarGO.Get(); };
    }
    Step(2);
    RideScene::Hold(true);
    for (int i = 0; i < 30 && !*started; ++i) Step(1);
    ASSERT_TRUE(*started) << "the hazard cuts its wait short for a car that comes this soon";
    if (!c.holdsOn) {
        // Well on its way, the player lets go for half a second.
        while (mover().distance < c.stop + 20.f) Step(1);
        RideScene::Hold(false);
        RunSeconds(0.5f);
        RideScene::Hold(true);
    }
    // Where the hazard is across the road as the car comes onto the crossing; the car's lane is x = 0 there.
    const auto local = [&group](const P::Vec3& world) { return group.transform().InverseTransformPoint(world); };
    for (int i = 0; i < 400 && local(car().transform().position()).z < 0.f; ++i) Step(1);
    const P::SceneObject* hazard = hazardModel();
    ASSERT_TRUE(hazard);
    const float across = local(hazard->transform().position()).x;
    if (c.holdsOn) {
        EXPECT_NEAR(across, 0.f, 1.5f) << "in the lane as the car gets there";
    } else {
        // Clear of the car: a walker by a little more than the car's half width, a car by its half length as well.
        EXPECT_GT(across, c.pedestrian ? 1.5f : 3.f) << "across before the car gets there";
    }
    RideScene::Hold(false);
}

INSTANTIATE_TEST_SUITE_P(CarAndWalker, HazardsPullingAway,
                         ::testing::Values(PullingAway{false, true, 40.f, 80.f}, PullingAway{false, false, 40.f, 80.f},
                                           PullingAway{true, true, 40.f, 80.f}, PullingAway{true, false, 40.f, 80.f},
                                           PullingAway{false, true, 260.f, 340.f},
                                           PullingAway{true, true, 260.f, 340.f}));

// Two cars of one group, the second due two seconds after the first: the first meets the car pulling away from the
// stop at 40, the second still comes on behind it rather than on top of it.
TEST_F(Hazards, AGroupsHazardsKeepTheirSpacingWhenTheFirstMeetsTheCar) {
    mover().distance = 41.f;
    Ride(0.f, false);
    P::SceneObject& group = Group(80.f, 3, 3);
    AICarController& first = CrossingCar(group, 0.5f);
    AICarController& second = CrossingCar(group, 2.5f);
    first.triggerStart = second.triggerStart = true;
    first.startReach = {0.f, 30.f, 0.f};
    second.startReach = {0.f, 30.f, 2.f};
    Step(2);
    RideScene::Hold(true);
    for (int i = 0; i < 300 && car().transform().position().z < 80.f; ++i) Step(1);
    ASSERT_TRUE(first.currentCarGO && second.currentCarGO);
    EXPECT_NEAR(first.currentCarGO->transform().position().x, 0.f, 1.5f) << "the first is in the lane";
    EXPECT_TRUE(second.started) << "the second has set off behind it";
    EXPECT_LT(second.currentCarGO->transform().position().x, -10.f) << "about two seconds behind";
    RideScene::Hold(false);
}

TEST_F(Hazards, ATrafficCarStopsForSomeoneJustAheadAndRegainsSpeedGentlyWhenTheWayClears) {
    P::SceneObject& group = Group(60.f);
    AICarController& car = CrossingCar(group);
    RunSeconds(1.f);
    ASSERT_TRUE(car.started);
    RunSeconds(1.f);
    ASSERT_NEAR(car.trs->speed, 10.f, 0.1f);

    // Someone on the probe's spot, 1.5 beyond the car's front.
    const float ahead = car.checkCarDistance + car.trs->distance + 1.5f + 2.f;
    P::SceneObject& person = Create("Person");
    person.layer = kPedestrianLayer;
    person.transform().SetLocalPosition(car.trs->GetSpline()->GetPositionAtDistance(ahead));
    person.AddComponent<P::SphereCollider>().radius = 0.5f;
    person.AddComponent<P::Rigidbody>().isKinematic = true;
    Step(12);
    EXPECT_LT(car.trs->speed, 0.1f);
    EXPECT_TRUE(car.hasObstacle);

    P::Destroy(&person);
    // A car looks ahead every other physics step: three frames hold two steps, whichever half the car is in.
    Step(3);
    EXPECT_FALSE(car.hasObstacle);
    EXPECT_LT(car.trs->speed, 5.f);
    RunSeconds(1.f);
    EXPECT_NEAR(car.trs->speed, 10.f, 0.1f);
}

TEST_F(Hazards, HazardsSwitchOffOnceThePlayerIsPastThem) {
    struct Case {
        const char* name;
        bool pedestrian;
        bool persistentOrImmediate;
        int reached;
        bool stillActive;
    };
    const Case cases[] = {
        {"car, one past", false, false, 1, true},          {"car, two past", false, false, 2, false},
        {"persistent car", false, true, 5, true},          {"pedestrian, two past", true, false, 2, true},
        {"pedestrian, three past", true, false, 3, false}, {"pedestrian switched off at once", true, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::SceneObject& group = Group(60.f);
        if (c.pedestrian) {
            Walker(group).destroyImmediately = c.persistentOrImmediate;
        } else {
            CrossingCar(group).isPersistent = c.persistentOrImmediate;
        }
        controller().currentReviveCheckpoint = 0;
        Step(2);
        controller().currentReviveCheckpoint = c.reached;
        Step(2);
        EXPECT_EQ(group.activeSelf(), c.stillActive);
        P::Destroy(&group);
        controller().currentReviveCheckpoint = 0;
        Step(1);
    }
}

TEST_F(Hazards, AKnockedCarBecomesAFreeBodyThatItsRouteNeverTakesBack) {
    P::SceneObject& group = Group(60.f);
    AICarController& car = CrossingCar(group);
    RunSeconds(2.f);
    ASSERT_TRUE(car.started);
    P::SceneObject* model = car.currentCarGO.Get();
    ASSERT_TRUE(model);

    // Knocked by another hazard while still kinematic: the push must land.
    car.OnPlayerCollision();
    EXPECT_FALSE(car.rb->isKinematic);
    EXPECT_FALSE(car.OnRoute());
    car.OnPlayerCollision();  // a second contact changes nothing

    // The cursor keeps cycling; the wreck stays where physics takes it.
    car.trs->speed = 40.f;
    RunSeconds(3.f);
    EXPECT_EQ(car.currentCarGO.Get(), model);
    // The crash sequence sent one more car into the scene behind the wreck.
    int models = 0;
    for (const auto& child : car.gameObject().children()) models += child->GetComponent<P::Rigidbody>() ? 1 : 0;
    EXPECT_EQ(models, 2);
}

TEST_F(Hazards, ACarThatAnotherHazardRunsIntoCrashesAsIfThePlayerHadHitIt) {
    P::SceneObject& group = Group(60.f);
    AICarController& car = CrossingCar(group);
    RunSeconds(2.f);
    ASSERT_TRUE(car.OnRoute());
    // A wreck flying at it: a free body tagged like every hazard.
    P::SceneObject& wreck = Create("Wreck");
    wreck.tag = "Enemy";
    wreck.transform().SetPosition(car.currentCarGO->transform().position() + P::Vec3(0.f, 0.7f, 6.f));
    wreck.AddComponent<P::BoxCollider>().size = P::Vec3(2.f);
    auto& body = wreck.AddComponent<P::Rigidbody>();
    body.useGravity = false;
    body.SetVelocity({0.f, 0.f, -20.f});
    car.trs->speed = 0.f;
    car.speed = 0.f;
    RunSeconds(1.f);
    EXPECT_FALSE(car.OnRoute());
    EXPECT_FALSE(car.rb->isKinematic);
}

TEST_F(Hazards, AHazardWithNothingToDrawLogsAnErrorAndSpawnsNothing) {
    P::ScopedLogCapture capture;
    P::SceneObject& group = Group(60.f);
    AICarController& car = CrossingCar(group);
    car.cars.clear();
    PedestrianController& walker = Walker(group);
    walker.characters.clear();
    RunSeconds(1.f);
    EXPECT_FALSE(car.currentCarGO);
    EXPECT_FALSE(walker.currentCharacterGO);
    EXPECT_GE(capture.ErrorCount(), 2);
}

TEST_F(Hazards, APedestrianJumpsOnlyWhenThePlayerPassesFasterThanAThirdOfItsTopSpeed) {
    controller().pedestrianJumpChance = 100.f;
    P::SceneObject& group = Group(20.f);
    PedestrianController& walker = Walker(group, -0.5f, 0.5f);
    Step(3);
    ASSERT_TRUE(walker.willJump);
    // The player's car beside the crossing line, on the road.
    mover().distance = 17.f;
    mover().speed = car().maxSpeed / 3.f;
    Step(2);
    walker.CheckForJump();
    EXPECT_FALSE(walker.hasJumped);
    EXPECT_FLOAT_EQ(walker.speed, walker.defaultSpeed);

    mover().speed = car().maxSpeed / 3.f + 0.01f;
    walker.CheckForJump();
    EXPECT_TRUE(walker.hasJumped);
    EXPECT_FLOAT_EQ(walker.speed, walker.defaultSpeed * PedestrianController::kJumpSpeedFactor);
    // The next check while still in the zone settles it back to its pace; it never jumps twice.
    walker.CheckForJump();
    EXPECT_FLOAT_EQ(walker.speed, walker.defaultSpeed);
}

TEST_F(Hazards, TheRemoteSwitchesTakePedestriansAwayAndCutCarGroupsToOneCar) {
    controller().enablePedestrians = false;
    controller().enableMoreThanOneCar = false;
    P::SceneObject& cars = Group(40.f);
    AICarController* list[] = {&CrossingCar(cars), &CrossingCar(cars), &CrossingCar(cars)};
    cars.AddChild("Zone").AddComponent<EnemyNotification>().decalType = DecalType::Cars;
    P::SceneObject& walkers = Group(80.f);
    PedestrianController& walker = Walker(walkers);
    P::SceneObject& decal = walkers.AddChild("Decal");
    decal.AddComponent<P::SpriteRenderer>();
    auto& zone = walkers.AddChild("Zone").AddComponent<EnemyNotification>();
    zone.decalType = DecalType::Pedestrians;
    Step(2);
    EXPECT_TRUE(list[0]->gameObject().activeSelf());
    EXPECT_FALSE(list[1]->gameObject().activeSelf());
    EXPECT_FALSE(list[2]->gameObject().activeSelf());
    EXPECT_FALSE(walker.gameObject().activeSelf());
    EXPECT_FALSE(decal.activeSelf());
    RunSeconds(1.f);
    EXPECT_TRUE(zone.IsSilent());
}

TEST_F(Hazards, ADecalBlinksTwiceForCarsAndFiveTimesForPedestrians) {
    struct Case {
        DecalType type;
        float seconds;
    };
    for (const Case& c : {Case{DecalType::Cars, 0.58f}, Case{DecalType::Pedestrians, 1.8f}}) {
        P::SceneObject& group = Group(30.f);
        P::SceneObject& decalObject = group.AddChild("Decal");
        auto& sprite = decalObject.AddComponent<P::SpriteRenderer>();
        sprite.size = {6.f, 4.f};
        sprite.sprite = "Decal";
        auto& decal = decalObject.AddComponent<DecalsController>();
        group.AddChild("Zone").AddComponent<EnemyNotification>().decalType = c.type;
        Step(2);
        // Where the camera looks: a decal off screen does not flash.
        const P::Transform& eye = scene.camera->transform();
        decalObject.transform().SetPosition(eye.position() + eye.forward() * 15.f);
        ASSERT_TRUE(sprite.enabled());
        ASSERT_TRUE(sprite.IsVisible());
        decal.Highlight();
        float elapsed = 0.f;
        while (decal.highlightCoroutine && elapsed < 5.f) {
            Step(1);
            elapsed += kFrame;
        }
        EXPECT_NEAR(elapsed, c.seconds, 2.5f * kFrame);
        P::Destroy(&group);
        Step(1);
    }
}

TEST_F(Hazards, AZoneTapsOnceForEachPedestrianThatStepsOntoTheCrossing) {
    P::SceneObject& group = Group(40.f);
    PedestrianController& walker = Walker(group);
    P::SceneObject& decalObject = group.AddChild("Decal");
    auto& sprite = decalObject.AddComponent<P::SpriteRenderer>();
    sprite.size = {6.f, 4.f};
    sprite.sprite = "Decal";
    P::SceneObject& zoneObject = group.AddChild("Zone");
    auto& zone = zoneObject.AddComponent<EnemyNotification>();
    zone.decalType = DecalType::Pedestrians;
    auto& volume = zoneObject.AddComponent<P::BoxCollider>();
    volume.isTrigger = true;
    volume.size = {9.f, 3.f, 6.f};
    car().active = true;
    P::Haptics::Instance().Clear();
    RunSeconds(1.f);
    // Keep the decal in view while the walker crosses; it walks in, falls limp there, its parts enter too.
    for (int frame = 0; frame < 400; ++frame) {
        const P::Transform& eye = scene.camera->transform();
        decalObject.transform().SetPosition(eye.position() + eye.forward() * 15.f);
        if (frame == 0) walker.StartMoving();
        if (frame == 200) walker.OnPlayerCollision();
        Step(1);
    }
    EXPECT_TRUE(walker.highlighted);
    EXPECT_EQ(P::Haptics::Instance().Count(P::HapticKind::Light), 1);
}

TEST_F(Hazards, RainFollowsWhicheverCarRidesNow) {
    P::SceneObject& rainObject = Create("Rain", scene.level);
    rainObject.AddComponent<Rain>();
    Step(2);
    EXPECT_NEAR(P::Distance(rainObject.transform().position(), car().transform().position() + P::Vec3(0.f, 15.f, 0.f)),
                0.f, 1e-3f);
    // Another car takes over (a car tried, a revive): the rain goes with it.
    P::SceneObject& other = Create("OtherCar", scene.level);
    other.transform().SetLocalPosition({40.f, 0.f, 90.f});
    controller().currentCar = &other;
    Step(1);
    EXPECT_NEAR(P::Distance(rainObject.transform().position(), P::Vec3(40.f, 15.f, 90.f)), 0.f, 1e-3f);
}

// The next level may be built before the last one is taken down: the clear sky comes back only when the last
// overcast one goes, and the graphics switch's particle density, changed meanwhile, is left as it is.
TEST_F(Hazards, OvercastSkiesOverlapAndGiveBackOnlyTheSky) {
    P::RenderSettings& look = P::RenderSettings::Current();
    const P::Color clear = look.skyColor;
    const bool clearFog = look.fog;
    P::SceneObject& first = Create("RainA", scene.level);
    first.AddComponent<OvercastSky>();
    EXPECT_TRUE(look.fog);
    EXPECT_NE(look.skyColor, clear);
    const P::Color overcast = look.skyColor;

    P::SceneObject& second = Create("RainB", scene.level);
    second.AddComponent<OvercastSky>();
    look.particleDensity = 0.5f;
    first.SetActive(false);
    EXPECT_EQ(look.skyColor, overcast) << "the second level's rain still falls";
    second.SetActive(false);
    EXPECT_EQ(look.skyColor, clear);
    EXPECT_EQ(look.fog, clearFog);
    EXPECT_EQ(look.particleDensity, 0.5f);
}

}  // namespace
}  // namespace Tavrix::Testing
