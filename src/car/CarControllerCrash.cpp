// CarController: what happens when the car touches a hazard (the crash and its effects), the proximity trigger that
// makes a hazard physical just before contact, and the first level's two tutorial stops.
#include <algorithm>
#include <string>

#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "game/GameController.h"
#include "passengers/ClientController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/VirtualCamera.h"
#include "platform/services/Haptics.h"
#include "platform/tween/Tween.h"
#include "platform/widgets/Animator.h"
#include "traffic/AICarController.h"
#include "traffic/PedestrianController.h"
#include "ui/UIManager.h"

namespace Tavrix {

using Platform::Vec3;

namespace {
constexpr float kNearbyRadius = 5.f;  // what a crash throws about
constexpr float kExplosionForce = 125.f;
constexpr float kExplosionRadius = 1.f;
constexpr float kExplosionUpwards = 0.5f;
// Each wheel's crash torque is the car's speed times this: speed 4 gives 4 * 200 = 800.
constexpr float kCrashTorqueFactor = 200.f;
// Share of the route speed that carries over into the physics body: 12 on the route becomes 12 * 5
// / 6 = 10 along the car's forward axis.
constexpr float kCrashKeptSpeed = 5.f / 6.f;
constexpr float kCrashSteerSeconds = 0.6f;
constexpr float kPoliceStopSeconds = 5.f;
constexpr float kPedestrianStopSeconds = 2.f;
constexpr float kZoneStopSpeed = 0.5f;  // stopping this slowly inside the police zone counts as the stop
constexpr float kZoneHintSpeed = 2.f;   // slow enough in the pedestrian zone: the brake hint has done its work
constexpr float kTutorialMessageSeconds = 2.f;

// A uniformly random clip of `clips` (none: silence).
void PlayOneOf(Platform::AudioSource& audio, const std::vector<std::shared_ptr<Platform::AudioClip>>& clips) {
    // This guard has to come first: an empty list has no element for the index below to pick.
    if (clips.empty()) return;
    // The index stays valid only if the integer Range leaves out its upper bound: three clips must
    // give 0, 1 or 2.
    audio.clip = clips[static_cast<std::size_t>(Platform::Random::Range(0, static_cast<int>(clips.size())))];
    if (audio.clip) audio.Play();
}
constexpr const char* kCopsMessage = "Cops! Brake!";
constexpr const char* kPedestriansMessage = "Pedestrians! Brake!";

// Looks exactly one level up, so the collider must sit on a direct child of the object that
// carries the AICarController. At any other depth the result is null and the hit is not treated as
// a traffic car.
AICarController* TrafficCarOf(const Platform::Collider& c) {
    Platform::SceneObject* parent = c.gameObject().parentObject();
    return parent ? parent->GetComponent<AICarController>() : nullptr;
}

// Looks exactly two levels up, one more than TrafficCarOf. Moving a pedestrian's colliders to
// another depth makes both the crash and the proximity trigger stop recognising it.
PedestrianController* PedestrianOf(const Platform::Collider& c) {
    Platform::SceneObject* parent = c.gameObject().parentObject();
    Platform::SceneObject* grandparent = parent ? parent->parentObject() : nullptr;
    return grandparent ? grandparent->GetComponent<PedestrianController>() : nullptr;
}

void SetShown(const Platform::Ref<Platform::SceneObject>& object, bool shown) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(shown);
}

// Returns null when there are too few children. The pointer is borrowed: the parent's child list
// keeps the ownership.
Platform::SceneObject* ChildOf(Platform::SceneObject& o, std::size_t index) {
    return o.children().size() > index ? o.children()[index].get() : nullptr;
}
}  // namespace

// Picks a side with even odds, then a size within that side's range, so the result is never a
// near-straight angle between -10 and 10 degrees.
int CarController::CrashSteeringAngle() {
    return Platform::Random::Value() < 0.5f ? Platform::Random::Range(10, 45) : Platform::Random::Range(-45, -10);
}

// Reads the kind that OnCollisionEnter stored just before Crash(). The strings are literals, so
// the returned pointer stays valid for good.
const char* CarController::lastHitDescription() const {
    switch (crashHit) {
        case HitKind::Car:
            return "a car";
        case HitKind::Pedestrian:
            return "a pedestrian";
        default:
            return "a hazard";
    }
}

