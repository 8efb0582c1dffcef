// The blower power-up: armed, the blast when a hazard comes close, its push and slow motion, the colliders back.
#include <gtest/gtest.h>

#include "car/RideTestWorld.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RagdollRig.h"
#include "platform/physics/Rigidbody.h"
#include "platform/route/RouteMover.h"

namespace Tavrix::Testing {
namespace {

constexpr int kTrafficLayer = 9;
constexpr int kPedestrianLayer = 10;

class Blower : public RideTestWorld {
protected:
    void Build() {
        P::Engine::Current().resources().CreateTemplate("BlowerParticle").root().name = "BlowerParticle";
        RideTestWorld::Build();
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

    // A crossing car: a kinematic body on a route, its solid box on a child tagged "Enemy".
    struct Hazard {
        P::SceneObject* root;
        P::Rigidbody* body;
        P::Collider* collider;
        P::RouteMover* mover;
    };
    Hazard MakeHazard(P::Vec3 position) {
        P::SceneObject& root = Create("CrossingCar");
        root.transform().SetPosition(position);
        auto& body = root.AddComponent<P::Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        P::SceneObject& route = root.AddChild("Route");
        auto& mover = route.AddComponent<P::RouteMover>();
        mover.speed = 5.f;
        P::SceneObject& shell = root.AddChild("Body");
        shell.tag = "Enemy";
        shell.layer = kTrafficLayer;
        auto& box = shell.AddComponent<P::BoxCollider>();
        box.size = P::Vec3(2.f, 1.5f, 4.f);
        return {&root, &body, &box, &mover};
    }
    // A pedestrian: a ragdoll on its root, its solid shape tagged "Enemy" on the character below it.
    struct Walker {
        P::RagdollRig* rig;
        P::Collider* collider;
        P::RouteMover* mover;
    };
    Walker MakePedestrian(P::Vec3 position) {
        P::SceneObject& root = Create("Pedestrian");
        root.transform().SetPosition(position);
        auto& mover = root.AddChild("Route").AddComponent<P::RouteMover>();
        P::SceneObject& character = root.AddChild("Character");
        P::SceneObject& pelvis = character.AddChild("Pelvis");
        pelvis.transform().SetLocalPosition(P::Vec3(0.f, 1.f, 0.f));
        auto& rig = root.AddComponent<P::RagdollRig>();
        rig.AddBoxMuscle("pelvis", pelvis.transform(), P::Vec3(0.f), P::Vec3(0.4f), 10.f);
        P::SceneObject& shape = character.AddChild("Shape");
        shape.tag = "Enemy";
        shape.layer = kPedestrianLayer;
        auto& box = shape.AddComponent<P::BoxCollider>();
        box.isTrigger = false;
        box.size = P::Vec3(0.6f, 1.8f, 0.6f);
        return {&rig, &box, &mover};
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
        EXPECT_FALSE(h->mover->enabled());
    }
    EXPECT_TRUE(far.body->isKinematic);
    EXPECT_TRUE(far.collider->enabled());

    const P::Vec3 before = close.root->transform().position();
    RunSeconds(1.f);
    EXPECT_GT(glm::dot(close.root->transform().position() - before, scene.carObject->transform().forward()), 1.f)
        << "pushed away from the car";
    EXPECT_TRUE(car().isInBlowerMode);
    EXPECT_FALSE(CarBody().enabled());

    RunSeconds(1.1f);
    EXPECT_FALSE(car().isInBlowerMode);
    EXPECT_TRUE(CarBody().enabled());
    EXPECT_EQ(Blasts(), 1);
    RunSeconds(2.f);
    EXPECT_TRUE(close.collider->enabled()) << "the hazard collides again after twice the blower time";
}

TEST_F(Blower, APedestrianNearTheBlastGoesLimpAndIsThrown) {
    Build();
    Walker walker = MakePedestrian(Ahead(4.f));
    car().ActivateBlower();
    Step(3);
    ASSERT_EQ(Blasts(), 1);
    EXPECT_TRUE(walker.rig->isDead());
    EXPECT_FALSE(walker.mover->enabled());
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
    P::Destroy(close.root);
    RunSeconds(2.5f);
    EXPECT_FALSE(car().isInBlowerMode);
    EXPECT_TRUE(CarBody().enabled());
}

}  // namespace
}  // namespace Tavrix::Testing
