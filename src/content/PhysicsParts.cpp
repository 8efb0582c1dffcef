/*
 * Attaches physics components to scene objects, from single boxes and wheels up to whole cars and
 * people. The car body is composed from the solid box and kinematic body helpers. The ragdoll
 * looks up bones by name below a root and links them as a tree, with legs on the pelvis, and head
 * and arms on the chest. Its sizes are fractions of the person's height, so one set of numbers
 * fits people of different heights.
 */
#include "content/PhysicsParts.h"

#include "platform/physics/Collider.h"
#include "platform/physics/RagdollRig.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace Tavrix::Content {

using namespace Platform;

void AddTriggerBox(SceneObject& o, const Vec3& center, const Vec3& size) {
    auto& c = o.AddComponent<BoxCollider>();
    c.isTrigger = true;
    c.center = center;
    c.size = size;
}

void AddSolidBox(SceneObject& o, const Vec3& center, const Vec3& size) {
    auto& c = o.AddComponent<BoxCollider>();
    c.center = center;
    c.size = size;
}

// Gravity has no effect while the body is kinematic; it is switched on here so that the body falls
// once isKinematic is cleared.
void AddKinematicBody(SceneObject& o, float mass) {
    auto& rb = o.AddComponent<Rigidbody>();
    rb.mass = mass;
    rb.isKinematic = true;
    rb.useGravity = true;
}

// AddKinematicBody has to run before the lookups below, which use the Rigidbody it adds. The
// centre of mass ignores `center`: a box 1.2 high puts it 0.3 above the object's origin.
void AddCarBody(SceneObject& o, const Vec3& center, const Vec3& size, float mass) {
    AddSolidBox(o, center, size);
    AddKinematicBody(o, mass);
    // A car tips over less readily with its weight low.
    o.GetComponent<Rigidbody>()->SetCenterOfMass({0.f, size.y * 0.25f, 0.f});
    o.GetComponent<Rigidbody>()->angularDrag = 0.5f;
}

void AddWheel(SceneObject& o, float radius, float suspensionDistance) {
    auto& w = o.AddComponent<WheelCollider>();
    w.radius = radius;
    w.suspensionDistance = suspensionDistance;
}

void AddRagdoll(SceneObject& ragdollObject, SceneObject& bonesRoot, float height, bool solidBody) {
    // The body collider of the whole person: what a car hits before the ragdoll goes limp.
    auto& body = ragdollObject.AddComponent<CapsuleCollider>();
    body.radius = 0.18f * height;
    body.height = height;
    body.center = {0.f, height / 2, 0.f};
    body.isTrigger = !solidBody;

    Transform& root = bonesRoot.transform();
    Transform* hips = root.Find("Hips");
    // Without hips the object keeps its body collider but gets no RagdollRig.
    if (!hips) return;
    Transform* torso = hips->Find("Torso");
    Transform* head = torso ? torso->Find("Head") : nullptr;
    Transform* armL = torso ? torso->Find("ArmL") : nullptr;
    Transform* armR = torso ? torso->Find("ArmR") : nullptr;
    Transform* legL = hips->Find("LegL");
    Transform* legR = hips->Find("LegR");

    auto& rig = ragdollObject.AddComponent<RagdollRig>();
    const float h = height;
    const int pelvis = rig.AddBoxMuscle("pelvis", *hips, {0.f, 0.f, 0.f}, {0.27f * h, 0.1f * h, 0.15f * h}, 10.f);
    // Stays -1 without a torso, and the parts that hang from the chest are then skipped.
    int chest = -1;
    // The centre offset is half the box's height, so the box starts at the torso bone and rises
    // from it: at height 1.8, it is 0.504 tall and centred 0.252 up.
    if (torso)
        chest =
            rig.AddBoxMuscle("chest", *torso, {0.f, 0.14f * h, 0.f}, {0.3f * h, 0.28f * h, 0.16f * h}, 20.f, pelvis);
    if (head && chest >= 0)
        rig.AddSphereMuscle("head", *head, {0.f, 0.08f * h, 0.f}, 0.08f * h, 5.f, chest, 30.f, 20.f);
    if (armL && chest >= 0)
        rig.AddCapsuleMuscle("upperArmLeft", *armL, {0.f, -0.3f * h, 0.f}, 0.04f * h, 3.f, chest, 80.f);
    if (armR && chest >= 0)
        rig.AddCapsuleMuscle("upperArmRight", *armR, {0.f, -0.3f * h, 0.f}, 0.04f * h, 3.f, chest, 80.f);
    // Legs depend only on the pelvis, so they are added even when there is no torso.
    if (legL) rig.AddCapsuleMuscle("upperLegLeft", *legL, {0.f, -0.47f * h, 0.f}, 0.055f * h, 8.f, pelvis, 60.f);
    if (legR) rig.AddCapsuleMuscle("upperLegRight", *legR, {0.f, -0.47f * h, 0.f}, 0.055f * h, 8.f, pelvis, 60.f);
}

}  // namespace Tavrix::Content
