#pragma once
// The player car. It is never steered: a route mover on the level's main route carries it, and the only control is
// its speed — accelerate while the screen is held, brake when it is released, brake by itself while a client gets
// in or out (`autoStop`) and ease off before corners.
//
// One instance lives for one attempt at a level. It sets itself up one frame after it is created (it needs the
// level and the controller to have started), and does nothing per frame before that:
//   setting up → waiting at start (wheel physics, speed 0) → riding (StartRiding) → level finished / crashed.
// While not riding the wheels answer the player instead of the route (wheel-physics mode).
//
// The car is implemented in one file per concern:
//   car/CarController.cpp          per-frame speed model, corners, camera, wheel physics, riding start and end
//   car/CarControllerSetup.cpp     the set-up sequence, the guide-line indexing and the audio sources
//   car/CarControllerGuideLine.cpp the route guide line
//   car/CarControllerCoins.cpp     flying coins and the revive shield
//   car/CarControllerCrash.cpp     crashes into hazards, waking hazards up, the first level's tutorial stops
//   car/CarControllerBlower.cpp    the blower power-up: armed, the blast, the push
//
// Public fields are editor data (set on the car template by the content) or state that other components read and
// write; fields marked "set-up" are filled by the set-up sequence.
#include <cstdint>
#include <functional>
#include <vector>

#include "car/EngineSound.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/StaticEvent.h"
#include "platform/core/TimedSequence.h"
#include "platform/route/RouteMover.h"
#include "platform/tween/Tween.h"

namespace Tavrix::Platform {
class AudioSource;
class Camera;
class Collider;
class EngineSoundSynth;
class LineRenderer;
class ParticleEffect;
class PolylineSplitter;
class Renderer;
class Rigidbody;
class TrailRenderer;
class VirtualCamera;
class WheelCollider;
}  // namespace Tavrix::Platform

namespace Tavrix {

class ClientController;
class GameController;
class LevelManager;

class CarController : public Platform::ComponentOf<CarController> {
public:
    using CrashAction = std::function<void()>;
    using LevelFinishAction = std::function<void()>;

    // Raised by a crash and by LevelComplete; traffic, pedestrians, hazard notices and the test drive listen.
    static inline Platform::StaticEvent<> OnCrashed;
    static inline Platform::StaticEvent<> OnLevelFinished;

    template <class T>
    using Ref = Platform::Ref<T>;

    // --- driving model ---
    Ref<Platform::RouteMover> trs;            // set-up: moves the car along the level's main route
    Ref<Platform::RouteMover> brakeCheckTrs;  // set-up: moves the look-ahead object
    Ref<Platform::SceneObject> brakeCheckGO;  // set-up: the look-ahead object, 6 units ahead of the car
    float maxSpeed = 0.f;                     // route units per second; replaced by UpdateStats
    float acceleration = 1.5f;                // interpolation rate toward the target speed; replaced by UpdateStats
    float braking = 4.f;                      // braking rate; replaced by UpdateStats
    float verticalOffset = 0.f;               // editor: height of the car above the route line
    bool active = false;                      // riding: the player's touch drives the speed
    bool initialized = false;                 // set-up finished
    bool autoStop = false;                    // forced braking (a client getting in or out, tutorial stops)
    bool crashed = false;                     // wheel meshes follow the wheel physics
    bool isCornering = false;
    float corneringSpeed = 0.f;
    float corneringAcceleration = 0.f;
    float previousYRotation = 0.f;              // yaw of the look-ahead object last frame, degrees
    Platform::SequenceHandle cornerBrake;       // the running corner brake
    float carEnergy = 0.f;                      // speed² / 2 of the last energy-mode braking step
    bool firstFrameActiveAcceleration = false;  // this hold has started its tire-mark burst
    bool firstFrameActiveBraking = false;       // this release or forced stop has started its brake trails
    bool stopLightsOn = true;                   // what this frame's steps want the brake lights to show
    float t = 0.f;                              // seconds in wheel-physics mode since creation or the last crash