void CarController::OnCollisionEnter(const Platform::Collision& collision) {
    if (isInBlowerMode || !collision.collider) return;
    if (!collision.collider->CompareTag("Enemy")) return;
    // Sampled before the effects run. A car that is not riding, such as one already crashed, still
    // produces effects on contact but does not go through Crash() again.
    const bool riding = active;
    HitEffects(collision);
    if (!riding) return;
    crashHit = TrafficCarOf(*collision.collider)   ? HitKind::Car
               : PedestrianOf(*collision.collider) ? HitKind::Pedestrian
                                                   : HitKind::Other;
    // Must be read before Crash(), which detaches the car from the route mover.
    if (Platform::RouteMover* mover = trs.Get()) crashDistance = mover->distance;
    Crash();
}

// Plays the consequences of one contact without ending the ride; that is left to Crash(). The
// caller must already have checked that collision.collider is not null. A collider that belongs to
// neither a traffic car nor a pedestrian only gets the camera change.
void CarController::HitEffects(const Platform::Collision& collision) {
    Platform::Collider& other = *collision.collider;
    // Without a reported contact point the hazard's own position stands in as the centre of the
    // blast.
    const Vec3 contact = collision.contactCount() > 0 ? collision.GetContact(0).point : other.transform().position();

    if (Platform::VirtualCamera* carCamera = virtualCameraCar.Get()) {
        // One above the chase camera, whatever its value: a chase priority of 10 gives the car
        // camera 11.
        if (Platform::VirtualCamera* chase = virtualCamera.Get()) carCamera->priority = chase->priority + 1;
    }
    GameController* controller = gameController.Get();

    if (AICarController* traffic = TrafficCarOf(other)) {
        Platform::Haptics::Instance().Failure();
        // Lets physics move the car from here on; a kinematic body would ignore the explosion
        // force applied below.
        if (Platform::Rigidbody* body = rb.Get()) body->isKinematic = false;
        if (active) traffic->OnPlayerCollision();
        if (particleBangTemplate) {
            Platform::Instantiate(*particleBangTemplate, other.transform().position() + Platform::kUp * 3.f,
                                  Platform::Quat(1.f, 0.f, 0.f, 0.f));
        }
        if (Platform::AudioSource* audio = carImpactAudio.Get(); audio && controller) {
            PlayOneOf(*audio, controller->carImpactSound);
        }
        if (DailyChallengesController* challenges = controller ? controller->dailyChallengesController.Get() : nullptr) {
            challenges->IncrementProgress(1, ChallengeTypes::HitCars);
        }
        // Everything near the contact flies apart, each body once.
        std::vector<Platform::Rigidbody*> thrown;
        // The query returns colliders, not bodies, so a hazard built from several colliders can
        // turn up several times. The thrown list keeps such a body from being pushed once per
        // collider.
        for (Platform::Collider* c : Platform::Physics::OverlapSphere(contact, kNearbyRadius)) {
            Platform::Rigidbody* body = c->attachedRigidbody();
            // Colliders without a rigidbody, such as fixed scenery, have nothing to push and are
            // skipped.
            if (!body || std::find(thrown.begin(), thrown.end(), body) != thrown.end()) continue;
            thrown.push_back(body);
            // Acceleration mode leaves mass out of the result, so a heavy car and a light prop at
            // the same place get the same push.
            body->AddExplosionForce(kExplosionForce, contact, kExplosionRadius, kExplosionUpwards,
                                    Platform::ForceMode::Acceleration);
        }
    }

    if (PedestrianController* pedestrian = PedestrianOf(other)) {
        // The flag limits the vibration and the fall to the first contact. The particles and the
        // sound below lie outside this check and repeat with each new contact.
        if (!pedestrian->hasColided) {
            Platform::Haptics::Instance().Failure();
            pedestrian->hasColided = true;
            // A real contact: only now does the pedestrian fall limp.
            pedestrian->OnPlayerCollision();
        }
        if (particlePowTemplate) {
            Platform::Rigidbody* body = other.attachedRigidbody();
            // Prefers the position of the body that was hit and falls back on the collider's
            // transform when it has none.
            const Vec3 at = body ? body->position() : other.transform().position();
            Platform::Instantiate(*particlePowTemplate, at + Platform::kUp, Platform::Quat(1.f, 0.f, 0.f, 0.f));
        }
        if (Platform::AudioSource* audio = pedestrianImpactAudio.Get(); audio && controller) {
            PlayOneOf(*audio, controller->pedestrianImpactSound);
        }
    }
}

