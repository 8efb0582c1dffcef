#pragma once
// A ragdoll over a character's bone objects: a few muscles (pelvis, chest, head, arms, legs), each a Rigidbody and
// a collider on its bone, linked to its parent muscle by a limited ball-and-twist joint.
//
// Alive (the default), the muscles are kinematic and follow the bones wherever the animation or the character's
// movement puts them, so triggers and queries see the body where it is drawn. Dead, they turn into dynamic,
// jointed bodies that fall and can be pushed (AddExplosionForce on the rig or on a muscle's Rigidbody); their poses
// are written back to the bones. SetDead(false) makes them kinematic again.
//
// Each muscle's collider can be switched off and on (SetMuscleColliderEnabled). A disabled rig takes its muscles
// out of the physics world; enabling it brings them back in the state the rig is in.
//
// Build the muscles once, usually on a template (AddMuscle, or BuildHumanoid for the usual set): the Rigidbody and
// collider components are put on the bone objects and are copied with the template. The rig's own object should
// not itself be a bone, so that a Rigidbody added to it later stays apart from the muscles; such a body never
// collides with the muscles.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsTypes.h"

namespace Tavrix::Platform {

class Collider;
class Rigidbody;
class Transform;

struct RagdollMuscle {
    std::string name;
    Ref<Transform> bone;
    Ref<Rigidbody> rigidbody;
    Ref<Collider> collider;
    int parent = -1;          // index of the muscle this one hangs from; -1 for the root (the pelvis)
    float swingLimit = 45.f;  // degrees the joint may bend away from its pose at death
    float twistLimit = 20.f;  // degrees it may twist about the limb
    bool colliderEnabled = true;
};

class RagdollRig : public ComponentOf<RagdollRig> {
public:
    std::vector<RagdollMuscle> muscles;

    // Bones of a humanoid character; hands, feet and the head's top are optional ends that give the last segments
    // their length (without them a segment is as long as the one before it).
    struct HumanoidBones {
        Transform* pelvis = nullptr;
        Transform* chest = nullptr;
        Transform* head = nullptr;
        Transform* upperArmLeft = nullptr;
        Transform* lowerArmLeft = nullptr;
        Transform* handLeft = nullptr;
        Transform* upperArmRight = nullptr;
        Transform* lowerArmRight = nullptr;
        Transform* handRight = nullptr;
        Transform* upperLegLeft = nullptr;
        Transform* lowerLegLeft = nullptr;
        Transform* footLeft = nullptr;
        Transform* upperLegRight = nullptr;
        Transform* lowerLegRight = nullptr;
        Transform* footRight = nullptr;
    };

    ~RagdollRig() override;

    // A muscle on `bone` with the given collider (already on the bone object) and a new kinematic Rigidbody of
    // `mass`. Returns its index.
    int AddMuscle(std::string name, Transform& bone, Collider& collider, float mass, int parent = -1,
                  float swingLimit = 45.f, float twistLimit = 20.f);
    // A capsule from the bone's origin to `localEnd` (in the bone's local space).
    int AddCapsuleMuscle(std::string name, Transform& bone, const Vec3& localEnd, float radius, float mass,
                         int parent = -1, float swingLimit = 45.f, float twistLimit = 20.f);
    int AddBoxMuscle(std::string name, Transform& bone, const Vec3& localCenter, const Vec3& size, float mass,
                     int parent = -1, float swingLimit = 45.f, float twistLimit = 20.f);
    int AddSphereMuscle(std::string name, Transform& bone, const Vec3& localCenter, float radius, float mass,
                        int parent = -1, float swingLimit = 45.f, float twistLimit = 20.f);
    // The eleven usual muscles ("pelvis", "chest", "head", "upperArmLeft", "lowerArmLeft", "upperArmRight",
    // "lowerArmRight", "upperLegLeft", "lowerLegLeft", "upperLegRight", "lowerLegRight"), sized from the distances
    // between the bones, with `totalMass` shared out as in a human body. Missing bones are skipped together with
    // the muscles below them. Returns false when the pelvis is missing.
    bool BuildHumanoid(const HumanoidBones& bones, float totalMass = 60.f);

    bool isDead() const { return dead_; }
    void SetDead(bool dead);

    int muscleCount() const { return static_cast<int>(muscles.size()); }
    int FindMuscle(std::string_view name) const;  // -1 when there is none
    void SetMuscleColliderEnabled(int index, bool enabled);
    void SetMuscleColliderEnabled(std::string_view name, bool enabled);
    void SetAllMuscleCollidersEnabled(bool enabled);
    bool IsMuscleColliderEnabled(int index) const;
    Rigidbody* MuscleRigidbody(int index) const;
    Collider* MuscleCollider(int index) const;

    // Pushes every muscle (see Rigidbody::AddExplosionForce).
    void AddExplosionForce(float explosionForce, const Vec3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.f, ForceMode mode = ForceMode::Force);

    void RemapRefs(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ApplyState();
    void ApplyColliders();
    void RemoveJoints();

    bool dead_ = false;
    PhysicsDetail::NotCopied<std::vector<int>> joints_;  // ids of the world's joints while dead
    PhysicsDetail::NotCopied<int> group_;                // the muscles' shared self-collision group
};

}  // namespace Tavrix::Platform
