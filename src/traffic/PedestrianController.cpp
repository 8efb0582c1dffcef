/*
 * Takes a pedestrian from a random character pick through its walk and fright to its fall. Start
 * builds the character, hands it to the route mover and leaves the mover off; Update then compares
 * the revive checkpoint and the player's car with the walker's settings and queues StartMoving as
 * a delayed invoke. From there the methods work through two shared values: speed is the pace
 * wanted now, and defaultSpeed is the pace ResetJump returns to. CheckForJump raises the first,
 * KeepMeeting revises both, and CrossingStep eases the mover towards speed. OnPlayerCollision ends
 * the walk by handing the body to the ragdoll.
 */
#include "traffic/PedestrianController.h"

#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RagdollRig.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/route/RouteMover.h"
#include "platform/tween/Tween.h"
#include "platform/widgets/Animator.h"
#include "traffic/HazardHeading.h"
#include "traffic/ObstacleGroupController.h"
#include "traffic/StartReach.h"

namespace Tavrix {

using Platform::Vec3;

namespace {
constexpr float kLookAheadRadius = 0.3f;  // a car this close to the spot a step ahead stops the walker
constexpr float kWalkRate = 7.f;          // a clear way brings the walker back to pace smoothly
constexpr float kLimpColliderSeconds = 10.f;
const Vec3 kScareBoxHalfExtents{7.f, 1.f, 0.1f};  // 14 along the road, 2 high, 0.2 deep
constexpr const char* kHighlightProperty = "_Highlited";

// Gives null for a missing parent as well as a missing child, so lookups can be chained without a
// check at each level.
Platform::SceneObject* Child(Platform::SceneObject* o, std::size_t index) {
    return o && o->children().size() > index ? o->children()[index].get() : nullptr;
}
}  // namespace

// Invoke and IsInvoking find methods by these names, so the strings must match those used below.
// The cast on DisableCollider picks the overload without a parameter.
void PedestrianController::Awake() {
    DefineInvoke("StartMoving", static_cast<void (PedestrianController::*)()>(&PedestrianController::StartMoving));
    DefineInvoke("DisableCollider",
                 static_cast<void (PedestrianController::*)()>(&PedestrianController::DisableCollider));
}

void PedestrianController::OnEnable() {
    crashedToken = CarController::OnCrashed.Subscribe([this] { OnGameOver(); }, this);
}

void PedestrianController::OnDisable() { CarController::OnCrashed.Unsubscribe(crashedToken); }

// Looks the car up on each call and refreshes carController only when it differs, so callers
// should use the result rather than an older pointer. Null when there is no controller, no car or
// no CarController on it.
CarController* PedestrianController::CurrentCar() {
    GameController* controller = gameController.Get();
    Platform::SceneObject* car = controller ? controller->currentCar.Get() : nullptr;
    CarController* now = car ? car->GetComponent<CarController>() : nullptr;
    if (now != carController.Get()) carController = now;
    return now;
}

void PedestrianController::Start() {
    // The route (if any) is the first child; the character becomes the last.
    Platform::SceneObject* routeObject = Child(&gameObject(), 0);
    Platform::RouteMover* mover = routeObject ? routeObject->GetComponent<Platform::RouteMover>() : nullptr;

    // Both early returns leave trs and gameController unset, and Update does nothing without them.
    if (characters.empty()) {
        Platform::Log::Error("pedestrian '", gameObject().name, "' has no characters to draw from; none is shown");
        return;
    }
    const Character& entry =
        characters[static_cast<std::size_t>(Platform::Random::Range(0, static_cast<int>(characters.size())))];
    if (!entry.templateObject) {
        Platform::Log::Error("pedestrian '", gameObject().name, "' drew a character without a template");
        return;
    }
    Platform::SceneObject& character = Platform::Instantiate(*entry.templateObject, &gameObject());
    currentCharacterGO = &character;

    GameController* controller = GameController::Instance();
    gameController = controller;
    CurrentCar();
    scareSign = Platform::Resources::LoadTemplate("ScareSign");

    // The group's values replace the pedestrian's own, so hazards under one group share
    // checkpoints and crossing distance. Without a group the editor's values stay.
    if (isInteractable) {
        if (Platform::SceneObject* parent = gameObject().parentObject()) {
            if (auto* group = parent->GetComponent<ObstacleGroupController>()) {
                startCheckpoint = group->startCheckpoint;
                checkpoint = group->checkpoint;
                crossingDistance = group->positionOnAxis;
            }
        }
    }
    if (controller) {
        speed = defaultSpeed = ownSpeed = controller->obstaclePedestrianSpeed;
        // Delay and follow are scaled by the same factor, which keeps the group's spacing in
        // proportion: at 0.5, a delay of 2 s becomes 1 s and a follow of 0.6 s becomes 0.3 s.
        delay *= controller->obstaclePedestrianDelayMultiplier;
        startReach.follow *= controller->obstaclePedestrianDelayMultiplier;
    }

    trs = mover;
    if (mover) {
        mover->CalculateTangentsFromPositions();
        mover->SetMovedObject(&character.transform());
        mover->SetEnabled(false);
        StartSequence(PlaceCharacter());
    }

    // The jump is drawn once per pedestrian, not per encounter. A pedestrianJumpChance of 30
    // passes for draws 0 to 29; a chance of 0 never passes.
    const int chance = Platform::Random::Range(0, 100);
    willJump = controller && controller->pedestrianJumpChance > static_cast<float>(chance);

    Platform::SceneObject* model = Child(&character, 2);
    anim = model ? model->GetComponent<Platform::Animator>() : nullptr;
    if (Platform::Animator* animator = anim.Get()) {
        animator->SetEnabled(true);
        // The enum value is the index into animatorControllers; when the list is too short the
        // template's own controller stays.
        const auto index = static_cast<std::size_t>(pedestrianAnimations);
        if (index < animatorControllers.size()) animator->SetController(animatorControllers[index]);
        animator->updateMode = Platform::AnimatorUpdateMode::Normal;
        animator->cullingMode = Platform::AnimatorCullingMode::CullCompletely;
    }

    Platform::SceneObject* mesh = Child(model, 0);
    renderer = mesh ? mesh->GetComponent<Platform::Renderer>() : nullptr;
    if (Platform::Renderer* r = renderer.Get()) {
        if (entry.materials.empty()) {
            Platform::Log::Error("pedestrian '", gameObject().name, "' has no materials; it keeps the template's");
        } else {
            r->SetMaterial(entry.materials[static_cast<std::size_t>(
                               Platform::Random::Range(0, static_cast<int>(entry.materials.size())))],
                           0);
        }
    }

    Platform::SceneObject* body = Child(&character, 1);
    if (mover) {
        character.transform().SetPosition(mover->position());
        // Only a pedestrian with a route is hidden here; Update or StartMoving shows it again. A
        // standing one has no mover, Update skips it, and so it must stay visible from the start.
        if (Platform::Renderer* r = renderer.Get()) r->SetEnabled(false);
    }
    col = body ? body->GetComponent<Platform::Collider>() : nullptr;
    ragdollRig = body ? body->GetComponent<Platform::RagdollRig>() : nullptr;
    if (Platform::Collider* c = col.Get()) c->SetEnabled(false);
    if (body) {
        Platform::Rigidbody& bodyRb = body->GetOrAddComponent<Platform::Rigidbody>();
        bodyRb.isKinematic = true;
        bodyRb.useGravity = false;
        rb = &bodyRb;
    }
    // The muscles stay out of the physics world until a hit.
    if (Platform::RagdollRig* rig = ragdollRig.Get()) rig->SetEnabled(false);
}

// Turns the character along the route by yaw alone, so a sloping route does not tilt it. The zero
// speed also matters to Update, which starts an ambient walker on sight only while the mover's
// speed is 0.
Platform::TimedSequence PedestrianController::PlaceCharacter() {
    Platform::RouteMover* mover = trs.Get();
    Platform::SceneObject* character = currentCharacterGO.Get();
    if (mover && character) {
        character->transform().SetPositionAndRotation(mover->position(),
                                                      Platform::Euler(0.f, HazardYaw(mover->tangent()), 0.f));
        mover->speed = 0.f;
    }
    co_await Platform::NextFrame{};
}

void PedestrianController::Update() {
    GameController* controller = gameController.Get();
    Platform::RouteMover* mover = trs.Get();
    if (!controller || !mover || !currentCharacterGO) return;
    const int reached = controller->currentReviveCheckpoint;

    if (isInteractable) {
        Platform::SceneObject* group = gameObject().parentObject();
        // Retires the whole group, siblings included. With checkpoint 4 that happens once the
        // player's checkpoint is 7, or already at 5 with destroyImmediately.
        if (group && (checkpoint + 2 < reached || (destroyImmediately && checkpoint < reached))) {
            group->SetActive(false);
            return;
        }
        // StartPending keeps a new invoke from being queued on every frame while the delay runs.
        if (reached == startCheckpoint && !triggerStart && !started && !StartPending()) Invoke("StartMoving", delay);
        // KeepMeeting goes first so that CrossingStep works with this frame's pace and has the
        // last word on the mover when a car blocks the way.
        if (started && meetsPlayer) KeepMeeting(*mover);
        if (highlighted && started) CrossingStep(Platform::Time::deltaTime());
    } else {
        if (checkpoint + 3 < reached) {
            gameObject().SetActive(false);
            return;
        }
        if (!started && !StartPending()) {
            Platform::Renderer* r = renderer.Get();
            const bool seen = r && r->IsVisible() && mover->speed == 0.f && isMovable;
            if (seen || controller->autoStartAI) {
                mover->moveObject = true;
                Invoke("StartMoving", delay);
            }
        }
    }
    if (triggerStart && !started && !StartPending()) {
        // Hazards that start on their own do not wait for the player.
        if (controller->autoStartAI) {
            Invoke("StartMoving", delay);
        } else if (isMovable) {
            // Take a delay of 1 s, an own speed of 2, toLane 4 and follow 0: the hazard needs 1 +
            // 0.15 + 2 = 3.15 s. A car due in 2.65 s cuts the delay to 0.5 s; one due in 1.15 s
            // removes it and raises the pace to 4, the upper limit of twice its own.
            const HazardStart plan = PlanStartForPlayer(*controller, crossingDistance, startReach, ownSpeed, delay);
            if (plan.go) {
                speed = defaultSpeed = plan.speed;
                // Set whenever the hazard is timed, even if the fixed road reach set it off.
                meetsPlayer = startReach.toLane > 0.f;
                Invoke("StartMoving", plan.delay);
            }
        }
    }
    if (reached == checkpoint) {
        if (Platform::Renderer* r = renderer.Get(); r && !r->enabled()) r->SetEnabled(true);
    }
}

void PedestrianController::CrossingStep(float dt) {
    Platform::SceneObject* character = currentCharacterGO.Get();
    Platform::RouteMover* mover = trs.Get();
    if (!character || !mover) return;
    const Platform::Transform& t = character->transform();
    // The probe sits one unit up and one ahead: a walker at the origin facing +z tests around (0,
    // 1, 1).
    const Vec3 ahead = t.position() + t.up() + t.forward();
    const bool blocked = Platform::Physics::CheckSphere(ahead, kLookAheadRadius, carsLayerMask,
                                                        Platform::QueryTriggerInteraction::Ignore);
    Platform::Animator* animator = anim.Get();
    if (blocked) {
        mover->speed = 0.f;
        if (animator) animator->SetBool("move", false);
    } else {
        // Stopping is immediate but setting off is gradual: at 60 frames a second each frame
        // closes about 0.12 of the gap to speed.
        mover->speed = Platform::Lerp(mover->speed, speed, kWalkRate * dt);
        if (animator) animator->SetBool("move", true);
    }
}

void PedestrianController::KeepMeeting(Platform::RouteMover& mover) {
    const GameController* controller = gameController.Get();
    const bool walking = currentCharacterGO && mover.GetMovedObject() == &currentCharacterGO->transform();
    // The way left shrinks as the mover advances: with toLane 4 and 1 unit walked, 3 remain, and a
    // car due in 2 s asks for a pace of 1.5. After a hit the mover no longer holds the character,
    // so walking is false and the meeting ends.
    const std::optional<float> pace =
        controller && walking ? PaceToMeetPlayer(*controller, crossingDistance, startReach.toLane - mover.distance,
                                                 ownSpeed, startReach.follow)
                              : std::nullopt;
    if (!pace) {
        meetsPlayer = false;
        return;
    }
    // The pace is the walker's own from here on: a fright still quickens it, its zone still steers it.
    if (speed <= defaultSpeed) speed = *pace;
    // Must follow the comparison above. Were defaultSpeed lowered from 2 to 1.5 first, an ordinary
    // speed of 2 would look like a fright and be kept.
    defaultSpeed = *pace;
    // Once highlighted, the mover's speed belongs to CrossingStep; writing it here would spoil its
    // gradual return from a stop.
    if (!highlighted) mover.speed = *pace;
}

void PedestrianController::StartMoving() {
    Platform::RouteMover* mover = trs.Get();
    // A second call changes nothing, so a start is never applied twice.
    if (!mover || started) return;
    mover->SetEnabled(true);
    started = true;
    mover->speed = speed;
    if (Platform::Collider* c = col.Get()) c->SetEnabled(true);
    if (Platform::Animator* animator = anim.Get()) animator->SetTrigger("move");
    // The player may have come within reach before the checkpoint showed it: nobody walks onto the road unseen.
    if (Platform::Renderer* r = renderer.Get(); r && !r->enabled()) r->SetEnabled(true);
}

void PedestrianController::Highlight() {
    if (Platform::Renderer* r = renderer.Get()) {
        if (Platform::Material* material = r->GetMaterial(0)) material->SetFloat(kHighlightProperty, 1.f);
    }
    highlighted = true;
}

void PedestrianController::OnGameOver() {
    if (Platform::Renderer* r = renderer.Get()) {
        if (Platform::Material* material = r->GetMaterial(0)) material->SetFloat(kHighlightProperty, 0.f);
    }
    // Also stops CrossingStep, which Update runs only while highlighted.
    highlighted = false;
}

void PedestrianController::CheckForJump() {
    Platform::SceneObject* character = currentCharacterGO.Get();
    CarController* car = CurrentCar();
    if (!character || !car) return;
    const Platform::Transform& t = character->transform();
    // The box is long on the walker's sideways axis, which lies along the road when it walks
    // straight across. It spans from the feet to 2 units up.
    const Vec3 center = t.position() - 0.1f * t.forward() + t.up();
    bool carBeside = false;
    for (Platform::Collider* c : Platform::Physics::OverlapBox(
             center, kScareBoxHalfExtents, t.rotation(), playerLayerMask, Platform::QueryTriggerInteraction::Ignore)) {
        if (c->GetComponentInParent<CarController>() == car) {
            carBeside = true;
            break;
        }
    }
    Platform::RouteMover* carMover = car->trs.Get();
    const float carSpeed = carMover ? carMover->speed : 0.f;
    // With a maxSpeed of 30 the car must go faster than 10. Nothing here clears hasJumped, so a
    // walker jumps at most once, and the next call takes this branch and restores the normal pace.
    if (!(carBeside && willJump && !hasJumped && carSpeed > car->maxSpeed / 3.f)) {
        ResetJump();
        return;
    }
    if (Platform::Animator* animator = anim.Get()) animator->SetBool("jump", true);
    hasJumped = true;
    speed = defaultSpeed * kJumpSpeedFactor;
    if (scareSign) {
        Platform::Camera* camera = Platform::Camera::main();
        const Platform::Quat facing = camera ? camera->transform().rotation() : t.rotation();
        Platform::SceneObject& sign = Platform::Instantiate(*scareSign, t.position(), facing, character);
        sign.transform().SetLocalScale(Vec3{0.f});
        // Grows, holds and shrinks for half a second each, 1.5 s in all.
        Platform::Sequence::Create()
            .Append(Platform::Tween::Scale(sign.transform(), 1.f, 0.5f))
            .AppendInterval(0.5f)
            .Append(Platform::Tween::Scale(sign.transform(), 0.f, 0.5f));
    }
    GameController* controller = gameController.Get();
    if (DailyChallengesController* challenges = controller ? controller->dailyChallengesController.Get() : nullptr) {
        challenges->IncrementProgress(1, ChallengeTypes::ScarePedestrians);
    }
}

void PedestrianController::ResetJump() {
    if (Platform::Animator* animator = anim.Get()) animator->SetBool("jump", false);
    speed = defaultSpeed;
}

void PedestrianController::ActivatePhysics() {
    if (Platform::Rigidbody* body = rb.Get()) {
        body->isKinematic = false;
        // Gravity stays off so that the body does not drop while the route still carries it.
        body->useGravity = false;
    }
}

void PedestrianController::OnPlayerCollision() {
    if (Platform::RagdollRig* rig = ragdollRig.Get(); rig && rig->isDead()) return;  // already limp
    if (Platform::Collider* c = col.Get()) c->SetEnabled(false);
    if (Platform::RouteMover* mover = trs.Get()) {
        // Zero speed alone would not hold, since CrossingStep can raise it again while
        // highlighted; letting go of the character is what takes it off the route.
        mover->ClearMovedObject();
        mover->speed = 0.f;
    }
    // An animator left running would go on posing the bones the ragdoll now has to move.
    if (Platform::Animator* animator = anim.Get()) animator->SetEnabled(false);
    if (Platform::RagdollRig* rig = ragdollRig.Get()) {
        rig->SetEnabled(true);
        rig->SetDead(true);
    }
    Invoke("DisableCollider", kLimpColliderSeconds);
}

void PedestrianController::SetAllColliders(bool enabled) {
    if (Platform::Collider* c = col.Get()) c->SetEnabled(enabled);
    if (Platform::RagdollRig* rig = ragdollRig.Get()) rig->SetAllMuscleCollidersEnabled(enabled);
}

void PedestrianController::DisableCollider() {
    if (Platform::RagdollRig* rig = ragdollRig.Get()) rig->SetAllMuscleCollidersEnabled(false);
}

void PedestrianController::DisableCollider(float t) {
    // Ends an earlier run first, so that two sequences do not switch the same colliders against
    // each other.
    StopSequence(disableColliderCoroutine);
    disableColliderCoroutine = StartSequence(DisableColliderSequence(t));
}

// With t = 10 the colliders are off for 2 s, on for 8 s, then off for good.
Platform::TimedSequence PedestrianController::DisableColliderSequence(float t) {
    SetAllColliders(false);
    co_await Platform::WaitSeconds{t / 5.f};
    SetAllColliders(true);
    co_await Platform::WaitSeconds{4.f * t / 5.f};
    SetAllColliders(false);
}

// Covers the references into the pedestrian's own hierarchy, so a clone works on its own parts.
// The game and car controllers lie outside it and are left as they are.
void PedestrianController::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(trs);
    map.Remap(currentCharacterGO);
    map.Remap(renderer);
    map.Remap(col);
    map.Remap(ragdollRig);
    map.Remap(rb);
    map.Remap(anim);
}

}  // namespace Tavrix