// Turns the ride into a physics wreck: the game is told first, then the body is released and
// launched, the front of the wheel list is steered aside, and the route mover lets go. The caller
// must have stored crashHit and crashDistance by then.
void CarController::Crash() {
    if (ClientController* client = currentClient.Get()) client->oneStartSequence.Kill();
    // Taken before GameOver() and the listeners run, so nothing they change can alter the launch
    // speed used further down.
    const float routeSpeed = RouteSpeed();
    if (GameController* controller = gameController.Get()) controller->GameOver();
    // Listeners run before the lines below set crashed and clear active, so they should not rely
    // on either to recognise the crash.
    OnCrashed.Raise();

    if (Platform::EngineSoundSynth* synth = engineSynth.Get()) synth->masterVolume = 0.f;
    crashed = true;
    SetGuideLineVisible(false);
    Platform::Rigidbody* body = rb.Get();
    // Has to precede AddForce, because a kinematic body does not respond to forces. HitEffects
    // releases the body only for traffic cars, so other hazards depend on this line.
    if (body) body->isKinematic = false;
    for (auto& ref : wheelColliders) {
        if (Platform::WheelCollider* wheel = ref.Get()) wheel->motorTorque = speed * kCrashTorqueFactor;
    }
    // VelocityChange adds the speed directly, independent of the car's mass.
    if (body) body->AddForce(transform().forward() * routeSpeed * kCrashKeptSpeed, Platform::ForceMode::VelocityChange);

    const auto angle = static_cast<float>(CrashSteeringAngle());
    // Only the first two entries of wheelColliders are steered, so the order of that list matters.
    // A shorter list is fine.
    for (std::size_t i = 0; i < 2 && i < wheelColliders.size(); ++i) {
        Platform::Ref<Platform::WheelCollider> wheel = wheelColliders[i];
        if (!wheel) continue;
        // The lambdas hold their own copy of the reference, because the tween outlives this loop.
        // Both check it on each use, so a wheel destroyed within the 0.6 seconds is simply left
        // alone.
        Platform::Tween::To([wheel]() { return wheel ? wheel->steerAngle : 0.f; },
                            [wheel](float a) {
                                if (Platform::WheelCollider* w = wheel.Get()) w->steerAngle = a;
                            },
                            angle, kCrashSteerSeconds)
            .SetTarget(wheel.Get());
    }
    // From here the route no longer positions the car; otherwise mover and physics would both
    // drive the same transform.
    if (Platform::RouteMover* mover = trs.Get()) mover->ClearMovedObject();
    t = 0.f;
    // Closes the crash: OnCollisionEnter reads this flag and will not call Crash() again until a
    // new ride sets it.
    active = false;
}

bool CarController::TutorialVolumesListen(const GameController& controller) const {
    // A revived car pushed through the stops behind the loading cover is not riding into them.
    return controller.LevelTeachesStops() && controller.currentReviveCheckpoint < 2 && !controller.carIsRestarting;
}

void CarController::OnTriggerEnter(Platform::Collider& other) {
    GameController* controller = gameController.Get();
    if (isInBlowerMode || !controller) return;
    if (TutorialVolumesListen(*controller)) TutorialVolumeEntered(other, *controller);
    // Runs on every level, whether or not the tutorial volumes are listening.
    WakeUpObstacle(other);
}

void CarController::WakeUpObstacle(Platform::Collider& other) {
    // Only solid hazard colliders count; a hazard's own trigger volumes do not wake it.
    // triggerCheckEnemy switches the whole mechanism off.
    if (other.isTrigger || !other.CompareTag("Enemy") || !triggerCheckEnemy) return;
    if (AICarController* traffic = TrafficCarOf(other)) traffic->ActivatePhysics();
    if (PedestrianController* pedestrian = PedestrianOf(other)) pedestrian->ActivatePhysics();
}

