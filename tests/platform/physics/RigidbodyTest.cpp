// Rigid bodies: who moves whom (transform or physics), gravity, the four force modes, explosions, constraints.
#include <cmath>

#include "PhysicsFixture.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::PhysicsTest;

namespace {

constexpr float kG = 9.81f;
constexpr float kDt = 0.02f;

class RigidbodyTest : public PhysicsTest {};

}  // namespace

TEST_F(RigidbodyTest, KinematicBodiesFollowTheirTransformsAndDynamicOnesWriteTheirPoseBack) {
    auto& parent = Create("Platform");
    auto& kinematic = BoxAt("Kinematic", {0.f, 0.f, 0.f}, Vec3{1.f}, false, 0, &parent);
    Rigidbody& k = BodyOn(kinematic, 1.f, true);
    auto& falling = SphereAt("Falling", {5.f, 10.f, 0.f}, 0.5f);
    Rigidbody& d = BodyOn(falling);
    StepPhysics();

    // Moved through its parent: the body and the queries follow, and gravity does nothing to it.
    parent.transform().SetLocalPosition({0.f, 3.f, 0.f});
    StepPhysics(5);
    EXPECT_NEAR(k.position().y, 3.f, 1e-5f);
    EXPECT_FLOAT_EQ(kinematic.transform().position().y, 3.f);
    EXPECT_TRUE(Physics::CheckSphere({0.f, 3.f, 0.f}, 0.1f));
    EXPECT_FALSE(Physics::CheckSphere({0.f, 0.f, 0.f}, 0.1f));

    // The dynamic body fell, and its transform says where to.
    EXPECT_LT(falling.transform().position().y, 9.95f);
    EXPECT_NEAR(falling.transform().position().y, d.position().y, 1e-5f);

    // Put somewhere else by its transform, it carries on from there with the speed it had.
    Vec3 v = d.velocity();
    falling.transform().SetLocalPosition({5.f, 50.f, 0.f});
    StepPhysics();
    float vAfter = v.y - kG * kDt;
    EXPECT_NEAR(d.velocity().y, vAfter, 1e-3f);
    EXPECT_NEAR(falling.transform().position().y, 50.f + vAfter * kDt, 1e-3f);

    // MovePosition takes a kinematic body there within the step and writes the transform.
    k.MovePosition({2.f, 3.f, 0.f});
    StepPhysics();
    EXPECT_NEAR(kinematic.transform().position().x, 2.f, 1e-5f);
    EXPECT_NEAR(k.position().x, 2.f, 1e-5f);
}

TEST_F(RigidbodyTest, GravityPullsOnlyBodiesThatUseIt) {
    auto& on = SphereAt("On", {0.f, 0.f, 0.f}, 0.5f);
    Rigidbody& withGravity = BodyOn(on);
    auto& off = SphereAt("Off", {10.f, 0.f, 0.f}, 0.5f);
    Rigidbody& without = BodyOn(off, 1.f, false, false);
    StepPhysics(50);  // one second

    EXPECT_NEAR(withGravity.velocity().y, -kG, 1e-3f);
    // Bullet integrates velocity first: 50 steps fall ½ g t² × 51/50.
    EXPECT_NEAR(on.transform().position().y, -0.5f * kG * 1.02f, 1e-2f);
    EXPECT_FLOAT_EQ(without.velocity().y, 0.f);
    EXPECT_FLOAT_EQ(off.transform().position().y, 0.f);

    // Switched off in mid-fall, it keeps the speed it has.
    withGravity.useGravity = false;
    StepPhysics(10);
    EXPECT_NEAR(withGravity.velocity().y, -kG, 1e-3f);
    // And the world's gravity can change.
    Physics::SetGravity({0.f, -1.f, 0.f});
    StepPhysics(50);
    EXPECT_NEAR(without.velocity().y, 0.f, 1e-6f);
    Physics::SetGravity({0.f, -kG, 0.f});
}

TEST_F(RigidbodyTest, EachForceModeChangesVelocityAsDocumented) {
    // Mass 2, no gravity, one step of 0.02 s. A ball of radius 0.5 and mass 2 has inertia 0.4 × 2 × 0.25 = 0.2.
    struct Case {
        const char* name;
        bool torque;
        ForceMode mode;
        float expected;  // along x (velocity) or y (spin)
    };
    const Case cases[] = {
        {"Force", false, ForceMode::Force, 10.f / 2.f * kDt},
        {"Acceleration", false, ForceMode::Acceleration, 10.f * kDt},
        {"Impulse", false, ForceMode::Impulse, 10.f / 2.f},
        {"VelocityChange", false, ForceMode::VelocityChange, 10.f},
        {"torque Force", true, ForceMode::Force, 10.f / 0.2f * kDt},
        {"torque Acceleration", true, ForceMode::Acceleration, 10.f * kDt},
        {"torque Impulse", true, ForceMode::Impulse, 10.f / 0.2f},
        {"torque VelocityChange", true, ForceMode::VelocityChange, 10.f},
    };
    float x = 0.f;
    for (const Case& c : cases) {
        auto& o = SphereAt(c.name, {x, 0.f, 0.f}, 0.5f);
        x += 10.f;
        Rigidbody& rb = BodyOn(o, 2.f, false, false);
        rb.angularDrag = 0.f;
        StepPhysics();
        if (c.torque) {
            rb.AddTorque({0.f, 10.f, 0.f}, c.mode);
        } else {
            rb.AddForce({10.f, 0.f, 0.f}, c.mode);
        }
        EXPECT_FLOAT_EQ(rb.velocity().x, 0.f) << c.name << ": applied in the next step, not at once";
        StepPhysics();
        float got = c.torque ? rb.angularVelocity().y : rb.velocity().x;
        EXPECT_NEAR(got, c.expected, c.expected * 1e-3f) << c.name;
        StepPhysics();
        got = c.torque ? rb.angularVelocity().y : rb.velocity().x;
        EXPECT_NEAR(got, c.expected, c.expected * 1e-3f) << c.name << ": applied once";
    }

    // A kinematic body ignores forces.
    auto& k = SphereAt("Kinematic", {0.f, 10.f, 0.f}, 0.5f);
    Rigidbody& kinematic = BodyOn(k, 2.f, true);
    kinematic.AddForce({100.f, 0.f, 0.f}, ForceMode::VelocityChange);
    StepPhysics(3);
    EXPECT_FLOAT_EQ(k.transform().position().x, 0.f);
}

