/*
 * Turns a set of bones into a jointed body that follows its transforms while alive and goes limp
 * once dead. The builders attach colliders and bodies to the bones and record them as muscles,
 * each naming its parent by index, so a parent has to be added before its children. Every change
 * of state then passes through one function that rebuilds everything from the stored flags:
 * collision group, kinematic or dynamic bodies, enabled colliders and, only when dead, the joints.
 * While the rig is disabled, changes are merely stored and take effect when it is enabled again.
 */
#include "platform/physics/RagdollRig.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace Tavrix::Platform {

using namespace PhysicsDetail;

RagdollRig::~RagdollRig() = default;

// Returns the new muscle's index, which callers pass as the parent of the next one. A negative
// parent marks a root that gets no joint.
int RagdollRig::AddMuscle(std::string name, Transform& bone, Collider& collider, float mass, int parent,
                          float swingLimit, float twistLimit) {
    SceneObject& object = bone.gameObject();
    // A body already on the bone's object is reused and its mass, kinematic flag, gravity and
    // angular drag are overwritten.
    Rigidbody* rb = object.GetComponent<Rigidbody>();
    if (!rb) rb = &object.AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->isKinematic = !dead_;
    rb->useGravity = true;
    // Limp, but not a spinning top: limbs lose their swing soon after they land.
    rb->angularDrag = 2.f;
    // The new muscle's own index equals the current size, so this also turns down a muscle that
    // names itself. Every stored parent is therefore earlier in the list and the chain can't form
    // a loop.
    if (parent >= static_cast<int>(muscles.size())) {
        Log::Error("ragdoll muscle '", name, "' names parent ", parent, ", which is not there yet; it hangs free");
        parent = -1;
    }
    RagdollMuscle m;
    m.name = std::move(name);
    m.bone = &bone;
    m.rigidbody = rb;
    m.collider = &collider;
    m.parent = parent;
    m.swingLimit = swingLimit;
    m.twistLimit = twistLimit;
    muscles.push_back(std::move(m));
    // On a live rig the whole state is rebuilt for each added muscle, joints included. On an
    // inactive one the new body and collider wait for OnEnable.
    if (isActiveAndEnabled()) ApplyState();
    return static_cast<int>(muscles.size()) - 1;
}

int RagdollRig::AddCapsuleMuscle(std::string name, Transform& bone, const Vec3& localEnd, float radius, float mass,
                                 int parent, float swingLimit, float twistLimit) {
    auto& capsule = bone.gameObject().AddComponent<CapsuleCollider>();
    Vec3 a = glm::abs(localEnd);
    // A capsule can only lie along a local axis, so the one with the largest share of localEnd is
    // taken, with ties going to x, then y. For localEnd (0.1, -0.4, 0) the absolute values are
    // 0.1, 0.4 and 0, which gives 1, the y axis.
    capsule.direction = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
    capsule.radius = radius;
    // The height never drops below the diameter, so a very short bone still gets a valid shape.
    capsule.height = std::max(glm::length(localEnd), 2.f * radius);
    capsule.center = localEnd * 0.5f;
    return AddMuscle(std::move(name), bone, capsule, mass, parent, swingLimit, twistLimit);
}

int RagdollRig::AddBoxMuscle(std::string name, Transform& bone, const Vec3& localCenter, const Vec3& size, float mass,
                             int parent, float swingLimit, float twistLimit) {
    auto& box = bone.gameObject().AddComponent<BoxCollider>();
    box.center = localCenter;
    box.size = size;
    return AddMuscle(std::move(name), bone, box, mass, parent, swingLimit, twistLimit);
}

int RagdollRig::AddSphereMuscle(std::string name, Transform& bone, const Vec3& localCenter, float radius, float mass,
                                int parent, float swingLimit, float twistLimit) {
    auto& sphere = bone.gameObject().AddComponent<SphereCollider>();
    sphere.center = localCenter;
    sphere.radius = radius;
    return AddMuscle(std::move(name), bone, sphere, mass, parent, swingLimit, twistLimit);
}

