// The blower power-up: armed, the blast when a hazard comes close, its push and slow motion, the colliders back.
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RagdollRig.h"
#include "platform/physics/Rigidbody.h"
#include "platform/route/RouteMover.h"
#include "traffic/HazardWorld.h"

namespace Tavrix::Testing {
namespace {

class Blower : public HazardWorld {
protected:
    void Build() {
        P::Engine::Current().resources().CreateTemplate("BlowerParticle").root().name = "BlowerParticle";
        HazardWorld::Build();
        controller().carIsRestarting = true;  // no client boards and stops the car
        Tuning();
        // The hazards stand where they are put: nothing but the blast moves them.
        controller().obstacleCarSpeed = 0.f;
        controller().obstaclePedestrianSpeed = 0.f;
        controller().blowerParticles = P::Resources::LoadTemplate("BlowerParticle");
        controller().blowerSlowMo = false;
        car().obstacleLayerMask = 1u << kTrafficLayer | 1u << kPedestrianLayer;
        // The proximity box in front of the car, as the car template has it.
        P::SceneObject& proximity = scene.carObject->AddChild("Proximity");
        auto& box = proximity.AddComponent<P::BoxCollider>();
        box.isTrigger = true;
        box.center = P::Vec3(0.f, 1.f, 4.f);
        box.size = P::Vec3(4.f, 2.f, 5.f);
        mover().distance = 60.f;
        Step(2);
    }