TEST_F(RigidbodyTest, ExplosionPushesAwayFadingWithDistanceAndNotBeyondItsRadius) {
    // Balls of radius 0.5, apart from each other; the distance is to their near side. Force 10 as a velocity
    // change, radius 4.
    struct Case {
        Vec3 position;
        float upwards;
        Vec3 expectedVelocity;
    };
    const Vec3 blast{0.f, 0.f, 0.f};
    const Case cases[] = {
        {{1.5f, 0.f, 0.f}, 0.f, Vec3{1.f, 0.f, 0.f} * 7.5f},             // 1 away: 1 − 1/4
        {{0.f, 0.f, -2.5f}, 0.f, Vec3{0.f, 0.f, -1.f} * 5.f},            // 2 away: 1 − 2/4
        {{0.f, 3.5f, 0.f}, 0.f, Vec3{0.f, 1.f, 0.f} * 2.5f},             // 3 away
        {{5.5f, 0.f, 0.f}, 0.f, Vec3{0.f}},                              // 5 away: beyond the radius
        {{-1.5f, 0.f, 0.f}, 1.f, Normalized({-1.5f, 1.f, 0.f}) * 7.5f},  // lifted by the upward modifier
        {{0.f, 0.f, 0.5f}, 0.f, Vec3{0.f, 0.f, 1.f} * 10.f},             // touching the blast: the whole force
    };
    std::vector<Rigidbody*> bodies;
    for (const Case& c : cases) {
        auto& o = SphereAt("Ball", c.position, 0.5f);
        bodies.push_back(&BodyOn(o, 3.f, false, false));
    }
    StepPhysics();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        bodies[i]->AddExplosionForce(10.f, blast, 4.f, cases[i].upwards, ForceMode::VelocityChange);
    }
    StepPhysics();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Vec3 v = bodies[i]->velocity();
        Vec3 want = cases[i].expectedVelocity;
        EXPECT_NEAR(v.x, want.x, 1e-3f) << "case " << i;
        EXPECT_NEAR(v.y, want.y, 1e-3f) << "case " << i;
        EXPECT_NEAR(v.z, want.z, 1e-3f) << "case " << i;
    }

    // A radius of 0 reaches any distance with the whole force.
    auto& far = SphereAt("Far", {0.f, 0.f, 100.5f}, 0.5f);
    Rigidbody& farBody = BodyOn(far, 1.f, false, false);
    farBody.AddExplosionForce(4.f, blast, 0.f, 0.f, ForceMode::VelocityChange);
    StepPhysics();
    EXPECT_NEAR(farBody.velocity().z, 4.f, 1e-3f);
}

TEST_F(RigidbodyTest, ConstraintsFreezeMovementAndSpinAboutWorldAxes) {
    auto& o = SphereAt("Frozen", {0.f, 5.f, 0.f}, 0.5f);
    Rigidbody& rb = BodyOn(o);
    rb.constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
    StepPhysics();
    rb.AddTorque({3.f, 3.f, 3.f}, ForceMode::VelocityChange);
    rb.AddForce({2.f, 0.f, 0.f}, ForceMode::VelocityChange);
    StepPhysics(10);
    EXPECT_NEAR(o.transform().position().y, 5.f, 1e-5f) << "gravity cannot move it down";
    EXPECT_GT(o.transform().position().x, 0.3f) << "x is still free";
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 0.f, 1e-5f);
    EXPECT_NEAR(Angle(o.transform().rotation(), Quat{1.f, 0.f, 0.f, 0.f}), 0.f, 1e-3f);
}

TEST_F(RigidbodyTest, CentreOfMassComesFromTheCollidersUnlessSet) {
    auto& o = Create("Body");
    BoxAt("Low", {0.f, 0.f, 0.f}, Vec3{1.f}, false, 0, &o);
    BoxAt("High", {0.f, 2.f, 0.f}, Vec3{1.f}, false, 0, &o);
    BoxAt("HighToo", {2.f, 2.f, 0.f}, Vec3{1.f}, false, 0, &o);
    Rigidbody& rb = BodyOn(o, 1.f, false, false);
    StepPhysics();
    Vec3 com = rb.centerOfMass();
    EXPECT_NEAR(com.x, 2.f / 3.f, 1e-4f);
    EXPECT_NEAR(com.y, 4.f / 3.f, 1e-4f);
    rb.SetCenterOfMass({0.f, -1.f, 0.f});
    StepPhysics();
    EXPECT_NEAR(rb.worldCenterOfMass().y, -1.f, 1e-4f);
    EXPECT_NEAR(o.transform().position().y, 0.f, 1e-4f) << "the object stays where it is";
}