    // Editor: the car template's lights, trails, particles and wheels.
    std::vector<Ref<Platform::Renderer>> stopLights;
    std::vector<Ref<Platform::TrailRenderer>> brakeTrails;
    std::vector<Ref<Platform::ParticleEffect>> tireMarks;
    std::vector<Ref<Platform::SceneObject>> tireMeshes;        // 4 visible wheels
    std::vector<Ref<Platform::WheelCollider>> wheelColliders;  // 4; 0 and 1 steer, 3 probes the ground
    Engines engine = Engines::Muscle;                          // editor; only describes the car

    // Cameras (set-up). cameraBody and cameraAim name the camera whose body (follow offset) and aim stages the
    // speed model drives: the main chase camera.
    Ref<Platform::VirtualCamera> virtualCamera;
    Ref<Platform::VirtualCamera> virtualCameraCar;
    Ref<Platform::VirtualCamera> virtualCameraTutorial;
    Ref<Platform::VirtualCamera> cameraBody;
    Ref<Platform::VirtualCamera> cameraAim;
    Ref<Platform::Camera> mainCamera;
    Ref<Platform::EngineSoundSynth> engineSynth;

    // Level and controller (set-up).
    Ref<GameController> gameController;
    Ref<LevelManager> levelManager;
    Ref<Platform::Rigidbody> rb;
    Platform::ObjectTemplate* particleBangTemplate = nullptr;  // resource "ParticleBang"
    Platform::ObjectTemplate* particlePowTemplate = nullptr;   // resource "ParticlePow"
    std::vector<Ref<Platform::Collider>> groundColliders;      // colliders of everything tagged "Ground"

    // Sounds: they live on the main virtual camera's object, so every car sound plays at the camera (set-up).
    Ref<Platform::AudioSource> enterCarAudio, moneyAudio, carImpactAudio, pedestrianImpactAudio, finishLevelAudio,
        blowerAudio;

    // Passengers: written by the game flow and the clients.
    std::vector<Ref<ClientController>> clientControllers;  // the level's clients, in service order
    int nextClientIndex = 0;                               // drop-offs so far
    Ref<ClientController> currentClient;                   // the client aboard, if any

    // Route guide line.
    Ref<Platform::LineRenderer> roadRenderer;          // set-up: the line on the route object
    Ref<Platform::PolylineSplitter> splitterPolyline;  // set-up: the route as sample points
    std::vector<int> polylinePointsCheckpointIndex;    // per point: checkpoint ends passed up to it
    std::vector<int> polylinePointsClientIndex;        // per point: checkpoint starts (pickups) passed up to it
    int currentGPSLineIndex = 0;                       // the polyline point where the next line begins
    Platform::Color currentColor = Platform::Color::White();
    float newAlpha = 0.f;

    // Crashes, tutorial stops and the blower: state that the hazards, the tutorial and the revive read and write.
    bool triggerCheckEnemy = true;  // the proximity trigger wakes obstacles up
    bool tutorialGo = false;        // the tutorial's police officer lets the car go
    Platform::SequenceHandle tutorialTriggerCoroutine;
    float speed = 0.f;  // editor: crash motor torque factor
    bool isInBlowerMode = false;
    bool checkBlower = false;
    Platform::Vec3 blowerSize{0.f};
    Platform::Vec3 blowerCenterOffset{0.f};
    std::uint32_t obstacleLayerMask = 0;         // editor: layers of crossing cars and pedestrians
    Ref<Platform::SceneObject> blowerContainer;  // editor: the blower's visual on the car
    Platform::Sequence slowmoSequence;
    // What the last crash hit ("a car", "a pedestrian") and the route distance where it happened.
    enum class HitKind { None, Car, Pedestrian, Other } crashHit = HitKind::None;
    float crashDistance = 0.f;
    const char* lastHitDescription() const;
    // The longest a tutorial stop waits for the officer's go, in real seconds: a crossing car that never comes by
    // (knocked off its route, switched off) must not hold the car for ever.
    float tutorialStopLimit = 15.f;

