#pragma once
// A pedestrian: a character that walks a short route, usually across the player's road.
//
// Crossing hazards (isInteractable) stand in an obstacle group: they show themselves at the group's checkpoint, start
// when the player reaches its start checkpoint (exactly that one) or, with triggerStart, when the riding player's car
// comes within `startReach` of the crossing (showing themselves then if they are not yet shown), stop for cars in front
// of them once their zone has highlighted them, and may jump in fright when the player's car comes fast along the road
// beside their crossing. Ambient pedestrians start when they first come into view.
//
// Object shape: the root carries this controller; child 0 is the route with its mover (absent for a standing
// pedestrian); the drawn character becomes the root's last child. A character has its body collider and ragdoll rig
// on child 1 and its animator on child 2, whose child 0 is the painted skinned mesh.
//
// Until something touches it a pedestrian is one kinematic body collider: its ragdoll's muscles stay out of the
// physics world. The player's car coming close makes the body physical (so a contact is reported); only a real
// contact makes it fall limp, its body collider off and the muscles taking over.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/TimedSequence.h"
#include "platform/physics/PhysicsTypes.h"
#include "traffic/NPCCar.h"
#include "traffic/StartReach.h"

namespace Tavrix::Platform {
class Animator;
class Collider;
class RagdollRig;
class Renderer;
class Rigidbody;
class RouteMover;
}  // namespace Tavrix::Platform

namespace Tavrix {

class CarController;
class GameController;

class PedestrianController final : public Platform::ComponentOf<PedestrianController> {
public:
    template <class T>
    using Ref = Platform::Ref<T>;

    static constexpr float kJumpSpeedFactor = 3.4f;

    // Editor data.
    std::vector<Character> characters;
    bool isMovable = true;
    float delay = 0.f;  // seconds; scaled on the first frame by the controller's obstaclePedestrianDelayMultiplier
    Platform::LayerMask carsLayerMask;
    Platform::LayerMask playerLayerMask;
    bool triggerStart = false;  // waits for the player's car to come within startReach of the crossing
    StartReach startReach;
    float crossingDistance = 0.f;  // route distance of the crossing; copied from the obstacle group when interactable
    bool isInteractable = true;
    bool destroyImmediately = false;
    int checkpoint = 0;
    int startCheckpoint = 0;
    std::vector<std::string> animatorControllers;  // one per PedestrianAnimations value
    PedestrianAnimations pedestrianAnimations = PedestrianAnimations::Default;

    // State.
    Ref<GameController> gameController;
    Ref<CarController> carController;
    Ref<Platform::RouteMover> trs;
    Ref<Platform::SceneObject> currentCharacterGO;
    Ref<Platform::Renderer> renderer;
    Ref<Platform::Collider> col;
    Ref<Platform::RagdollRig> ragdollRig;
    Ref<Platform::Rigidbody> rb;
    Ref<Platform::Animator> anim;
    Platform::ObjectTemplate* scareSign = nullptr;
    float speed = 0.f;         // target walking speed now
    float defaultSpeed = 0.f;  // walking speed without a jump
    float ownSpeed = 0.f;      // the controller's obstaclePedestrianSpeed: the pace meeting the player departs from
    bool hasColided = false;   // the player's car has played its hit feedback for this pedestrian
    bool highlighted = false;
    bool willJump = false;
    bool started = false;
    bool hasJumped = false;
    bool meetsPlayer = false;  // set off for the player's car: on its way to the lane it keeps the meeting

    void StartMoving();
    void Highlight();
    // The jump decision, on every physics step the pedestrian's body stays in its zone.
    void CheckForJump();
    void ResetJump();
    // The player's car is about to touch it: the body becomes physical, so the contact is reported.
    void ActivatePhysics();
    // A real contact: the pedestrian leaves its route and falls limp; the muscles' colliders go 10 s later.
    void OnPlayerCollision();
    void DisableCollider();
    void DisableCollider(float t);
    void OnGameOver();
    // A start is waiting out its delay.
    bool StartPending() const { return IsInvoking("StartMoving"); }
    // The character is the player car's: the car that rides now (a reloaded car replaces the one it found first).
    CarController* CurrentCar();

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    Platform::TimedSequence PlaceCharacter();
    Platform::TimedSequence DisableColliderSequence(float t);
    void SetAllColliders(bool enabled);
    void CrossingStep(float dt);
    // On the way to the lane, the pace that meets the player's car while the player holds on.
    void KeepMeeting(Platform::RouteMover& mover);

    std::uint64_t crashedToken = 0;
    Platform::SequenceHandle disableColliderCoroutine;
};

}  // namespace Tavrix