// Handles two nested volumes. The outer zone warns the player and shows the brake hint; the hard
// stop inside it forces the halt on whoever has not braked by then. tutorialIndex tells which stop
// is due: 0 for the police, 1 for the pedestrians, 2 or more for none.
void CarController::TutorialVolumeEntered(Platform::Collider& other, GameController& controller) {
    Platform::SceneObject& volume = other.gameObject();
    if (volume.CompareTag("tutorialStopTrigger")) {
        // One stop at a time: the handle stays set until the running sequence clears it as its
        // last step.
        if (tutorialTriggerCoroutine) return;
        Platform::SceneObject* parent = volume.parentObject();
        // The hard stop is child 0 of its zone and the officer child 1, so the officer is reached
        // through the shared parent. OnTriggerStay relies on the same child order.
        Platform::Ref<Platform::SceneObject> target = parent ? ChildOf(*parent, 1) : nullptr;
        if (controller.tutorialIndex == 0) {
            // With an officer present the sequence waits for tutorialGo; the five seconds only
            // count if the target is missing.
            tutorialTriggerCoroutine = StartSequence(TutorialTriggerCoroutine(target, kPoliceStopSeconds));
        } else if (controller.tutorialIndex == 1) {
            // No target is passed, so this stop ends on time alone, after two seconds.
            tutorialTriggerCoroutine = StartSequence(TutorialTriggerCoroutine(nullptr, kPedestrianStopSeconds));
        }
        return;
    }
    // Remembering the last zone keeps a repeated entry into the same one from showing the message
    // and starting the animation again.
    if (!volume.CompareTag("tutorialStopZoneTrigger") || lastTutorialZone.Get() == &volume) return;
    lastTutorialZone = &volume;
    // The hint asks for a stop: with both stops behind the player there is none to ask for.
    const bool stopAhead = controller.tutorialIndex < 2;
    if (UIManager* ui = controller.uIManager.Get(); ui && stopAhead) SetShown(ui->brakeText, true);
    if (ClientController* client = currentClient.Get()) {
        if (controller.tutorialIndex == 1) client->CustomMessage(kPedestriansMessage, kTutorialMessageSeconds);
        if (controller.tutorialIndex == 0) client->CustomMessage(kCopsMessage, kTutorialMessageSeconds);
    }
    if (Platform::SceneObject* officer = ChildOf(volume, 1)) {
        if (auto* animator = officer->GetComponentInChildren<Platform::Animator>(true)) animator->SetTrigger("stop");
    }
    Platform::Log::Info(controller.tutorialIndex == 0 ? "tutorial: police stop ahead"
                                                      : "tutorial: pedestrian crossing ahead");
}

void CarController::OnTriggerExit(Platform::Collider& other) {
    // Past the zone the stop it asked for is behind the car, made or not: the hint goes with it.
    if (!other.CompareTag("tutorialStopZoneTrigger")) return;
    GameController* controller = gameController.Get();
    if (UIManager* ui = controller ? controller->uIManager.Get() : nullptr) SetShown(ui->brakeText, false);
}

void CarController::OnTriggerStay(Platform::Collider& other) {
    GameController* controller = gameController.Get();
    if (!controller || !controller->LevelTeachesStops() || !other.CompareTag("tutorialStopZoneTrigger")) return;
    // While a stop is running the car is slow as well, and without this check the same halt would
    // start another sequence.
    if (tutorialTriggerCoroutine) return;
    Platform::SceneObject& zone = other.gameObject();
    const float v = RouteSpeed();
    bool acted = false;
    // Slowing below 2 is enough here: the hint goes and the hard stop is switched off, but no stop
    // sequence starts.
    if (controller->tutorialIndex == 1 && v < kZoneHintSpeed) {
        if (UIManager* ui = controller->uIManager.Get()) SetShown(ui->brakeText, false);
        if (Platform::SceneObject* hardStop = ChildOf(zone, 0)) {
            auto* volume = hardStop->GetComponent<Platform::Collider>();
            // The collider is disabled further down, so this check makes the message appear once
            // rather than on each call while the car stays in the zone.
            if (volume && volume->enabled()) Platform::Log::Info("tutorial: slowed down for the pedestrians in time");
        }
        acted = true;
    } else if (controller->tutorialIndex == 0 && v < kZoneStopSpeed) {
        Platform::SceneObject* officer = ChildOf(zone, 1);
        // If the zone has no officer, the car itself becomes the target. The target is then never
        // null, and the sequence takes its wait-for-go branch.
        Platform::Ref<Platform::SceneObject> target = officer ? officer : &gameObject();
        tutorialTriggerCoroutine = StartSequence(TutorialTriggerCoroutine(target, kPoliceStopSeconds));
        acted = true;
    }
    // Whoever brakes in time is not stopped a second time by the hard stop.
    if (acted) {
        if (Platform::SceneObject* hardStop = ChildOf(zone, 0)) {
            if (auto* volume = hardStop->GetComponent<Platform::Collider>()) volume->SetEnabled(false);
        }
    }
}

