// A ragdoll over a standing character's bones: alive it follows the bones, dead it falls limp, in one piece.
#include <cmath>

#include "PhysicsFixture.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::PhysicsTest;

namespace {

// A person about 1.7 tall standing at the origin, built on `root`.
RagdollRig::HumanoidBones MakeSkeleton(SceneObject& root) {
    // Offsets are relative to the parent bone, so world heights add up along the chain: pelvis 1,
    // chest 1.3, head 1.6.
    auto bone = [](SceneObject& parent, const char* name, Vec3 local) -> Transform& {
        SceneObject& b = parent.AddChild(name);
        b.transform().SetLocalPosition(local);
        return b.transform();
    };
    RagdollRig::HumanoidBones b;
    b.pelvis = &bone(root, "Pelvis", {0.f, 1.f, 0.f});
    b.chest = &bone(b.pelvis->gameObject(), "Chest", {0.f, 0.3f, 0.f});
    b.head = &bone(b.chest->gameObject(), "Head", {0.f, 0.3f, 0.f});
    for (int side = 0; side < 2; ++side) {
        // Left is negative x. The limbs hang straight down: the upper arm starts at height 1.55
        // and the hand is at 1.02, the upper leg starts at 0.95 and the foot is at 0.05.
        float x = side == 0 ? -1.f : 1.f;
        Transform& upperArm = bone(b.chest->gameObject(), "UpperArm", {0.25f * x, 0.25f, 0.f});
        Transform& lowerArm = bone(upperArm.gameObject(), "LowerArm", {0.f, -0.28f, 0.f});
        Transform& hand = bone(lowerArm.gameObject(), "Hand", {0.f, -0.25f, 0.f});
        Transform& upperLeg = bone(b.pelvis->gameObject(), "UpperLeg", {0.1f * x, -0.05f, 0.f});
        Transform& lowerLeg = bone(upperLeg.gameObject(), "LowerLeg", {0.f, -0.45f, 0.f});
        Transform& foot = bone(lowerLeg.gameObject(), "Foot", {0.f, -0.45f, 0.f});
        (side == 0 ? b.upperArmLeft : b.upperArmRight) = &upperArm;
        (side == 0 ? b.lowerArmLeft : b.lowerArmRight) = &lowerArm;
        (side == 0 ? b.handLeft : b.handRight) = &hand;
        (side == 0 ? b.upperLegLeft : b.upperLegRight) = &upperLeg;
        (side == 0 ? b.lowerLegLeft : b.lowerLegRight) = &lowerLeg;
        (side == 0 ? b.footLeft : b.footRight) = &foot;
    }
    return b;
}

class RagdollRigTest : public PhysicsTest {
protected:
    void SetUp() override {
        Ground();
        person = &Create("Person");
        RagdollRig::HumanoidBones bones = MakeSkeleton(*person);
        rig = &person->AddComponent<RagdollRig>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a rig
        // that was not built.
        ASSERT_TRUE(rig->BuildHumanoid(bones, 60.f));
        StepPhysics();
    }
    // The index from FindMuscle goes straight on unchecked, so the name must be one the rig has.
    // The result is the body's own position, which sits at the bone and not at the middle of the
    // collider.
    Vec3 MuscleAt(const char* name) const { return rig->MuscleRigidbody(rig->FindMuscle(name))->position(); }
    // Counts a solid on any layer, the ground included, so a probe tells about one muscle only
    // where nothing else lies within 0.03 of the point.
    bool SomethingAt(const Vec3& p) const {
        return Physics::CheckSphere(p, 0.03f, LayerMask::Everything(), QueryTriggerInteraction::Ignore);
    }

    // GoogleTest makes a new fixture for every test, so both pointers start null and SetUp fills
    // them again.
    SceneObject* person = nullptr;
    RagdollRig* rig = nullptr;
};

}  // namespace

TEST_F(RagdollRigTest, AliveTheMusclesFollowTheBones) {
    // Fifteen bones go in but eleven muscles come out, so a muscle index is not a bone count.
    ASSERT_EQ(rig->muscleCount(), 11);
    EXPECT_FALSE(rig->isDead());
    person->transform().SetLocalPosition({3.f, 0.f, 0.f});
    // Twenty steps are 0.4 s, in which a freely falling pelvis would drop about 0.78, far outside
    // the tolerance below.
    StepPhysics(20);
    EXPECT_NEAR(MuscleAt("head").x, 3.f, 1e-4f);
    EXPECT_NEAR(MuscleAt("pelvis").y, 1.f, 1e-4f) << "kinematic: not falling";
    Vec3 headCentre = rig->MuscleCollider(rig->FindMuscle("head"))->bounds().center;
    EXPECT_TRUE(SomethingAt(headCentre));

    // The animation raises an arm straight out: the forearm's body goes along.
    Transform& upperArm = *rig->muscles[static_cast<std::size_t>(rig->FindMuscle("upperArmRight"))].bone;
    // The forearm hangs 0.28 below the upper arm bone; a quarter turn swings that offset sideways,
    // which brings the forearm up to shoulder height.
    upperArm.SetLocalRotation(AngleAxis(90.f, kForward));
    StepPhysics();
    Vec3 forearm = rig->MuscleCollider(rig->FindMuscle("lowerArmRight"))->bounds().center;
    EXPECT_NEAR(forearm.y, upperArm.position().y, 0.05f) << "level with the shoulder";
    EXPECT_TRUE(SomethingAt(forearm));
}

