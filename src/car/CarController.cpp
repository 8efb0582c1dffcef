// CarController: the per-frame speed model, corner braking, chase camera, engine note, progress bar, the
// wheel-physics mode, and what happens when the ride starts and when the level is complete.
#include "car/CarController.h"

#include <cmath>

#include "game/GameController.h"
#include "game/LevelManager.h"
#include "passengers/ClientController.h"
#include "passengers/RideInterface.h"
#include "passengers/RideLinks.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/route/PolylineSplitter.h"
#include "platform/services/Haptics.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/WidgetTweens.h"
#include "ui/UIManager.h"

namespace Tavrix {

using Platform::Lerp;
using Platform::Vec3;

namespace {
constexpr float kLookAheadDistance = 6.f;
constexpr float kWheelPushSeconds = 2.5f;  // a wrecked car can still be pushed on or braked this long
// Length of the downward ray from the fourth wheel collider that tells whether the car is near the
// ground.
constexpr float kGroundProbeLength = 0.5f;
constexpr float kStandingSpeed = 1e-3f;
}  // namespace

void CarController::Awake() {
    // Trails are drawn only while braking; the template may have left them on.
    SetBrakeTrails(false);
}

// Update does nothing until initialized is set, which leaves InitializeCar free to work over
// several frames. The collider list is cleared first, so running this again adds no duplicates.
void CarController::Start() {
    StartSequence(InitializeCar());
    groundColliders.clear();
    for (Platform::SceneObject* ground : Platform::SceneObject::FindGameObjectsWithTag("Ground")) {
        if (auto* collider = ground->GetComponent<Platform::Collider>()) groundColliders.emplace_back(collider);
    }
}

void CarController::Update() {
    if (!initialized) return;
    // The steps say whether the lights show (they do unless the car is being driven on): switched once, to what
    // the frame ends with, since each switch re-registers the renderers.
    stopLightsOn = true;
    const float dt = Platform::Time::deltaTime();
    if (active) {
        RidingStep(dt);
    } else {
        WheelPhysicsStep(dt);
    }
    SetStopLights(stopLightsOn);
}

float CarController::RouteSpeed() const {
    Platform::RouteMover* mover = trs.Get();
    return mover ? mover->speed : 0.f;
}

void CarController::SetRouteSpeed(float value) {
    // A forced stop decays geometrically and would never reach zero in floating point: below this the car stands.
    if (Platform::RouteMover* mover = trs.Get()) mover->speed = value < kStandingSpeed ? 0.f : value;
}

// One frame of the ride. v is the speed the previous frame ended with, and sound and camera use
// it; SpeedStep comes last, so it works with the corner state as CheckForCorner left it.
void CarController::RidingStep(float dt) {
    const float v = RouteSpeed();

    if (Platform::EngineSoundSynth* synth = engineSynth.Get()) {
        const float limit = synth->rpmLimit();
        // The engine aims for a share of the rpm limit equal to the share of top speed: with a
        // limit of 7000, half of maxSpeed aims for 3500. The clamp below keeps it at 1000 or more
        // when the car stands.
        const float target = maxSpeed > 0.f ? v * limit / maxSpeed : 0.f;
        const float rpm = Lerp(synth->currentRPM(), target, acceleration * 3.f * dt);
        synth->SetCurrentRPM(Platform::Clamp(rpm, limit / 7.f, limit));
    }

    UpdateCurrentProgress();

    if (Platform::RouteMover* look = brakeCheckTrs.Get()) {
        if (Platform::RouteMover* mover = trs.Get()) look->distance = mover->distance + kLookAheadDistance;
    }

    CheckForCorner();
    UpdateCameraOffsets(v);
    ConsumeGuideLine();
    SpeedStep(dt);
}

// Picks the next speed from one of three cases: a forced stop, which wins over input, held input,
// and released input. Each firstFrameActive flag comes down when the opposite phase runs, so a
// burst of marks starts once per change from driving to braking or back, not on each frame.
void CarController::SpeedStep(float dt) {
    const float v = RouteSpeed();
    float next = v;

    if (autoStop) {
        firstFrameActiveAcceleration = false;
        if (!firstFrameActiveBraking) {
            StartSequence(LeaveTireMarks(false));
            firstFrameActiveBraking = true;
        }
        stopLightsOn = true;
        next = Lerp(v, 0.f, braking * 4.f * dt);
    } else if (Platform::Input::IsHeld()) {
        firstFrameActiveBraking = false;
        if (!firstFrameActiveAcceleration) {
            StartSequence(LeaveTireMarks(true));
            firstFrameActiveAcceleration = true;
        }
        stopLightsOn = false;
        // In a bend corneringSpeed can lie below the present speed, so the car slows down even
        // though input is held.
        const float target = isCornering ? corneringSpeed : maxSpeed;
        const float rate = isCornering ? corneringAcceleration : acceleration;
        next = Lerp(v, target, rate * dt);
    } else {
        if (!firstFrameActiveBraking) {
            StartSequence(LeaveTireMarks(false));
            firstFrameActiveBraking = true;
        }
        firstFrameActiveAcceleration = false;
        stopLightsOn = true;

        GameController* controller = gameController.Get();
        const int mode = controller ? controller->brakingMode : 0;
        const float multiplier = controller ? controller->brakingMultiplier : 1.f;
        const float exaggerate = controller ? controller->exagerateSpeedBraking : 0.5f;
        if (mode == 1) {
            // Aiming below zero and clamping stops the car in finite time instead of creeping toward zero.
            next = std::max(Lerp(v, -2.f, braking * multiplier * dt), 0.f);
        } else if (mode == 0) {
            // This mode takes away a share of v²/2 in place of a share of v. At v 10, maxSpeed 30,
            // braking 1, exaggerate 0.5, multiplier 1 and dt 0.02 the rate is 2.5, the energy
            // drops 5% from 50 to 47.5 and the speed becomes about 9.75. Below an energy of 1 a
            // plain decay aimed at -1 brings the car to a stop.
            const float energy = v * v / 2.f;
            if (energy < 1.f) {
                carEnergy = 0.f;
                next = std::max(Lerp(v, -1.f, braking * dt), 0.f);
            } else {
                // The maxSpeed ÷ v term grows as the car slows, so the end of a stop is sharper than a plain decay.
                // This branch only runs at v ≥ √2, so v is never zero here.
                const float rate = (maxSpeed / v * exaggerate + braking) * multiplier;
                const float remaining = Lerp(energy, 0.f, rate * dt);
                carEnergy = remaining;
                next = std::sqrt(2.f * remaining);
            }
        }
        // Any other mode coasts: the speed stays as it is.
    }

    SetRouteSpeed(next);
}

// Fills the current checkpoint's image by how far the car is between its start and end: 150 on a
// stretch from 100 to 300 gives 0.25. A stretch with no length is empty before its end point and
// full from there on.
void CarController::UpdateCurrentProgress() {
    GameController* controller = gameController.Get();
    LevelManager* level = levelManager.Get();
    Platform::RouteMover* mover = trs.Get();
    if (!controller || !level || !mover) return;
    const int c = controller->currentCheckpoint;
    if (c < 0 || c >= static_cast<int>(level->checkpoints.size())) return;
    if (c >= static_cast<int>(controller->progressImages.size())) return;
    Platform::Image* image = controller->progressImages[static_cast<std::size_t>(c)].Get();
    if (!image) return;
    const Checkpoint& checkpoint = level->checkpoints[static_cast<std::size_t>(c)];
    const float span = checkpoint.endPoint - checkpoint.startPoint;
    const float fill = span > 0.f ? (mover->distance - checkpoint.startPoint) / span
                                  : (mover->distance >= checkpoint.endPoint ? 1.f : 0.f);
    image->SetFillAmount(fill);
}

// Measures how much the yaw of brakeCheckGO turned since the last frame: 40 to 43 degrees at a
// speed of 25 starts a corner, while 359.5 to 0.5 reads as 359 and does not. While cornerBrake
// holds a running sequence no reading is taken, so previousYRotation goes stale and CornerBrake
// has to renew it at its end.
void CarController::CheckForCorner() {
    if (cornerBrake) return;
    Platform::SceneObject* look = brakeCheckGO.Get();
    if (!look) return;
    const float yaw = look->transform().eulerAngles().y;
    const float change = std::fabs(yaw - previousYRotation);
    // Crossing the 0/360 seam gives a change near 360 and a jump of 30° or more in one frame is no bend to brake
    // for: both start nothing.
    if (change > 1.f && change < 30.f && RouteSpeed() > 20.f) cornerBrake = StartSequence(CornerBrake());
    previousYRotation = yaw;
}

// Slows the car into a bend for 0.25 s and lets it pick up again for 0.4 s by changing the target
// and rate that SpeedStep uses while input is held. With maxSpeed 30 and braking 2 the first
// target is 54 * 0.166, about 9, and the second about 19.7. A car entering at 30% of maxSpeed or
// less keeps its entry speed as the target throughout.
Platform::TimedSequence CarController::CornerBrake() {
    isCornering = true;
    const float v = RouteSpeed();
    const bool slowEntry = v <= 0.3f * maxSpeed;
    corneringSpeed = slowEntry ? v : (maxSpeed + braking * 12.f) * 0.166f;
    corneringAcceleration = braking * 0.5f + v * 0.09f;
    co_await Platform::WaitSeconds{0.25f};

    if (!slowEntry) corneringSpeed *= 2.2f;
    corneringAcceleration = acceleration;
    co_await Platform::WaitSeconds{0.4f};

    isCornering = false;
    // Clearing this lets CheckForCorner work again. Its next reading compares brakeCheckGO's yaw
    // with the car's own, so if they differ by more than 1 and less than 30 degrees and the car is
    // still fast enough, another corner starts.
    cornerBrake = {};
    previousYRotation = transform().eulerAngles().y;
}

// The trails stay on for 0.5 s and the particles, if asked for, for the first 0.25 s. SpeedStep
// asks for particles only when the car starts to accelerate.
Platform::TimedSequence CarController::LeaveTireMarks(bool hasMarks) {
    SetBrakeTrails(true);
    if (hasMarks) SetTireMarks(true);
    co_await Platform::WaitSeconds{0.25f};
    if (hasMarks) SetTireMarks(false);
    co_await Platform::WaitSeconds{0.25f};
    // Bursts may overlap after quick taps; each switches the trails off at its own end.
    SetBrakeTrails(false);
}

// The offsets follow the speed directly: in variant 1 a speed of 50 gives a height of 13 and a z
// offset of -11, and moves the aim offset from -3 to about 1.2.
void CarController::UpdateCameraOffsets(float v) {
    GameController* controller = gameController.Get();
    if (!controller) return;
    Platform::VirtualCamera* body = cameraBody.Get();
    Platform::VirtualCamera* aim = cameraAim.Get();
    switch (controller->cameraVariant) {
        case 1:
            if (body) body->body.followOffset = Vec3(0.f, v / 25.f + 11.f, -v / 20.f - 8.5f);
            if (aim) aim->aim.aimOffset = Vec3(0.f, 0.f, v / 12.f - 3.f);
            break;
        case 0: {
            float rise = 0.f;
            if (controller->cameraDistanceFactor != 0.f) {
                rise = v / controller->cameraDistanceFactor;
            } else {
                // Static, so the error is logged once for the whole run and not by each car on
                // each frame.
                static bool reported = false;
                if (!reported) {
                    Platform::Log::Error("cameraDistanceFactor is 0; the chase camera keeps its base height");
                    reported = true;
                }
            }
            if (body) body->body.followOffset = Vec3(0.f, controller->cameraDistanceBase + rise, -v / 20.f - 9.5f);
            if (aim) aim->aim.aimOffset = Vec3(0.f, 0.f, v / 11.f - 2.f);
            break;
        }
        default:
            break;  // other variants leave the camera as it is
    }
}

// Runs on the frames when the car is initialized but not riding, such as after LevelComplete. It
// leaves the route speed alone, eases the engine down to a seventh of its limit, places the wheel
// meshes and drives the wheel colliders from input.
void CarController::WheelPhysicsStep(float dt) {
    if (Platform::EngineSoundSynth* synth = engineSynth.Get()) {
        synth->SetCurrentRPM(Lerp(synth->currentRPM(), synth->rpmLimit() / 7.f, acceleration * 4.f * dt));
    }

    t += dt;
    SetTireMarks(false);
    SetBrakeTrails(false);

    for (std::size_t i = 0; i < 4 && i < wheelColliders.size() && i < tireMeshes.size(); ++i) {
        Platform::WheelCollider* wheel = wheelColliders[i].Get();
        Platform::SceneObject* mesh = tireMeshes[i].Get();
        if (!wheel || !mesh) continue;
        // After a crash the meshes follow the simulated wheels, in position only. Otherwise each
        // one hangs its suspension distance below the wheel collider's own position.
        if (crashed) {
            Vec3 position;
            Platform::Quat rotation;
            wheel->GetWorldPose(position, rotation);
            mesh->transform().SetPosition(position);
        } else {
            mesh->transform().SetPosition(wheel->transform().position() - Vec3(0.f, wheel->suspensionDistance, 0.f));
        }
    }

    if (Platform::Input::IsHeld()) {
        // Each frame closes 10 * dt of the gap to the target torque, a fifth at dt 0.02. Once t
        // reaches 2.5, holding input no longer changes torque, marks or lights here.
        if (t < kWheelPushSeconds) {
            for (auto& ref : wheelColliders) {
                if (Platform::WheelCollider* wheel = ref.Get()) {
                    wheel->motorTorque = Lerp(wheel->motorTorque, maxSpeed * 100.f, 10.f * dt);
                }
            }
            SetTireMarks(true);
            stopLightsOn = false;
        }
    } else {
        const float brakeTarget = braking * (t < kWheelPushSeconds ? 100.f : 70.f);
        for (auto& ref : wheelColliders) {
            if (Platform::WheelCollider* wheel = ref.Get()) {
                wheel->motorTorque = 0.f;
                wheel->brakeTorque = Lerp(wheel->brakeTorque, brakeTarget, 10.f * dt);
            }
        }
        SetTireMarks(false);
        SetBrakeTrails(false);
    }

    // Airborne or on its side: nothing to leave marks on.
    if (wheelColliders.size() > 3) {
        if (Platform::WheelCollider* probe = wheelColliders[3].Get()) {
            Platform::RaycastHit hit;
            if (!Platform::Physics::Raycast(probe->transform().position(), Vec3(0.f, -1.f, 0.f), hit,
                                            kGroundProbeLength, Platform::LayerMask::Everything(),
                                            Platform::QueryTriggerInteraction::Ignore)) {
                SetBrakeTrails(false);
                SetTireMarks(false);
            }
        }
    }
}

void CarController::SetStopLights(bool on) {
    for (auto& ref : stopLights) {
        if (Platform::Renderer* light = ref.Get()) light->SetEnabled(on);
    }
}

void CarController::SetBrakeTrails(bool emitting) {
    for (auto& ref : brakeTrails) {
        if (Platform::TrailRenderer* trail = ref.Get()) trail->emitting = emitting;
    }
}

void CarController::SetTireMarks(bool playing) {
    for (auto& ref : tireMarks) {
        if (Platform::ParticleEffect* marks = ref.Get()) {
            if (playing) {
                marks->Play();
            } else {
                marks->Stop();
            }
        }
    }
}

// Setting active moves Update from WheelPhysicsStep to RidingStep. The car camera is ranked one
// below the chase camera, an order LevelComplete turns round. Without a controller the ride still
// starts, and only the steps after that check are left out.
void CarController::StartRiding() {
    SetGpsLine(currentClient.Get() != nullptr);
    active = true;
    if (Platform::VirtualCamera* carCamera = virtualCameraCar.Get()) {
        if (Platform::VirtualCamera* chase = virtualCamera.Get()) carCamera->priority = chase->priority - 1;
    }
    SetGuideLineVisible(true);
    triggerCheckEnemy = true;

    GameController* controller = gameController.Get();
    if (!controller) return;
    controller->alternativeCar = false;
    if (Platform::Text* levelText = RideInterface::CurrentLevelText(controller->uIManager.Get())) {
        if (auto* group = levelText->GetComponentInParent<Platform::CanvasGroup>()) {
            Platform::Tween::Fade(*group, 1.f, 1.f);
        }
    }
    RideLinks::StartSpeedTracking(*controller);
}

// OnLevelFinished is raised first, before the speed is zeroed and active is cleared, so its
// listeners must not count on a stopped car. Clearing active hands the car to WheelPhysicsStep.
void CarController::LevelComplete() {
    OnLevelFinished.Raise();
    if (Platform::VirtualCamera* carCamera = virtualCameraCar.Get()) {
        if (Platform::VirtualCamera* chase = virtualCamera.Get()) carCamera->priority = chase->priority + 1;
    }
    Platform::Haptics::Instance().Success();

    GameController* controller = gameController.Get();
    Platform::Camera* camera = mainCamera.Get();
    if (!camera) camera = Platform::Camera::main();
    if (controller && camera) {
        if (Platform::SceneObject* confetti = controller->confettiScreen.Get()) {
            // Made a child of the camera, so the local position below keeps it in the same place
            // in view as the camera moves.
            Platform::SceneObject& shown = Platform::Instantiate(*confetti, &camera->gameObject());
            shown.transform().SetLocalPosition(Vec3(0.f, 2.3f, 3.45f));
            shown.transform().SetLocalRotation(Platform::Euler(180.f, 0.f, 0.f));
            shown.SetActive(true);
        }
    }
    SetGuideLineVisible(false);
    if (Platform::AudioSource* audio = finishLevelAudio.Get()) audio->Play();
    SetRouteSpeed(0.f);
    active = false;
}

void CarController::LoseCameraFocus() {
    if (Platform::VirtualCamera* carCamera = virtualCameraCar.Get()) {
        carCamera->follow.Reset();
        carCamera->lookAt.Reset();
    }
}

// The car keeps its own copy of these figures, so a changed upgrade reaches SpeedStep only after
// this is called. Without a controller the old values stay.
void CarController::UpdateStats() {
    GameController* controller = gameController.Get();
    if (!controller) controller = GameController::Instance();
    if (!controller) return;
    maxSpeed = controller->CalculateMaxSpeed();
    braking = controller->CalculateBrake();
    acceleration = controller->CalculateAcceleration();
}

// Puts the car at the mover's position, turned along the route, and stops it. For a tangent along
// an axis the yaw works out as 0 for +z, 90 for +x and -180 for -z. initialized is set even
// without a mover, which lets Update begin.
void CarController::RotateTarget() {
    if (Platform::RouteMover* mover = trs.Get()) {
        const Vec3 tangent = mover->tangent();
        transform().SetPosition(mover->position() + Vec3(0.f, verticalOffset, 0.f));
        const float yaw = tangent.x * 90.f + Platform::Clamp(tangent.z, -1.f, 0.f) * 180.f;
        transform().SetRotation(Platform::Euler(tangent.y * -55.f, yaw, 0.f));
        mover->speed = 0.f;
    }
    initialized = true;
}

// Points the copied references at the matching objects of the clone. A new reference to a part of
// the car needs an entry here, or a cloned car would go on using the part of the one it was copied
// from.
void CarController::RemapRefs(const Platform::CloneMap& map) {
    for (auto* ref : {&trs, &brakeCheckTrs}) map.Remap(*ref);
    map.Remap(brakeCheckGO);
    map.Remap(stopLights);
    map.Remap(brakeTrails);
    map.Remap(tireMarks);
    map.Remap(tireMeshes);
    map.Remap(wheelColliders);
    for (auto* ref : {&virtualCamera, &virtualCameraCar, &virtualCameraTutorial, &cameraBody, &cameraAim}) {
        map.Remap(*ref);
    }
    map.Remap(mainCamera);
    map.Remap(engineSynth);
    map.Remap(levelManager);
    map.Remap(rb);
    map.Remap(groundColliders);
    for (auto* ref :
         {&enterCarAudio, &moneyAudio, &carImpactAudio, &pedestrianImpactAudio, &finishLevelAudio, &blowerAudio}) {
        map.Remap(*ref);
    }
    map.Remap(clientControllers);
    map.Remap(currentClient);
    map.Remap(roadRenderer);
    map.Remap(splitterPolyline);
    map.Remap(blowerContainer);
}

}  // namespace Tavrix