    // A crossing car standing across the road with its model's middle at `position`, its collider on.
    struct Hazard {
        AICarController* controller;
        P::Ref<P::SceneObject> model;
        P::Rigidbody* body;
        P::Collider* collider;
    };
    Hazard MakeHazard(P::Vec3 position) {
        P::SceneObject& group = Group(0.f);
        group.transform().SetPosition(position);
        AICarController& hazard = CrossingCar(group);
        Step(3);                      // shown, then started
        hazard.trs->distance = 30.f;  // halfway along its route: at the group
        Step(1);
        return {&hazard, hazard.currentCarGO, hazard.rb.Get(), hazard.col.Get()};
    }
    // A pedestrian standing in the middle of its crossing, its body collider on.
    struct Pedestrian {
        PedestrianController* controller;
        P::RagdollRig* rig;
        P::Collider* collider;
    };
    Pedestrian MakePedestrian(P::Vec3 position) {
        P::SceneObject& group = Group(0.f);
        group.transform().SetPosition(position);
        PedestrianController& walker = Walker(group);
        Step(3);
        walker.trs->distance = 7.f;
        Step(1);
        return {&walker, walker.ragdollRig.Get(), walker.col.Get()};
    }
    P::Vec3 Ahead(float units) const {
        return scene.carObject->transform().position() + scene.carObject->transform().forward() * units;
    }
    int Blasts() const {
        int count = 0;
        for (const auto& child : scene.carObject->children()) count += child->name == "BlowerParticle";
        return count;
    }
    P::Collider& CarBody() { return *scene.carObject->GetComponent<P::BoxCollider>(); }
};

TEST_F(Blower, AnArmedBlowerWithNothingNearStaysArmedAndTheCarCollidesWithNothing) {
    Build();
    MakeHazard(Ahead(60.f));  // far beyond the proximity box
    car().ActivateBlower();
    EXPECT_FALSE(CarBody().enabled());
    RunSeconds(5.f);
    EXPECT_TRUE(car().isInBlowerMode);
    EXPECT_TRUE(car().checkBlower);
    EXPECT_FALSE(CarBody().enabled());
    EXPECT_EQ(Blasts(), 0);
}

TEST_F(Blower, OneBlastThrowsEveryNearHazardAndTheCarCollidesAgainAfterIt) {
    Build();
    Hazard close = MakeHazard(Ahead(4.f));
    Hazard aside = MakeHazard(Ahead(2.f) + scene.carObject->transform().right() * 15.f);
    Hazard far = MakeHazard(Ahead(80.f));
    car().ActivateBlower();
    // A long frame runs several physics steps, each starting a blow attempt; they all wake in the next frame and
    // find the hazard together: one blast only.
    Step(1, 0.1f);
    Step(2);
    EXPECT_EQ(Blasts(), 1);
    EXPECT_FALSE(car().checkBlower);
    for (const Hazard* h : {&close, &aside}) {
        EXPECT_FALSE(h->body->isKinematic);
        EXPECT_FALSE(h->collider->enabled());
        EXPECT_FALSE(h->controller->OnRoute());
    }
    EXPECT_TRUE(far.body->isKinematic);
    EXPECT_TRUE(far.collider->enabled());

    const P::Vec3 before = close.model->transform().position();
    RunSeconds(1.f);
    EXPECT_GT(glm::dot(close.model->transform().position() - before, scene.carObject->transform().forward()), 1.f)
        << "pushed away from the car";
    EXPECT_FALSE(close.collider->enabled());
    EXPECT_TRUE(car().isInBlowerMode);
    EXPECT_FALSE(CarBody().enabled());

    RunSeconds(1.1f);
    EXPECT_FALSE(car().isInBlowerMode);
    EXPECT_TRUE(CarBody().enabled());
    EXPECT_EQ(Blasts(), 1);
    // The hazard's own switch runs over twice the blower time: back after a third of it, off for good at its end.
    EXPECT_TRUE(close.collider->enabled());
    RunSeconds(2.f);
    EXPECT_FALSE(close.collider->enabled());
}

TEST_F(Blower, APedestrianNearTheBlastGoesLimpAndIsThrown) {
    Build();
    Pedestrian walker = MakePedestrian(Ahead(4.f));
    car().ActivateBlower();
    Step(3);
    ASSERT_EQ(Blasts(), 1);
    EXPECT_TRUE(walker.rig->isDead());
    EXPECT_EQ(walker.controller->trs->GetMovedObject(), nullptr) << "off its route";
    EXPECT_FALSE(walker.collider->enabled());
    const P::Vec3 before = walker.rig->MuscleRigidbody(0)->transform().position();
    RunSeconds(0.5f);
    EXPECT_GT(glm::length(walker.rig->MuscleRigidbody(0)->transform().position() - before), 1.f);
}

TEST_F(Blower, SlowMotionAndTheBlastLastTheirRealLengthAtAnyTimeScale) {
    Build();
    controller().blowerSlowMo = true;
    MakeHazard(Ahead(4.f));
    P::Time::SetTimeScale(0.5f);
    car().ActivateBlower();
    Step(3);
    ASSERT_EQ(Blasts(), 1);
    const double start = P::Time::unscaledTime();
    auto runUntil = [&](double realSeconds) {
        while (P::Time::unscaledTime() - start < realSeconds) Step(1);
    };
    runUntil(0.25);
    EXPECT_FLOAT_EQ(P::Time::timeScale(), 0.35f);
    runUntil(0.75);
    EXPECT_FLOAT_EQ(P::Time::timeScale(), 0.35f);
    EXPECT_TRUE(car().isInBlowerMode);
    runUntil(1.85);
    EXPECT_FLOAT_EQ(P::Time::timeScale(), 1.f);
    EXPECT_TRUE(car().isInBlowerMode);
    runUntil(2.1);
    EXPECT_FALSE(car().isInBlowerMode) << "the blast lasts two real seconds however slow the game ran";
}

TEST_F(Blower, AHazardGoneDuringThePushIsSkipped) {
    Build();
    Hazard close = MakeHazard(Ahead(4.f));
    car().ActivateBlower();
    Step(3);
    ASSERT_EQ(Blasts(), 1);
    P::Destroy(close.controller->gameObject().parentObject());
    RunSeconds(2.5f);
    EXPECT_FALSE(car().isInBlowerMode);
    EXPECT_TRUE(CarBody().enabled());
}

}  // namespace
}  // namespace Tavrix::Testing