TEST_F(RagdollRigTest, MuscleCollidersSwitchOffAndOnByNameIndexOrAll) {
    // Both points are read once, while the colliders are on. They stay valid because the rig is
    // alive and the person does not move during this test.
    Vec3 head = rig->MuscleCollider(rig->FindMuscle("head"))->bounds().center;
    Vec3 chest = rig->MuscleCollider(rig->FindMuscle("chest"))->bounds().center;
    rig->SetMuscleColliderEnabled("head", false);
    EXPECT_FALSE(SomethingAt(head));
    EXPECT_TRUE(SomethingAt(chest));
    rig->SetMuscleColliderEnabled(rig->FindMuscle("head"), true);
    EXPECT_TRUE(SomethingAt(head));
    rig->SetAllMuscleCollidersEnabled(false);
    EXPECT_FALSE(SomethingAt(head));
    EXPECT_FALSE(SomethingAt(chest));
    rig->SetAllMuscleCollidersEnabled(true);

    // A disabled rig takes its muscles out altogether; enabled again, they are back as they were.
    rig->SetMuscleColliderEnabled("chest", false);
    rig->SetEnabled(false);
    EXPECT_FALSE(SomethingAt(head));
    rig->SetEnabled(true);
    EXPECT_TRUE(SomethingAt(head));
    EXPECT_FALSE(SomethingAt(chest));
}

TEST_F(RagdollRigTest, DeadItFallsLimpInOnePieceAndCanBePushed) {
    // Where each bone sits on its parent bone: the joints must keep them there.
    std::vector<Vec3> rest;
    // Kept in the order of rig->muscles, so rest[i] below belongs to muscle i.
    for (const RagdollMuscle& m : rig->muscles) rest.push_back(m.bone->localPosition());

    rig->SetDead(true);
    EXPECT_TRUE(rig->isDead());
    StepPhysics(150);  // three seconds
    EXPECT_LT(MuscleAt("head").y, 0.5f) << "fallen over";
    EXPECT_LT(MuscleAt("pelvis").y, 0.5f);
    for (std::size_t i = 0; i < rig->muscles.size(); ++i) {
        const RagdollMuscle& m = rig->muscles[i];
        EXPECT_FALSE(m.rigidbody->isKinematic) << m.name;
        EXPECT_GT(m.rigidbody->position().y, -0.05f) << m.name << " lies on the ground, not under it";
        // A muscle without a parent has no joint to hold it, and its local position changes as the
        // whole body falls, so it is left out.
        if (m.parent >= 0) {
            EXPECT_LT(Distance(m.bone->localPosition(), rest[i]), 0.1f) << m.name << " still attached";
        }
    }
    // Limp: the body no longer keeps its standing shape (the head is nowhere near 0.6 above the pelvis).
    EXPECT_LT(MuscleAt("head").y - MuscleAt("pelvis").y, 0.4f);

    Vec3 before = MuscleAt("pelvis");
    // The blast sits one unit to the negative x side of the pelvis, so the push goes towards
    // positive x. VelocityChange leaves mass out of it.
    rig->AddExplosionForce(4.f, before - Vec3{1.f, 0.f, 0.f}, 3.f, 0.5f, ForceMode::VelocityChange);
    StepPhysics(15);
    EXPECT_GT(MuscleAt("pelvis").x, before.x + 0.2f) << "pushed away from the blast";

    rig->SetDead(false);
    // The step comes before the reference position is taken, so that what follows measures drift
    // after the return to kinematic and not the return itself.
    StepPhysics();
    for (const RagdollMuscle& m : rig->muscles) EXPECT_TRUE(m.rigidbody->isKinematic) << m.name;
    Vec3 still = MuscleAt("pelvis");
    StepPhysics(20);
    EXPECT_NEAR(Distance(MuscleAt("pelvis"), still), 0.f, 1e-4f) << "alive again: held where the bones are";
}

TEST_F(RagdollRigTest, CopiesOfATemplateEachHaveTheirOwnMuscles) {
    ObjectTemplate& tmpl = engine().resources().CreateTemplate("Pedestrian");
    RagdollRig::HumanoidBones bones = MakeSkeleton(tmpl.root());
    auto& templateRig = tmpl.root().AddComponent<RagdollRig>();
    ASSERT_TRUE(templateRig.BuildHumanoid(bones));
    // The copies stand at x 10 and 20, clear of each other and of the fixture's person at the
    // origin, so a falling one cannot knock another.
    SceneObject& a = Instantiate(tmpl, Vec3{10.f, 0.f, 0.f}, Quat{1.f, 0.f, 0.f, 0.f});
    SceneObject& b = Instantiate(tmpl, Vec3{20.f, 0.f, 0.f}, Quat{1.f, 0.f, 0.f, 0.f});
    StepPhysics();
    auto* rigA = a.GetComponent<RagdollRig>();
    auto* rigB = b.GetComponent<RagdollRig>();
    ASSERT_NE(rigA->MuscleRigidbody(0), rigB->MuscleRigidbody(0));
    // A copied rig that still pointed at the template's muscles, or at another copy's, would fail
    // here.
    EXPECT_TRUE(rigA->MuscleRigidbody(0)->gameObject().transform().IsChildOf(a.transform()));
    rigA->SetDead(true);
    StepPhysics(100);
    EXPECT_LT(rigA->MuscleRigidbody(0)->position().y, 0.5f);
    // Muscle 0 is the pelvis, which stands at height 1, so the same index shows one copy fallen
    // and the other upright.
    EXPECT_NEAR(rigB->MuscleRigidbody(0)->position().y, 1.f, 1e-4f) << "the other one still stands";
    EXPECT_NEAR(rigB->MuscleRigidbody(0)->position().x, 20.f, 1e-4f);
}