// Holds the car through autoStop, waits, then releases it and advances the tutorial. A target
// means waiting for tutorialGo up to tutorialStopLimit seconds; no target means waiting for the
// given time.
Platform::TimedSequence CarController::TutorialTriggerCoroutine(Platform::Ref<Platform::SceneObject> target,
                                                                float time) {
    GameController* controller = gameController.Get();
    if (UIManager* ui = controller ? controller->uIManager.Get() : nullptr) SetShown(ui->brakeText, false);
    autoStop = true;
    // Copied up front because the controller's index is raised before the final message, which
    // still needs the number of the stop just made.
    const int index = controller ? controller->tutorialIndex : 0;
    // Decided once, so the camera raised before the wait is also the one lowered after it.
    const bool focus = controller && index == 0 && controller->tutorialCameraFocus == 1;
    if (focus) {
        if (Platform::VirtualCamera* tutorial = virtualCameraTutorial.Get()) {
            if (Platform::VirtualCamera* chase = virtualCamera.Get()) tutorial->priority = chase->priority + 1;
        }
    }
    Platform::Log::Info(index == 0 ? "tutorial: stopped for the police" : "tutorial: stopped for the pedestrians");

    if (target) {
        if (Platform::VirtualCamera* tutorial = virtualCameraTutorial.Get()) tutorial->SetLookAt(&target->transform());
        // Unscaled time keeps the limit running even if the game's time scale is slowed or zero,
        // so the car cannot be held here forever.
        const double giveUpAt = Platform::Time::unscaledTime() + static_cast<double>(tutorialStopLimit);
        co_await Platform::WaitUntil{
            [this, giveUpAt] { return tutorialGo || Platform::Time::unscaledTime() >= giveUpAt; }};
        if (!tutorialGo) {
            Platform::Log::Error("tutorial: no hazard passed the officer in ", tutorialStopLimit,
                                 " s; the car is waved on");
        }
        // Looked up again after the wait, since the officer may have been destroyed in the
        // meantime.
        if (Platform::SceneObject* officer = target.Get()) {
            if (auto* animator = officer->GetComponentInChildren<Platform::Animator>(true)) animator->SetTrigger("go");
        }
        co_await Platform::WaitRealSeconds{1.f};
    } else {
        // The last second is waited separately: 5 becomes 4 + 1 and 2 becomes 1 + 1. Times below 1
        // still last one second, because the first part is clamped to 0.
        co_await Platform::WaitRealSeconds{std::max(0.f, time - 1.f)};
        co_await Platform::WaitRealSeconds{1.f};
    }

    if (focus) {
        if (Platform::VirtualCamera* tutorial = virtualCameraTutorial.Get()) {
            // One below the chase camera hands the view back: with a chase priority of 10 the
            // tutorial camera goes from 11 to 9.
            if (Platform::VirtualCamera* chase = virtualCamera.Get()) tutorial->priority = chase->priority - 1;
        }
    }
    autoStop = false;
    if (controller) controller->tutorialIndex += 1;
    Platform::Log::Info("tutorial: stop ", index + 1, " done, riding on");
    // Cleared last, because the trigger handlers take a set handle to mean that a stop is still in
    // progress.
    tutorialTriggerCoroutine = {};
}

}  // namespace Tavrix
