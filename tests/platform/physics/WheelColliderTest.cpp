// A four-wheeled car on Bullet's raycast vehicle: it rests on its springs, drives, brakes to rest and steers.
#include <array>
#include <cmath>

#include "PhysicsFixture.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::PhysicsTest;

namespace {

class WheelColliderTest : public PhysicsTest {
protected:
    // A 1000 kg car: a body box and four wheels of radius 0.35 (0 and 1 in front), its wheels 0.3 above the ground
    // with 0.3 of suspension travel.
    void SetUp() override {
        Ground();
        car = &Create("Car");
        car->transform().SetLocalPosition({0.f, 0.5f, 0.f});
        body = &BodyOn(*car, 1000.f);
        auto& shell = car->AddComponent<BoxCollider>();
        shell.size = {1.6f, 0.5f, 3.6f};
        shell.center = {0.f, 0.55f, 0.f};
        const Vec3 places[] = {{-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            auto& w = Create("Wheel" + std::to_string(i), car);
            w.transform().SetLocalPosition(places[i]);
            wheels[static_cast<std::size_t>(i)] = &w.AddComponent<WheelCollider>();
            wheels[static_cast<std::size_t>(i)]->radius = 0.35f;
        }
        StepPhysics(100);  // settle on the springs
    }
    void All(float motor, float brake) {
        for (WheelCollider* w : wheels) {
            w->motorTorque = motor;
            w->brakeTorque = brake;
        }
    }
    // Along the ground: a car resting on Bullet's springs reads a small upward velocity, the springs' push for the
    // next step.
    float Speed() const {
        Vec3 v = body->velocity();
        return std::hypot(v.x, v.z);
    }

    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};
};

}  // namespace

TEST_F(WheelColliderTest, RestsOnItsSpringsDrivesAndBrakesToRest) {
    for (WheelCollider* w : wheels) {
        EXPECT_TRUE(w->isGrounded());
        Vec3 p;
        Quat r;
        w->GetWorldPose(p, r);
        EXPECT_NEAR(p.y, 0.35f, 0.02f) << "the wheel stands on the ground";
    }
    EXPECT_LT(Speed(), 0.05f);
    float restHeight = car->transform().position().y;
    EXPECT_GT(restHeight, 0.1f) << "held up by the springs";
    EXPECT_LT(restHeight, 0.5f) << "the springs gave under the weight";

    All(500.f, 0.f);
    StepPhysics(100);  // two seconds
    Vec3 v = body->velocity();
    EXPECT_GT(v.z, 4.f) << "driven forward";
    EXPECT_LT(std::abs(v.x), 0.2f) << "straight ahead";
    EXPECT_GT(car->transform().position().z, 3.f);
    float expectedRpm = v.z / (2.f * 3.14159265f * 0.35f) * 60.f;
    EXPECT_NEAR(wheels[2]->rpm(), expectedRpm, expectedRpm * 0.1f) << "the wheels roll with the ground";
    Vec3 p;
    Quat spun;
    wheels[2]->GetWorldPose(p, spun);
    EXPECT_GT(Angle(spun, car->transform().rotation()), 1.f) << "the tyre has turned about its axle";

    All(0.f, 3000.f);
    StepPhysics(150);
    EXPECT_LT(Speed(), 0.05f) << "braked to rest";
    EXPECT_NEAR(wheels[0]->rpm(), 0.f, 1.f);
    float stoppedAt = car->transform().position().z;
    StepPhysics(50);
    EXPECT_NEAR(car->transform().position().z, stoppedAt, 0.02f) << "and it stays there";
}

TEST_F(WheelColliderTest, SteeredFrontWheelsTurnTheCarRight) {
    All(400.f, 0.f);
    wheels[0]->steerAngle = wheels[1]->steerAngle = 20.f;
    StepPhysics(150);
    EXPECT_GT(car->transform().position().x, 1.f);
    EXPECT_GT(SignedYawAngle(kForward, car->transform().forward()), 10.f);
    Vec3 p;
    Quat r;
    wheels[0]->GetWorldPose(p, r);
    Vec3 axle = r * kRight;  // the spin turns the tyre about its axle, so the axle shows the steering
    EXPECT_NEAR(SignedYawAngle(car->transform().right(), axle), 20.f, 1.f);
}

TEST_F(WheelColliderTest, MotorAndBrakeTorqueActTogether) {
    struct Case {
        float motor, brake, minSpeed, maxSpeed;
    };
    // After two seconds from rest: drive alone, drive held back by a weaker brake, drive held by a stronger one.
    // 500 N·m over a 0.35 radius on four wheels pushes 1000 kg at about 5.7 m/s²; 300 N·m of brake take 0.6 of that.
    const Case cases[] = {{500.f, 0.f, 9.f, 13.f}, {500.f, 300.f, 3.5f, 5.5f}, {500.f, 3000.f, 0.f, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brake);
        car->transform().SetLocalPosition({0.f, 0.3f, 0.f});
        body->SetVelocity(Vec3{0.f});
        All(0.f, 5000.f);
        StepPhysics(50);
        All(c.motor, c.brake);
        StepPhysics(100);
        EXPECT_GE(Speed(), c.minSpeed);
        EXPECT_LE(Speed(), c.maxSpeed);
    }
}

TEST_F(WheelColliderTest, OnAKinematicCarTheWheelsFollowButPushNothing) {
    body->isKinematic = true;
    All(2000.f, 0.f);
    StepPhysics();
    Vec3 start = car->transform().position();
    for (int i = 0; i < 20; ++i) {
        car->transform().SetLocalPosition(car->transform().localPosition() + Vec3{0.f, 0.f, 0.1f});  // 5 units a second
        StepPhysics();
    }
    EXPECT_NEAR(car->transform().position().z, start.z + 2.f, 1e-4f) << "where it was put, no further";
    EXPECT_NEAR(car->transform().position().y, start.y, 1e-4f);
    for (WheelCollider* w : wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->rpm(), 5.f / (2.f * 3.14159265f * 0.35f) * 60.f, 1.f);
    }
}

TEST_F(WheelColliderTest, ADisabledWheelIsNoPartOfTheCar) {
    wheels[3]->SetEnabled(false);
    EXPECT_FALSE(wheels[3]->isGrounded());
    StepPhysics(50);
    // Three wheels cannot hold the rear corner up.
    float leftRear = wheels[2]->transform().position().y;
    float rightRear = wheels[3]->transform().position().y;
    EXPECT_LT(rightRear, leftRear - 0.05f);
}
