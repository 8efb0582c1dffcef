// What the player's car does when it touches a hazard, and the first level's tutorial stops.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/services/Haptics.h"
#include "traffic/HazardWorld.h"
#include "traffic/PoliceTutorialController.h"

namespace Tavrix::Testing {
namespace {

class Crashes : public HazardWorld {
protected:
    void SetUp() override {
        Build(options);
        controller().carIsRestarting = true;  // no client boards and stops the car
        Tuning();
        P::Haptics::Instance().Clear();
    }

    // A free body tagged `tag`, standing on the road `ahead` units in front of the car.
    P::SceneObject& Obstacle(const std::string& tag, float ahead) {
        P::SceneObject& o = Create("Obstacle");
        o.tag = tag;
        o.transform().SetLocalPosition({0.f, 0.5f, mover().distance + ahead});
        o.AddComponent<P::BoxCollider>().size = P::Vec3(2.f);
        auto& rb = o.AddComponent<P::Rigidbody>();
        rb.useGravity = false;
        return o;
    }

    int Failures() const {
        int n = 0;
        for (const auto& h : P::Haptics::Instance().PlayedHaptics()) n += h.kind == P::HapticKind::Failure ? 1 : 0;
        return n;
    }

    RideSceneOptions options;
};

// One contact per test: a crash is final for the car.
class Contact : public Crashes {
protected:
    void Touch(const std::string& tag, bool riding, bool blower) {
        car().isInBlowerMode = blower;
        Obstacle(tag, 6.f);
        if (riding) {
            Ride(20.f, true);
        } else {
            mover().speed = 20.f;  // rolled into it, not riding
        }
        RunSeconds(1.f);
    }
    void ExpectCrashed(bool crashed) {
        EXPECT_EQ(controller().gameOver, crashed);
        EXPECT_EQ(car().crashed, crashed);
        if (!crashed) return;
        EXPECT_FALSE(car().active);
        EXPECT_FALSE(car().rb->isKinematic);
        EXPECT_FALSE(mover().GetMovedObject()) << "the route no longer carries a wrecked car";
    }
};

TEST_F(Contact, AHazardTouchedWhileRidingEndsTheRide) {
    Touch("Enemy", true, false);
    ExpectCrashed(true);
}

TEST_F(Contact, AnythingElseTouchedIsNoCrash) {
    Touch("Untagged", true, false);
    ExpectCrashed(false);
}

TEST_F(Contact, TheBlowerIgnoresHazards) {
    Touch("Enemy", true, true);
    ExpectCrashed(false);
}

TEST_F(Contact, AHazardTouchedWhenNotRidingEndsNothing) {
    Touch("Enemy", false, false);
    ExpectCrashed(false);
}

TEST_F(Crashes, TheCrashTurnsTheFrontWheelsWellAwayFromStraight) {
    bool left = false, right = false;
    for (int i = 0; i < 2000; ++i) {
        const int a = CarController::CrashSteeringAngle();
        ASSERT_GE(std::abs(a), 10) << a;
        ASSERT_LE(std::abs(a), 45) << a;
        left = left || a < 0;
        right = right || a > 0;
    }
    EXPECT_TRUE(left && right);
}

TEST_F(Crashes, AWalkerFallsLimpOnlyWhenTouchedAndItsHitPlaysOneHaptic) {
    P::SceneObject& group = Group(30.f);
    PedestrianController& walker = Walker(group, -0.5f, 0.5f);
    Step(3);
    walker.StartMoving();
    Step(1);
    // Waking up makes the body physical, nothing more.
    walker.ActivatePhysics();
    Step(2);
    EXPECT_FALSE(walker.rb->isKinematic);
    EXPECT_FALSE(walker.ragdollRig->isDead());
    EXPECT_TRUE(walker.col->enabled());

    Ride(20.f, true);
    RunSeconds(2.f);
    EXPECT_TRUE(car().crashed);
    EXPECT_TRUE(walker.hasColided);
    EXPECT_TRUE(walker.ragdollRig->isDead());
    EXPECT_FALSE(walker.col->enabled()) << "a limp walker's body collider is off from the hit";
    EXPECT_EQ(Failures(), 1) << "the same walker touched again plays nothing more";
}

// The first level's two stops, laid out as the level builder lays them: a stop zone reaching back from its hard stop
// (first child), the officer (second child) at the police stop.
class TutorialStops : public Crashes {
protected:
    void SetUp() override {
        options.level = 1;
        options.tutorialStops = true;
        Crashes::SetUp();
        controller().tutorialIndex = 0;
        // The stops listen to a riding car only, not to one a revive is placing: no client boards here instead.
        controller().carIsRestarting = false;
        for (const auto& client : scene.levelManager()->clientControllers) client->collider->SetEnabled(false);
    }