    // --- operations ---
    // The player pressed start (after the game flow handed over the level's clients).
    void StartRiding();
    // The last drop-off: the car camera takes over, confetti, and the car stops being driven.
    void LevelComplete();
    // Three seconds after LevelComplete: the car camera stays where it is and the car rolls out of view.
    void LoseCameraFocus();
    // Top speed, braking and acceleration from the upgrade curves.
    void UpdateStats();
    // Puts the car on the route at the route mover's distance, facing along the route.
    void RotateTarget();

    // Redraws the guide line: toward the next pickup when empty, toward the drop-off with a client aboard.
    void SetGpsLine(bool hasClient);
    void SetGPSLineAlpha();
    // The revived car is in place: the shield goes up and the guide line restarts at the car.
    void SetCurrentGpsLineIndexRevive();

    // The blower: the car stops colliding and blasts the first hazards that come close off the road.
    void ActivateBlower();
    // One blow attempt: blasts when an obstacle is inside the proximity box and the blower is still armed.
    void Blow();
    Platform::TimedSequence BlowAttempt();

    // One coin flies from `pos` into the coin counter: a world position for a ride's fare, a position in the panel
    // for the reward screens (`isGift`).
    void TakeCoin(Platform::Vec3 pos, Platform::Transform* panel, bool isGift);
    void ReceiveCoin(Platform::SceneObject* coin);

    // Internal steps, public so tests and tools can drive them one at a time.
    void UpdateCurrentProgress();
    void CheckForCorner();
    Platform::TimedSequence CornerBrake();
    Platform::TimedSequence LeaveTireMarks(bool hasMarks);
    Platform::TimedSequence InitializeCar();
    void AudioSetUp();
    // Labels every polyline point with the checkpoint ends and starts passed up to it.
    void IndexPolylinePoints();
    Platform::TimedSequence ReviveInvulnerabilityCoroutine();
    // The scripted stop of the first level: brake to a stop, wait for `target`'s officer to let the car go (or
    // `time` seconds without a target), then ride on and count the stop done.
    Platform::TimedSequence TutorialTriggerCoroutine(Platform::Ref<Platform::SceneObject> target, float time);
    // The front wheels' turn after a crash: 10 … 44 degrees either way, never nearly straight.
    static int CrashSteeringAngle();

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Platform::Collision& collision) override;
    void OnTriggerEnter(Platform::Collider& other) override;
    void OnTriggerStay(Platform::Collider& other) override;
    void OnTriggerExit(Platform::Collider& other) override;
    void FixedUpdate() override;

private:
    Platform::TimedSequence BlowerBlast();
    void HitEffects(const Platform::Collision& collision);
    void Crash();
    void TutorialVolumeEntered(Platform::Collider& other, GameController& controller);
    void WakeUpObstacle(Platform::Collider& other);
    bool TutorialVolumesListen(const GameController& controller) const;
    Platform::Ref<Platform::SceneObject> lastTutorialZone;  // both the body and the proximity box enter a zone
    // --- InitializeCar's steps, in their order (CarControllerSetup.cpp) ---
    void ResetForAttempt(GameController* controller);
    void SetUpCarCamera(GameController* controller, Platform::SceneObject* levelRoot);
    void ShareConfettiScreen(GameController* controller);
    void FindLevelManager(GameController* controller);
    void SetUpTutorialCamera(GameController* controller, Platform::SceneObject* levelRoot);
    Platform::SceneObject* FindRoute(GameController* controller, Platform::SceneObject* levelRoot) const;
    void TakeRouteMovers(Platform::SceneObject* route);
    void SetUpLookAhead(Platform::SceneObject* levelRoot);
    void TakeRideParts(GameController* controller);
    void PlaceOnRoute();
    void SetUpGuideLine(Platform::SceneObject* route);

    void RidingStep(float dt);
    void SpeedStep(float dt);
    void UpdateCameraOffsets(float speedNow);
    void ConsumeGuideLine();
    void WheelPhysicsStep(float dt);
    void SetStopLights(bool on);
    void SetBrakeTrails(bool emitting);
    void SetTireMarks(bool playing);
    void SetGuideLineVisible(bool visible);
    void SetNonTriggerCollidersEnabled(bool enabled);
    float RouteSpeed() const;
    void SetRouteSpeed(float value);

    Platform::Tweener gpsLineFade;
};

}  // namespace Tavrix
