// CarController: the blower power-up. Armed, the car drives through everything; the first time a crossing car or
// a pedestrian comes into its proximity box, a blast throws every hazard nearby off the road, with a moment of
// slow motion, and the car collides again once the blast is over.
#include <vector>

#include "car/CarController.h"
#include "game/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RagdollRig.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"
#include "traffic/AICarController.h"
#include "traffic/PedestrianController.h"

namespace Tavrix {

using Platform::Vec3;

namespace {

constexpr float kBlowerBoxShrink = 1.9f;  // the box tested is a little smaller than the proximity box
constexpr float kBlastRadius = 25.f;
constexpr float kGroundOffSeconds = 0.1f;
constexpr float kSlowMotionScale = 0.35f;
constexpr float kSlowMotionInSeconds = 0.2f;
constexpr float kSlowMotionHoldSeconds = 0.6f;
constexpr float kSlowMotionOutSeconds = 1.f;

// A hazard the blast throws, found by the controller that drives it: a crossing car's model collider sits on the
// model, a child of the car's controller; a pedestrian's body collider sits on its character, a grandchild of its
// controller. The car is looked for first: an obstacle group may hold both.
struct BlastTarget {
    Platform::Ref<Platform::Collider> collider;
    Platform::Ref<AICarController> car;
    Platform::Ref<PedestrianController> pedestrian;
};

BlastTarget Classify(Platform::Collider& collider) {
    BlastTarget target;
    target.collider = &collider;
    Platform::SceneObject* parent = collider.gameObject().parentObject();
    if (parent) target.car = parent->GetComponent<AICarController>();
    if (target.car) return target;
    Platform::SceneObject* grandparent = parent ? parent->parentObject() : nullptr;
    if (grandparent) target.pedestrian = grandparent->GetComponent<PedestrianController>();
    return target;
}

Vec3 HorizontalDirection(const Vec3& from, const Vec3& to) {
    Vec3 d = to - from;
    d.y = 0.f;
    const float length = glm::length(d);
    return length > 1e-4f ? d / length : Vec3(0.f);
}

}  // namespace

void CarController::ActivateBlower() {
    isInBlowerMode = true;
    checkBlower = true;
    if (Platform::SceneObject* blower = blowerContainer.Get()) blower->SetActive(true);
    const Platform::BoxCollider* proximity = nullptr;
    for (Platform::BoxCollider* box : GetComponentsInChildren<Platform::BoxCollider>(true)) {
        if (box->isTrigger) {
            proximity = box;
        } else {
            box->SetEnabled(false);
        }
    }
    if (proximity) {
        blowerSize = proximity->size;
        // Kept in the car's own frame: the proximity box may sit on a child object.
        blowerCenterOffset =
            transform().InverseTransformPoint(proximity->transform().TransformPoint(proximity->center));
    } else {
        Platform::Log::Error("car '", gameObject().name,
                             "' has no proximity box; its blower tests a box of its own size");
    }
}

void CarController::FixedUpdate() {
    if (checkBlower) Blow();
}

void CarController::Blow() { StartSequence(BlowAttempt()); }

Platform::TimedSequence CarController::BlowAttempt() {
    co_await Platform::NextFrame{};
    // Another attempt of the same frame has already blasted: one blower blasts once.
    if (!checkBlower) co_return;
    const Platform::Quat turn = transform().rotation();
    const Vec3 center = transform().TransformPoint(blowerCenterOffset);
    const std::vector<Platform::Collider*> near = Platform::Physics::OverlapBox(
        center, blowerSize / kBlowerBoxShrink, turn, Platform::LayerMask(obstacleLayerMask),
        Platform::QueryTriggerInteraction::Ignore);
    if (near.empty()) co_return;
    checkBlower = false;
    co_await BlowerBlast();
}

Platform::TimedSequence CarController::BlowerBlast() {
    GameController* controller = gameController.Get();
    if (!controller) controller = GameController::Instance();
    const float blowerTime = controller ? controller->blowerTime : 2.f;
    const Platform::Transform& car = transform();

    if (Platform::ObjectTemplate* particles = controller ? controller->blowerParticles : nullptr) {
        const float yaw = car.eulerAngles().y;
        Platform::Instantiate(*particles, car.position() + car.forward() + Vec3(0.f, 1.f, 0.f),
                              Platform::Euler(90.f, yaw, 0.f), &gameObject());
    }
    // The ground lets go of the hazards for a moment, so the blast lifts them instead of scraping them along.
    std::vector<Ref<Platform::Collider>> ground;
    for (const Ref<Platform::Collider>& ref : groundColliders) {
        if (Platform::Collider* collider = ref.Get(); collider && collider->enabled()) {
            collider->SetEnabled(false);
            ground.push_back(ref);
        }
    }
    Platform::Sequence::Create()
        .AppendInterval(kGroundOffSeconds)
        .AppendCallback([ground] {
            for (const Ref<Platform::Collider>& ref : ground) {
                if (Platform::Collider* collider = ref.Get()) collider->SetEnabled(true);
            }
        })
        .SetUpdate(true);
    if (Platform::AudioSource* audio = blowerAudio.Get()) audio->Play();
    if (controller && controller->blowerSlowMo) {
        // On real time, so the slow motion lasts its own length however slow the game runs meanwhile.
        slowmoSequence.Kill();
        auto timeScale = [] { return Platform::Time::timeScale(); };
        auto setTimeScale = [](float s) { Platform::Time::SetTimeScale(s); };
        slowmoSequence =
            Platform::Sequence::Create()
                .Append(Platform::Tween::To(timeScale, setTimeScale, kSlowMotionScale, kSlowMotionInSeconds)
                            .SetEase(Platform::Ease::InSine))
                .AppendInterval(kSlowMotionHoldSeconds)
                .Append(Platform::Tween::To(timeScale, setTimeScale, 1.f, kSlowMotionOutSeconds)
                            .SetEase(Platform::Ease::OutSine))
                .SetUpdate(true);
    }

    std::vector<BlastTarget> targets;
    for (Platform::Collider* collider : Platform::Physics::OverlapSphere(
             car.TransformPoint(blowerCenterOffset), kBlastRadius, Platform::LayerMask(obstacleLayerMask))) {
        if (!collider->CompareTag("Enemy")) continue;
        BlastTarget target = Classify(*collider);
        if (target.car || target.pedestrian) targets.push_back(std::move(target));
    }
    Platform::Log::Info("blower: the blast throws ", targets.size(), " hazards (frame ", Platform::Time::frameCount(),
                        ")");
    const Vec3 origin = car.position();
    const double start = Platform::Time::unscaledTime();
    auto elapsed = [start] { return static_cast<float>(Platform::Time::unscaledTime() - start); };
    // The hazards switch their own colliders: off, back for a while, off again once they are well away.
    const float colliderTime = blowerTime * 2.f;

    bool firstPass = true;
    while (elapsed() < blowerTime) {
        for (BlastTarget& target : targets) {
            // A hazard gone since the blast began (its level rebuilt, its object destroyed) is skipped.
            if (!target.collider) continue;
            if (PedestrianController* walker = target.pedestrian.Get()) {
                if (firstPass) {
                    // Thrown as by a hit: off its route and limp, so the push lands on its ragdoll.
                    walker->OnPlayerCollision();
                    walker->DisableCollider(colliderTime);
                }
                const Vec3 d = HorizontalDirection(origin, target.collider->transform().position());
                co_await Platform::NextPhysicsStep{};
                walker = target.pedestrian.Get();
                Platform::RagdollRig* rig = walker ? walker->ragdollRig.Get() : nullptr;
                Platform::Rigidbody* body = rig ? rig->MuscleRigidbody(0) : nullptr;
                if (!body) continue;
                if (firstPass) {
                    body->AddForce((d + Vec3(0.f, 0.6f, 0.f)) * 75.f, Platform::ForceMode::VelocityChange);
                } else {
                    body->AddForce((d + Vec3(0.f, 0.5f, 0.f)) * 220.f, Platform::ForceMode::Acceleration);
                }
            } else if (AICarController* traffic = target.car.Get()) {
                if (firstPass) {
                    traffic->LeaveRoute();
                    traffic->DisableCollider(colliderTime);
                }
                traffic->ActivatePhysics();
                co_await Platform::NextPhysicsStep{};
                traffic = target.car.Get();
                Platform::Rigidbody* body = traffic ? traffic->rb.Get() : nullptr;
                Platform::Collider* collider = target.collider.Get();
                if (!body || !collider) continue;
                const Vec3 d = HorizontalDirection(origin, collider->transform().position());
                if (firstPass) {
                    body->AddForce((d + Vec3(0.f, 0.2f, 0.f)) * 10.f, Platform::ForceMode::VelocityChange);
                } else {
                    body->AddForce((d + Vec3(0.f, 0.5f, 0.f)) * 40.f, Platform::ForceMode::Acceleration);
                }
            }
        }
        firstPass = false;
        co_await Platform::EndOfFrame{};
    }

    isInBlowerMode = false;
    for (Platform::BoxCollider* box : GetComponentsInChildren<Platform::BoxCollider>(true)) {
        if (!box->isTrigger) box->SetEnabled(true);
    }
    if (Platform::SceneObject* blower = blowerContainer.Get()) blower->SetActive(false);
}

}  // namespace Tavrix