    P::SceneObject& Zone(float hardStopAt, bool police) {
        P::SceneObject& zone = Create(police ? "PoliceStopZone" : "PedestrianStopZone", scene.level);
        zone.tag = "tutorialStopZoneTrigger";
        zone.transform().SetLocalPosition({0.f, 0.f, hardStopAt - 8.f});
        Box(zone, {0.f, 1.f, 0.f}, {9.f, 2.f, 16.f});
        P::SceneObject& hard = zone.AddChild("HardStop");
        hard.tag = "tutorialStopTrigger";
        hard.transform().SetLocalPosition({0.f, 0.f, 8.f});
        Box(hard, {0.f, 1.f, 0.f}, {9.f, 2.f, 1.f});
        if (police) {
            P::SceneObject& officer = zone.AddChild("Officer");
            officer.AddComponent<P::Animator>();
            officer.AddComponent<PoliceTutorialController>();
        }
        return zone;
    }

    static void Box(P::SceneObject& o, P::Vec3 center, P::Vec3 size) {
        auto& box = o.AddComponent<P::BoxCollider>();
        box.isTrigger = true;
        box.center = center;
        box.size = size;
    }
};

TEST_F(TutorialStops, ThePoliceStopWaitsForTheOfficerThenThePedestrianStopHoldsTwoSeconds) {
    Zone(60.f, true);
    Zone(140.f, false);
    Ride(15.f, true);
    RunSeconds(8.f);
    EXPECT_TRUE(car().tutorialTriggerCoroutine) << "held at the police stop";
    EXPECT_EQ(controller().tutorialIndex, 0);
    EXPECT_LT(mover().speed, 0.1f);

    car().tutorialGo = true;  // the crossing car has passed the officer
    RunSeconds(1.5f);
    EXPECT_EQ(controller().tutorialIndex, 1);
    EXPECT_FALSE(car().autoStop);

    RunSeconds(12.f);
    EXPECT_EQ(controller().tutorialIndex, 2);
    EXPECT_GT(mover().distance, 140.f);
}

// The stops belong to the level that carries them: a level order may play it at another place, and the first place
// may hold a level without them.
struct TutorialPlace {
    int level;
    bool levelCarriesStops;
    bool held;
};

class TutorialStopsWherePlayed : public TutorialStops, public ::testing::WithParamInterface<TutorialPlace> {
protected:
    void SetUp() override {
        options.level = GetParam().level;
        options.tutorialStops = GetParam().levelCarriesStops;
        Crashes::SetUp();
        controller().tutorialIndex = 0;
        controller().carIsRestarting = false;
        for (const auto& client : scene.levelManager()->clientControllers) client->collider->SetEnabled(false);
    }
};

TEST_P(TutorialStopsWherePlayed, TheStopsRunOnTheLevelThatCarriesThem) {
    Zone(60.f, true);
    Ride(15.f, true);
    RunSeconds(8.f);
    EXPECT_EQ(static_cast<bool>(car().tutorialTriggerCoroutine), GetParam().held);
    if (!GetParam().held) {
        EXPECT_GT(mover().distance, 70.f);
        return;
    }
    car().tutorialGo = true;
    RunSeconds(1.5f);
    EXPECT_EQ(controller().tutorialIndex, 1) << "the police stop ends as on the first level";
}

INSTANTIATE_TEST_SUITE_P(Places, TutorialStopsWherePlayed,
                         ::testing::Values(TutorialPlace{1, true, true}, TutorialPlace{3, true, true},
                                           TutorialPlace{1, false, false}));

TEST_F(TutorialStops, TheBrakeHintAsksOnlyForAStopAheadAndGoesWithItsZone) {
    struct Case {
        float hardStopAt;
        int tutorialIndex;
        bool restarting;
        bool shownInZone;
    };
    // A stop ahead; both stops made (a revived attempt rides the zones again); a revived car pushed through them.
    const Case cases[] = {{60.f, 1, false, true}, {140.f, 2, false, false}, {220.f, 1, true, false}};
    for (const Case& c : cases) {
        // A player who rushes through: no hard stop catches the car.
        Zone(c.hardStopAt, false).children()[0]->GetComponent<P::Collider>()->SetEnabled(false);
    }
    Ride(15.f, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hardStopAt);
        controller().tutorialIndex = c.tutorialIndex;
        controller().carIsRestarting = c.restarting;
        bool shown = false;
        for (int step = 0; step < 900 && mover().distance < c.hardStopAt; ++step) {
            Step(1);
            shown = shown || scene.ui->brakeText->activeSelf();
        }
        EXPECT_EQ(shown, c.shownInZone);
        for (int step = 0; step < 900 && mover().distance < c.hardStopAt + 12.f; ++step) Step(1);
        ASSERT_GE(mover().distance, c.hardStopAt + 12.f) << "the car rides on through the zone";
        EXPECT_FALSE(scene.ui->brakeText->activeSelf()) << "past its zone the hint is gone";
    }
}

TEST_F(TutorialStops, AStopWhoseHazardNeverPassesEndsAtItsLimit) {
    P::ScopedLogCapture capture;
    car().tutorialStopLimit = 3.f;
    Zone(60.f, true);
    Ride(15.f, true);
    RunSeconds(14.f);
    EXPECT_EQ(controller().tutorialIndex, 1);
    EXPECT_GE(capture.ErrorCount(), 1);
}

TEST_F(TutorialStops, NoVolumeReactsFromTheSecondReviveCheckpointOn) {
    controller().currentReviveCheckpoint = 2;
    Zone(60.f, true);
    Ride(15.f, true);
    RunSeconds(8.f);
    EXPECT_FALSE(car().tutorialTriggerCoroutine);
    EXPECT_EQ(controller().tutorialIndex, 0);
    EXPECT_GT(mover().distance, 70.f);
}

TEST_F(TutorialStops, TheOfficerLetsGoTheCarThatRidesWhenTheLastHazardHasPassed) {
    P::SceneObject& zone = Zone(60.f, true);
    auto* officer = zone.children()[1]->GetComponent<PoliceTutorialController>();
    officer->enemyNr = 2;
    auto& volume = zone.children()[1]->AddComponent<P::BoxCollider>();
    volume.isTrigger = true;
    volume.size = P::Vec3(2.f);
    Step(1);
    // A car swapped in since the officer was made: it is the one waiting.
    P::SceneObject& swapped = P::Instantiate(*scene.carTemplate, scene.level);
    controller().currentCar = &swapped;
    Step(3);
    auto passBy = [&] {
        P::SceneObject& hazard = Create("Passing");
        hazard.tag = "Enemy";
        hazard.transform().SetPosition(zone.children()[1]->transform().position());
        hazard.AddComponent<P::BoxCollider>().size = P::Vec3(1.f);
        hazard.AddComponent<P::Rigidbody>().isKinematic = true;
        Step(2);
        P::Destroy(&hazard);
        Step(2);
    };
    passBy();
    EXPECT_FALSE(swapped.GetComponent<CarController>()->tutorialGo) << "one of two hazards has passed";
    passBy();
    EXPECT_TRUE(swapped.GetComponent<CarController>()->tutorialGo);
    EXPECT_FALSE(car().tutorialGo) << "the car that was replaced is not the one waiting";
}

}  // namespace
}  // namespace Tavrix::Testing
