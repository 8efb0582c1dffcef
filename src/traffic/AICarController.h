#pragma once
// A traffic car: a non-player car that drives a route of its own, usually across the player's road.
//
// Crossing hazards (isInteractable) stand in an obstacle group: they appear when the player reaches the group's
// checkpoint, start from its start checkpoint (or, with triggerStart, when the riding player's car comes within
// `startReach` of the crossing, appearing then if the checkpoint has not shown them yet; or at once with
// autoStartAI), brake for pedestrians and cars ahead, light up the group's crossing decal as they near it, and crash
// physically when hit. Ambient traffic belongs to a checkpoint of its own and starts when it first comes into view.
//
// Object shape: the root carries this controller; child 0 is the route with its mover (`trs`); the drawn car model
// becomes a further child. A model template has its solid collider and a kinematic rigid body on its root, the tyre
// meshes under child 0, four wheels under child 1, the painted skinned mesh at child 2's child 0 and the front point
// at child 3.
//
// While a model follows its route it is a kinematic body with its wheels off: a driving car costs two sphere tests
// and a distance test a frame, no wheel rays. Its physics wakes up only when the player's car is about to touch it.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TimedSequence.h"
#include "platform/physics/PhysicsTypes.h"
#include "traffic/NPCCar.h"
#include "traffic/StartReach.h"

namespace Tavrix::Platform {
class Collider;
class PhysicsWorld;
class Renderer;
class Rigidbody;
class RouteMover;
class Transform;
class WheelCollider;
}  // namespace Tavrix::Platform

namespace Tavrix {

class DecalsController;
class GameController;

class AICarController final : public Platform::ComponentOf<AICarController> {
public:
    template <class T>
    using Ref = Platform::Ref<T>;

    // Editor data.
    std::vector<NPCCar> cars;
    float speed = 10.f;  // replaced on the first frame by the controller's obstacleCarSpeed; a crossing timed for
                         // the player's car goes at the pace that meets it
    float delay = 0.f;   // seconds; scaled on the first frame by the controller's obstacleCarDelayMultiplier
    Platform::LayerMask pedestrianLayerMask;
    Platform::LayerMask carsLayerMask;
    bool triggerStart = false;  // waits for the player's car to come within startReach of the crossing
    StartReach startReach;
    float crossingDistance = 0.f;  // route distance of the crossing; copied from the obstacle group when interactable
    bool isInteractable = true;
    bool isPersistent = false;
    int checkpoint = 0;
    int startCheckpoint = 0;

    // State; the model's parts are those of the current model.
    Ref<GameController> gameController;
    Ref<Platform::RouteMover> trs;
    Ref<Platform::RouteMover> checkTrs;  // carries the look-ahead probe
    Ref<Platform::Rigidbody> rb;
    Ref<Platform::Renderer> renderer;  // after a crash: that of the crash car
    std::vector<Ref<Platform::Transform>> tireMeshes = std::vector<Ref<Platform::Transform>>(4);
    std::vector<Ref<Platform::WheelCollider>> wheelColliders = std::vector<Ref<Platform::WheelCollider>>(4);
    Ref<Platform::Collider> col;
    Ref<Platform::SceneObject> currentCarGO;
    Ref<Platform::Transform> checkCarInFront;
    Ref<Platform::SceneObject> checkCarGO;
    Ref<DecalsController> decalsController;
    bool isActive = false;
    bool started = false;
    bool wasHighlighted = false;
    bool checkRenderer = false;
    bool hasObstacle = false;
    long long lookedAtStep = -1;  // the physics step of the last look ahead
    float checkCarDistance = 0.f;
    float ownSpeed = 0.f;      // the controller's obstacleCarSpeed: the pace of each crossing after a timed one
    bool meetsPlayer = false;  // set off for the player's car: on its way to the lane it keeps the meeting
    float currentDistance = 0.f, previousFrameDistance = 0.f;
    Platform::SequenceHandle crashCarCoroutine;  // set once, never cleared
    Platform::SequenceHandle startCoroutine;     // a start waiting out its delay

    // Sets up a freshly drawn model; `initialized` is true when a driving car wraps round to its start.
    void InitializeCar(bool initialized);
    // Starts driving after `delay` seconds of real time; once, however often it is asked while waiting.
    void StartMoving(float delay);
    void Highlight();
    void OnGameOver();
    void ActivatePhysics();
    // A physical crash of this car (the player's car or another hazard hit it).
    void OnPlayerCollision();
    void DisableCollider(float t);
    void StartCheckingRenderer();
    // The route mover still carries the model (it has not been hit or blown off its route).
    bool OnRoute() const;
    // The route lets go of the model: whatever threw it moves it from now on.
    void LeaveRoute();
    // The look-ahead's answer for this frame: a pedestrian or a car in the way.
    bool CheckForObstacle();

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    // Draws a model and shows it, standing where its route begins.
    void Show();
    // Whether and how the riding player's car sets this car off, when it waits for the player.
    HazardStart PlanForPlayer() const;
    // Sets off as that plan says, once the player's car has come within reach.
    void StartForPlayer();
    // On the way to the lane, the pace that meets the player's car while the player holds on.
    void KeepMeeting();
    Platform::TimedSequence PlaceCar(bool initialized);
    Platform::TimedSequence StartMovingSequence(float seconds);
    Platform::TimedSequence CrashCarSequence();
    Platform::TimedSequence DisableColliderSequence(float t);
    const NPCCar* DrawCar() const;
    Platform::Renderer* Paint(Platform::SceneObject& model, const NPCCar& entry);
    void DrivingStep(float dt);
    void CopyWheelPoses();

    Platform::PhysicsWorld* physics = nullptr;  // the engine's, found once: its systems outlive every scene
    std::uint64_t crashedToken = 0, finishedToken = 0;
    Platform::SequenceHandle disableColliderCoroutine;
};

}  // namespace Tavrix