// Only the pelvis is required; other missing bones are left out or replaced by default lengths.
// The mass shares add up to 1 for a full set: 0.44 for pelvis, chest and head, 0.14 for the arms
// and 0.42 for the legs. Each missing muscle takes its share away, so the total is then lighter.
// Muscles are appended to those already in the list.
bool RagdollRig::BuildHumanoid(const HumanoidBones& bones, float totalMass) {
    if (!bones.pelvis) {
        Log::Error("ragdoll on '", gameObject().name, "': no pelvis bone, so no muscles");
        return false;
    }
    auto at = [](const Transform* t) { return t->position(); };
    // Shares of the body's mass, as a person's are roughly spread.
    const float m = std::max(totalMass, 1e-3f);
    Transform& pelvis = *bones.pelvis;
    Vec3 up = pelvis.up();
    float hips =
        bones.upperLegLeft && bones.upperLegRight ? Distance(at(bones.upperLegLeft), at(bones.upperLegRight)) : 0.3f;
    float torso = bones.chest ? Distance(at(bones.chest), at(&pelvis)) : 0.3f;
    // The box is centred 40% of the way from pelvis to chest, or 0.1 above the pelvis when there
    // is no chest.
    Vec3 pelvisCentre = at(&pelvis) + (bones.chest ? (at(bones.chest) - at(&pelvis)) * 0.4f : up * 0.1f);
    int pelvisIndex = AddBoxMuscle("pelvis", pelvis, pelvis.InverseTransformPoint(pelvisCentre),
                                   {hips + 0.1f, std::max(torso * 0.6f, 0.12f), 0.2f}, m * 0.14f, -1);

    int chestIndex = -1;
    if (bones.chest) {
        Transform& chest = *bones.chest;
        // Without a head, the chest is taken to reach one torso length further up.
        Vec3 top = bones.head ? at(bones.head) : at(&chest) + up * torso;
        float shoulders = bones.upperArmLeft && bones.upperArmRight
                              ? Distance(at(bones.upperArmLeft), at(bones.upperArmRight))
                              : hips + 0.05f;
        chestIndex = AddBoxMuscle("chest", chest, chest.InverseTransformPoint((at(&chest) + top) * 0.5f),
                                  {shoulders, std::max(Distance(at(&chest), top), 0.1f), 0.22f}, m * 0.22f, pelvisIndex,
                                  20.f, 15.f);
        if (bones.head) {
            Transform& head = *bones.head;
            Vec3 neck = Normalized(at(&head) - at(&chest));
            // A head bone lying exactly on the chest bone gives no direction, so the pelvis's up
            // stands in.
            if (neck == Vec3{0.f}) neck = up;
            // The sphere's centre is pushed out by its own radius, so the head bone sits on its
            // surface. At a distance of 0.3 the radius is 0.105; at 0.1 the 0.035 is raised to
            // 0.08.
            float r = std::clamp(Distance(at(&head), at(&chest)) * 0.35f, 0.08f, 0.2f);
            AddSphereMuscle("head", head, head.InverseTransformPoint(at(&head) + neck * r), r, m * 0.08f, chestIndex,
                            40.f, 30.f);
        }
    }

    // A limb of two segments; the lower one ends at `end` or is as long as the upper one.
    auto limb = [&](const char* upperName, const char* lowerName, Transform* upper, Transform* lower, Transform* end,
                    int parent, float upperShare, float lowerShare, float thickness, float upperSwing,
                    float lowerSwing) {
        // Arms hang from the chest, so without one their parent is -1 and they are skipped even if
        // their bones exist.
        if (!upper || parent < 0) return;
        Vec3 joint = at(upper);
        Vec3 knee = lower ? at(lower) : joint - up * 0.3f;
        float length = std::max(Distance(joint, knee), 0.05f);
        // An upper segment 0.4 long with thickness 0.2 gets a radius of 0.08; one of 0.6 would get
        // 0.12 and is held at 0.1.
        float r = std::clamp(length * thickness, 0.03f, 0.1f);
        int upperIndex = AddCapsuleMuscle(upperName, *upper, upper->InverseTransformPoint(knee), r, m * upperShare,
                                          parent, upperSwing, 30.f);
        if (!lower) return;
        // Without an end bone the lower segment carries straight on from the upper one.
        Vec3 tip = end ? at(end) : knee + (knee - joint);
        AddCapsuleMuscle(lowerName, *lower, lower->InverseTransformPoint(tip), r * 0.85f, m * lowerShare, upperIndex,
                         lowerSwing, 10.f);
    };
    limb("upperArmLeft", "lowerArmLeft", bones.upperArmLeft, bones.lowerArmLeft, bones.handLeft, chestIndex, 0.04f,
         0.03f, 0.2f, 70.f, 80.f);
    limb("upperArmRight", "lowerArmRight", bones.upperArmRight, bones.lowerArmRight, bones.handRight, chestIndex, 0.04f,
         0.03f, 0.2f, 70.f, 80.f);
    limb("upperLegLeft", "lowerLegLeft", bones.upperLegLeft, bones.lowerLegLeft, bones.footLeft, pelvisIndex, 0.12f,
         0.09f, 0.2f, 50.f, 70.f);
    limb("upperLegRight", "lowerLegRight", bones.upperLegRight, bones.lowerLegRight, bones.footRight, pelvisIndex,
         0.12f, 0.09f, 0.2f, 50.f, 70.f);
    return true;
}

// Setting the same value again does nothing, so existing joints aren't rebuilt.
void RagdollRig::SetDead(bool dead) {
    if (dead_ == dead) return;
    dead_ = dead;
    if (isActiveAndEnabled()) ApplyState();
}

int RagdollRig::FindMuscle(std::string_view name) const {
    for (std::size_t i = 0; i < muscles.size(); ++i) {
        if (muscles[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// An index out of range is ignored silently, while the overload taking a name logs an unknown one.
void RagdollRig::SetMuscleColliderEnabled(int index, bool enabled) {
    if (index < 0 || index >= muscleCount()) return;
    muscles[static_cast<std::size_t>(index)].colliderEnabled = enabled;
    if (isActiveAndEnabled()) ApplyColliders();
}

void RagdollRig::SetMuscleColliderEnabled(std::string_view name, bool enabled) {
    int index = FindMuscle(name);
    if (index < 0) {
        Log::Error("ragdoll on '", gameObject().name, "' has no muscle named '", name, "'");
        return;
    }
    SetMuscleColliderEnabled(index, enabled);
}

void RagdollRig::SetAllMuscleCollidersEnabled(bool enabled) {
    for (RagdollMuscle& m : muscles) m.colliderEnabled = enabled;
    if (isActiveAndEnabled()) ApplyColliders();
}

// Reports the stored wish, not the collider itself: it can be true while a disabled rig keeps all
// its colliders off.
bool RagdollRig::IsMuscleColliderEnabled(int index) const {
    return index >= 0 && index < muscleCount() && muscles[static_cast<std::size_t>(index)].colliderEnabled;
}

Rigidbody* RagdollRig::MuscleRigidbody(int index) const {
    return index >= 0 && index < muscleCount() ? muscles[static_cast<std::size_t>(index)].rigidbody.Get() : nullptr;
}

Collider* RagdollRig::MuscleCollider(int index) const {
    return index >= 0 && index < muscleCount() ? muscles[static_cast<std::size_t>(index)].collider.Get() : nullptr;
}

void RagdollRig::AddExplosionForce(float explosionForce, const Vec3& explosionPosition, float explosionRadius,
                                   float upwardsModifier, ForceMode mode) {
    for (RagdollMuscle& m : muscles) {
        if (Rigidbody* rb = m.rigidbody.Get())
            rb->AddExplosionForce(explosionForce, explosionPosition, explosionRadius, upwardsModifier, mode);
    }
}

// After cloning, the muscles have to point at the copy's own bones, bodies and colliders, or the
// copy would drive those of its source.
void RagdollRig::RemapRefs(const CloneMap& map) {
    for (RagdollMuscle& m : muscles) {
        map.Remap(m.bone);
        map.Remap(m.rigidbody);
        map.Remap(m.collider);
    }
}

// Both hooks make the same call, because ApplyState works out from isActiveAndEnabled whether to
// switch on or off.
void RagdollRig::OnEnable() { ApplyState(); }

void RagdollRig::OnDisable() { ApplyState(); }

void RagdollRig::OnDestroy() { RemoveJoints(); }

// Call this only while the rig is active, since it would otherwise switch colliders on for a
// disabled rig.
void RagdollRig::ApplyColliders() {
    for (RagdollMuscle& m : muscles) {
        if (Collider* c = m.collider.Get()) c->SetEnabled(m.colliderEnabled);
    }
}

// Can be called any number of times. Old joints go first, or each call would add a second set on
// top of them.
void RagdollRig::ApplyState() {
    RemoveJoints();
    // A rig about to be destroyed counts as off even if it is still enabled.
    bool on = isActiveAndEnabled() && !IsDestroyPending();
    if (!on) {
        // The colliderEnabled flags stay untouched here, so enabling the rig again restores each
        // muscle's own choice.
        for (RagdollMuscle& m : muscles) {
            if (Rigidbody* rb = m.rigidbody.Get()) rb->SetEnabled(false);
            if (Collider* c = m.collider.Get()) c->SetEnabled(false);
        }
        return;
    }
    WorldImpl& world = WorldImpl::Current();
    // Zero means no group has been drawn yet. The group is kept from then on, so muscles added
    // later share it with the earlier ones.
    if (group_.value == 0) group_.value = world.NewSelfCollisionGroup();
    // A body on the rig's own object (a character's root body) never fights the muscles either, nor do they
    // touch a collider there (the character's whole-body capsule).
    for (Rigidbody* own : gameObject().GetComponents<Rigidbody>()) own->selfCollisionGroup_.value = group_.value;
    for (Collider* own : gameObject().GetComponents<Collider>()) own->selfCollisionGroup_.value = group_.value;
    for (RagdollMuscle& m : muscles) {
        Rigidbody* rb = m.rigidbody.Get();
        if (!rb) continue;
        rb->selfCollisionGroup_.value = group_.value;
        // Alive, the bodies follow their transforms; dead, the simulation moves them.
        rb->isKinematic = !dead_;
        rb->useGravity = true;
        rb->SetEnabled(true);
    }
    ApplyColliders();
    // Kinematic bodies are placed by their transforms and need no joints to hold them together.
    if (!dead_) return;
    for (RagdollMuscle& m : muscles) {
        // Roots have nothing to hang from. A full humanoid has 11 muscles and one root, so it gets
        // 10 joints.
        if (m.parent < 0 || m.parent >= muscleCount()) continue;
        Rigidbody* parent = muscles[static_cast<std::size_t>(m.parent)].rigidbody.Get();
        Rigidbody* child = m.rigidbody.Get();
        if (parent && child) joints_.value.push_back(world.AddJoint(*parent, *child, m.swingLimit, m.twistLimit));
    }
}

// With no world to be found there is nothing to remove from, but the ids are still forgotten so
// that they are never used again.
void RagdollRig::RemoveJoints() {
    if (WorldImpl* world = WorldImpl::Find()) {
        for (int id : joints_.value) world->RemoveJoint(id);
    }
    joints_.value.clear();
}

}  // namespace Tavrix::Platform
