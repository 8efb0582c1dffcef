/*
 * Runs one traffic car from its first appearance to its wreck. Update keeps it unbuilt until the
 * player's checkpoint or the start plan calls for it; Show and InitializeCar then draw a random
 * template, paint it and hand it to the route mover on the first child. The car stands with its
 * collider off until a delayed start sets started, after which each frame eases the mover's speed
 * towards its target, or towards zero for an obstacle. A completed lap on a cyclic route swaps in
 * a fresh model. A hit by the player takes the model off the route, which OnRoute reports to the
 * other methods.
 */
#include "traffic/AICarController.h"

#include <cmath>

#include "car/CarController.h"
#include "game/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"
#include "scenery/DecalsController.h"
#include "traffic/HazardHeading.h"
#include "traffic/ObstacleGroupController.h"
#include "traffic/StartReach.h"

namespace Tavrix {

using Platform::Vec3;

namespace {
constexpr float kLookAheadGap = 1.5f;     // the probe runs this far beyond the car's front
constexpr float kLookAheadRadius = 1.5f;  // and looks this far around itself
constexpr float kBrakeRate = 80.f;        // a hazard in the way stops the car almost at once
constexpr float kDriveRate = 10.f;        // a clear way brings it back to speed gently
constexpr float kCrashCarWait = 0.5f;
constexpr float kCrashCarBehind = 15.f;  // the car that runs into the wreck comes from this far back
constexpr float kCrashCarClearance = 2.f;
constexpr float kCrashCarLift = 0.3f;
constexpr float kCrashCarSpeedFactor = 1.5f;
constexpr const char* kHighlightProperty = "_Highlited";

// Templates are addressed by child position: 0 holds the tyre meshes, 1 the wheel colliders, 2 the
// painted body, 3 the point at the car's front. Reordering a template's children therefore breaks
// the setup. A missing child gives null, which the callers test for.
Platform::Transform* ChildTransform(Platform::SceneObject& o, std::size_t index) {
    return o.children().size() > index ? &o.children()[index]->transform() : nullptr;
}

// The car's own collider is passed as the one to leave out, because a sphere around its front
// point could otherwise report the car as its own obstacle. Trigger colliders do not count.
bool OverlapsOtherThan(const Vec3& center, float radius, Platform::LayerMask mask, const Platform::Collider* own) {
    return Platform::Physics::CheckSphere(center, radius, mask, Platform::QueryTriggerInteraction::Ignore, own);
}

void SetHighlight(Platform::Renderer* renderer, float value) {
    if (!renderer) return;
    if (Platform::Material* material = renderer->GetMaterial(0)) material->SetFloat(kHighlightProperty, value);
}
}  // namespace

// The name registered here must match the string that Start passes to Invoke.
void AICarController::Awake() { DefineInvoke("StartCheckingRenderer", &AICarController::StartCheckingRenderer); }

// A crash and a finished level both end in OnGameOver, which takes the highlight off. The tokens
// are kept so that OnDisable can remove exactly these two subscriptions.
void AICarController::OnEnable() {
    crashedToken = CarController::OnCrashed.Subscribe([this] { OnGameOver(); }, this);
    finishedToken = CarController::OnLevelFinished.Subscribe([this] { OnGameOver(); }, this);
}

void AICarController::OnDisable() {
    CarController::OnCrashed.Unsubscribe(crashedToken);
    CarController::OnLevelFinished.Unsubscribe(finishedToken);
}

void AICarController::Start() {
    GameController* controller = GameController::Instance();
    gameController = controller;
    // For the first second checkRenderer stays false, so being visible does not yet start a car in
    // Update.
    Invoke("StartCheckingRenderer", 1.f);

    Platform::SceneObject* parent = gameObject().parentObject();
    // An interactable car under an obstacle group takes its checkpoints and crossing distance from
    // the group, replacing its own values. Other cars keep what they were given.
    if (isInteractable && parent) {
        if (auto* group = parent->GetComponent<ObstacleGroupController>()) {
            startCheckpoint = group->startCheckpoint;
            checkpoint = group->checkpoint;
            crossingDistance = group->positionOnAxis;
        }
    }
    if (parent) decalsController = parent->GetComponentInChildren<DecalsController>(true);
    if (controller) {
        speed = controller->obstacleCarSpeed;
        delay *= controller->obstacleCarDelayMultiplier;
        startReach.follow *= controller->obstacleCarDelayMultiplier;
    }
    // speed is overwritten later by the start plan and by KeepMeeting. ownSpeed keeps the
    // unaltered value for pace calculations and for the reset after a lap.
    ownSpeed = speed;
    if (!gameObject().children().empty()) {
        Platform::SceneObject& route = *gameObject().children()[0];
        // The lookup comes before the probe is added: both are RouteMover components on the same
        // object, and at this point it can only find the one that carries the car.
        trs = route.GetComponent<Platform::RouteMover>();
        Platform::RouteMover& probeMover = route.AddComponent<Platform::RouteMover>();
        // The probe takes over the overflow mode so that a look-ahead past the route's end lands
        // where the car itself would go, for example back at the start of a cyclic route.
        if (Platform::RouteMover* mover = trs.Get()) probeMover.overflow = mover->overflow;
        probeMover.speed = 0.f;
        // The probe is placed when the look-ahead asks where it is; the physics step need not carry it as well.
        probeMover.SetEnabled(false);
        checkTrs = &probeMover;
    }
    if (!trs) Platform::Log::Error("traffic car '", gameObject().name, "' has no route mover on its first child");
}

// Picks one entry at random, or logs an error and returns null when the list is empty or the entry
// has no template. The pointer leads into cars, so it must not be held across a change to that
// list.
const NPCCar* AICarController::DrawCar() const {
    if (cars.empty()) {
        Platform::Log::Error("traffic car '", gameObject().name, "' has no car models to draw from");
        return nullptr;
    }
    const NPCCar& entry = cars[static_cast<std::size_t>(Platform::Random::Range(0, static_cast<int>(cars.size())))];
    if (!entry.templateObject) {
        Platform::Log::Error("traffic car '", gameObject().name, "' drew a car model without a template");
        return nullptr;
    }
    return &entry;
}

// Returns the mesh renderer so the caller can show or highlight it, even when there are no paints
// to apply. Null means the template lacks the expected body mesh.
Platform::Renderer* AICarController::Paint(Platform::SceneObject& model, const NPCCar& entry) {
    Platform::Transform* body = ChildTransform(model, 2);
    Platform::Renderer* skin = nullptr;
    if (body && !body->gameObject().children().empty()) {
        skin = body->gameObject().children()[0]->GetComponent<Platform::SkinnedMeshRenderer>();
    }
    if (!skin) {
        Platform::Log::Error("traffic car model '", model.name, "' has no painted mesh at child 2's child 0");
        return nullptr;
    }
    if (entry.materials.empty()) {
        Platform::Log::Error("traffic car model '", model.name, "' has no paints; it keeps the template's");
    } else {
        // A fresh list per model: slot 0 is the paint, the other slots stay as the template has them.
        std::vector<std::shared_ptr<Platform::Material>> list = skin->materials;
        if (list.empty()) list.resize(1);
        list[0] = entry.materials[static_cast<std::size_t>(
            Platform::Random::Range(0, static_cast<int>(entry.materials.size())))];
        skin->SetMaterials(std::move(list));
    }
    return skin;
}

// Builds a new model and points the per-model refs at it. Pass false for the first appearance and
// true for the replacement after a lap; PlaceCar uses the flag to decide whether the car is shown
// and started at once. If no template can be drawn, it returns before changing anything.
void AICarController::InitializeCar(bool initialized) {
    const NPCCar* entry = DrawCar();
    if (!entry) return;
    Platform::SceneObject& model = Platform::Instantiate(*entry->templateObject, &gameObject());
    currentCarGO = &model;
    wasHighlighted = false;

    renderer = Paint(model, *entry);
    if (Platform::Renderer* r = renderer.Get()) r->SetEnabled(false);

    checkCarInFront = ChildTransform(model, 3);
    if (!checkCarGO) checkCarGO = &Platform::CreateObject("CarCheck", &gameObject());
    if (Platform::Transform* front = checkCarInFront.Get()) {
        // Distance from the model's origin to its front point. CheckForObstacle adds it to the
        // route distance, so the look-ahead suits long and short models alike.
        checkCarDistance = Platform::Distance(front->position(), model.transform().position());
    }
    if (Platform::RouteMover* probe = checkTrs.Get()) probe->SetMovedObject(&checkCarGO->transform());

    col = model.GetComponent<Platform::Collider>();
    if (Platform::Collider* c = col.Get()) c->SetEnabled(false);
    if (!initialized) isActive = false;

    // Cleared first because a model with fewer wheels than the last would otherwise leave old
    // entries in the tail of these arrays.
    for (auto& ref : wheelColliders) ref.Reset();
    for (auto& ref : tireMeshes) ref.Reset();
    if (Platform::Transform* wheels = ChildTransform(model, 1)) {
        auto found = wheels->gameObject().GetComponentsInChildren<Platform::WheelCollider>(true);
        for (std::size_t i = 0; i < found.size() && i < wheelColliders.size(); ++i) {
            // Wheel colliders stay off while the route carries the car; OnPlayerCollision turns
            // them on when the body becomes free.
            found[i]->SetEnabled(false);
            wheelColliders[i] = found[i];
        }
    }
    if (Platform::Transform* tyres = ChildTransform(model, 0)) {
        const auto& list = tyres->gameObject().children();
        for (std::size_t i = 0; i < list.size() && i < tireMeshes.size(); ++i) tireMeshes[i] = &list[i]->transform();
    }

    started = false;
    rb = model.GetComponent<Platform::Rigidbody>();
    if (!gameObject().children().empty()) trs = gameObject().children()[0]->GetComponent<Platform::RouteMover>();
    if (Platform::RouteMover* mover = trs.Get()) {
        mover->SetMovedObject(&model.transform());
        mover->CalculateTangentsFromPositions();
    }
    StartSequence(PlaceCar(initialized));
}

Platform::TimedSequence AICarController::PlaceCar(bool initialized) {
    Platform::RouteMover* mover = trs.Get();
    Platform::SceneObject* model = currentCarGO.Get();
    if (mover && model) {
        // Only the yaw follows the route's tangent; pitch and roll are set to zero.
        model->transform().SetPositionAndRotation(mover->position(),
                                                  Platform::Euler(0.f, HazardYaw(mover->tangent()), 0.f));
    }
    if (initialized) {
        if (Platform::Renderer* r = renderer.Get()) r->SetEnabled(true);
        if (isInteractable) StartMoving(0.f);
    } else if (mover) {
        // The mover advances by its own speed, so it is held at zero until DrivingStep takes over
        // after the start.
        mover->speed = 0.f;
    }
    co_await Platform::NextFrame{};
}

// True while the mover still carries the current model. LeaveRoute ends this, and from then on
// Update neither drives the model nor replaces it after a lap.
bool AICarController::OnRoute() const {
    Platform::RouteMover* mover = trs.Get();
    Platform::SceneObject* model = currentCarGO.Get();
    return mover && model && mover->GetMovedObject() == &model->transform();
}

void AICarController::Update() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    const int reached = controller->currentReviveCheckpoint;
    if (!isActive) {
        // A car that waits for the player is there when the player comes within its reach, checkpoint or not.
        if (reached == checkpoint || PlanForPlayer().go) Show();
        return;
    }

    Platform::RouteMover* mover = trs.Get();
    const bool onRoute = OnRoute();
    // A model knocked off its route is a free body now: its cursor keeps no claim on it.
    if (mover && mover->overflow == Platform::RouteOverflow::Cycle && onRoute) {
        previousFrameDistance = currentDistance;
        currentDistance = mover->distance;
        // Distance grows along the route, so a drop means the cursor has wrapped, for example from
        // 98.7 to 0.4 on a route of 100. The old model is destroyed and a new one starts the lap
        // with the original speed and no meeting with the player.
        if (currentDistance < previousFrameDistance) {
            speed = ownSpeed;
            meetsPlayer = false;
            Platform::Destroy(currentCarGO.Get());
            InitializeCar(true);
            return;
        }
    }

    if (started && onRoute) {
        if (controller->gameOver) return;
        // Must come before DrivingStep, which eases towards the speed that this call may change.
        KeepMeeting();
        DrivingStep(Platform::Time::deltaTime());
    }

    if (isInteractable) {
        // With checkpoint 3 the car remains while the player's checkpoint is 4 and goes at 5,
        // together with its whole group. The branch for other cars below waits one checkpoint
        // longer, until 6, and switches off just this object.
        if (!isPersistent && checkpoint + 1 < reached) {
            if (Platform::SceneObject* group = gameObject().parentObject()) group->SetActive(false);
            return;
        }
        if (!started) {
            // These calls may repeat each frame until the car starts; StartMoving ignores them
            // while a start is pending.
            if (controller->autoStartAI) StartMoving(delay);
            if (!triggerStart && reached >= startCheckpoint) StartMoving(delay);
            StartForPlayer();
        }
    } else {
        if (!isPersistent && checkpoint + 2 < reached) {
            gameObject().SetActive(false);
            return;
        }
        if (!started && !triggerStart) {
            Platform::Renderer* r = renderer.Get();
            if ((checkRenderer && r && r->IsVisible()) || controller->autoStartAI) StartMoving(delay);
        }
        StartForPlayer();
        // The tyre meshes follow the wheel colliders only once the body is free, since the
        // colliders are off before that.
        if (Platform::Rigidbody* body = rb.Get(); body && !body->isKinematic) CopyWheelPoses();
    }
}

void AICarController::DrivingStep(float dt) {
    GameController* controller = gameController.Get();
    Platform::SceneObject* model = currentCarGO.Get();
    if (!wasHighlighted && model && controller) {
        if (DecalsController* decal = decalsController.Get()) {
            if (Platform::Distance(model->transform().position(), decal->transform().position()) <
                controller->carDetectDistance) {
                decal->Highlight();
                wasHighlighted = true;
            }
        }
    }

    // What a car looks for moves only with the physics steps, and it brakes hard enough that a look every other
    // step (25 a second) stops it as short as a look every frame: half the cars look on even steps, half on odd, so
    // a level's crowd of traffic pays for half its two queries a frame.
    if (!physics) physics = &Platform::Engine::Current().System<Platform::PhysicsWorld>();
    const long long step = physics->stepCount();
    if (step != lookedAtStep && (step + handle().index) % 2 == 0) {
        hasObstacle = CheckForObstacle();
        lookedAtStep = step;
    }
    if (Platform::RouteMover* mover = trs.Get()) {
        // Closes a share of the gap per frame. At 60 frames a second kDriveRate gives about a
        // sixth, so a car at rest with a target of 12 goes to 2, then to about 3.7. Between looks
        // hasObstacle keeps its last result, so the easing still runs each frame.
        mover->speed = hasObstacle ? Platform::Lerp(mover->speed, 0.f, kBrakeRate * dt)
                                   : Platform::Lerp(mover->speed, speed, kDriveRate * dt);
    }
}

bool AICarController::CheckForObstacle() {
    Platform::RouteMover* mover = trs.Get();
    Platform::RouteMover* probe = checkTrs.Get();
    if (!mover || !probe) return false;
    // With the front 2 ahead of the origin and the car at distance 40, the probe sits at 43.5. On
    // a straight route its radius of 1.5 then covers 42 to 45, beginning right at the front.
    // Pedestrians are sought there, other cars around the front point itself.
    probe->distance = checkCarDistance + mover->distance + kLookAheadGap;
    const Vec3 probeAt = probe->position();
    if (Platform::SceneObject* probeObject = checkCarGO.Get()) probeObject->transform().SetPosition(probeAt);
    const Platform::Collider* own = col.Get();
    if (OverlapsOtherThan(probeAt, kLookAheadRadius, pedestrianLayerMask, own)) return true;
    Platform::Transform* front = checkCarInFront.Get();
    return front && OverlapsOtherThan(front->position(), kLookAheadRadius, carsLayerMask, own);
}

void AICarController::CopyWheelPoses() {
    // Wheel i is paired with tyre i, so both child lists of a template must be in the same order.
    for (std::size_t i = 0; i < wheelColliders.size() && i < tireMeshes.size(); ++i) {
        Platform::WheelCollider* wheel = wheelColliders[i].Get();
        Platform::Transform* tyre = tireMeshes[i].Get();
        if (!wheel || !tyre) continue;
        Vec3 position;
        Platform::Quat rotation;
        wheel->GetWorldPose(position, rotation);
        tyre->SetPositionAndRotation(position, rotation);
    }
}

// Does nothing for a car that has started, has a start pending or is inactive, so the first
// accepted delay wins.
void AICarController::StartMoving(float seconds) {
    if (started || startCoroutine || !gameObject().activeInHierarchy()) return;
    startCoroutine = StartSequence(StartMovingSequence(seconds));
}

Platform::TimedSequence AICarController::StartMovingSequence(float seconds) {
    co_await Platform::WaitRealSeconds{seconds};
    if (Platform::Collider* c = col.Get()) c->SetEnabled(true);
    started = true;
    // Cleared so that the replacement model, for which InitializeCar resets started, can be
    // started again.
    startCoroutine = {};
}

void AICarController::Show() {
    InitializeCar(false);
    // Must follow InitializeCar(false), which clears isActive; in the other order Update would
    // build another model on the next frame. It is set even when no model could be drawn, so
    // Update does not repeat the failed draw.
    isActive = true;
    if (Platform::Renderer* r = renderer.Get()) r->SetEnabled(true);
}

HazardStart AICarController::PlanForPlayer() const {
    const GameController* controller = gameController.Get();
    if (!triggerStart || !controller) return {false, delay, speed};
    return PlanStartForPlayer(*controller, crossingDistance, startReach, speed, delay);
}

void AICarController::StartForPlayer() {
    // Checked before planning so that a pending start keeps the speed and delay it was given.
    if (started || startCoroutine) return;
    const HazardStart plan = PlanForPlayer();
    if (!plan.go) return;
    speed = plan.speed;
    meetsPlayer = startReach.toLane > 0.f;
    StartMoving(plan.delay);
}

void AICarController::KeepMeeting() {
    if (!meetsPlayer) return;  // most cars, every frame
    const GameController* controller = gameController.Get();
    const Platform::RouteMover* mover = trs.Get();
    if (!controller || !mover) return;
    // The distance left to the player's lane is toLane less the distance driven: 30 less 12 leaves
    // 18. ownSpeed is passed rather than speed, so one correction does not build on the last. When
    // no pace comes back, the meeting ends and the car keeps its latest speed.
    const std::optional<float> pace = PaceToMeetPlayer(
        *controller, crossingDistance, startReach.toLane - mover->distance, ownSpeed, startReach.follow);
    if (pace) {
        speed = *pace;
    } else {
        meetsPlayer = false;
    }
}

void AICarController::Highlight() { SetHighlight(renderer.Get(), 1.f); }

void AICarController::OnGameOver() { SetHighlight(renderer.Get(), 0.f); }

void AICarController::ActivatePhysics() {
    if (Platform::Rigidbody* body = rb.Get()) {
        body->isKinematic = false;
        body->useGravity = true;
    }
}

void AICarController::LeaveRoute() {
    if (OnRoute()) trs->ClearMovedObject();
}

void AICarController::OnPlayerCollision() {
    // A car already off its route ignores further hits, so it is pushed once.
    if (!OnRoute()) return;
    LeaveRoute();
    if (!crashCarCoroutine) crashCarCoroutine = StartSequence(CrashCarSequence());
    Platform::Rigidbody* body = rb.Get();
    if (!body) return;
    // Another hazard may have knocked it while it was still kinematic: the push must land on a free body.
    body->isKinematic = false;
    body->useGravity = true;
    body->SetVelocity(Vec3{0.f});
    for (auto& ref : wheelColliders) {
        if (Platform::WheelCollider* wheel = ref.Get()) wheel->SetEnabled(true);
    }
    if (Platform::SceneObject* model = currentCarGO.Get()) {
        // The velocity was just zeroed and VelocityChange disregards mass, so the car leaves the
        // route at exactly speed along its heading.
        body->AddForce(model->transform().forward() * speed, Platform::ForceMode::VelocityChange);
    }
}

Platform::TimedSequence AICarController::CrashCarSequence() {
    co_await Platform::WaitSeconds{kCrashCarWait};
    const NPCCar* entry = DrawCar();
    Platform::RouteMover* mover = trs.Get();
    Platform::RouteSpline* spline = mover ? mover->GetSpline() : nullptr;
    if (!entry || !spline) co_return;
    const float length = spline->length();
    float d = mover->distance - kCrashCarBehind;
    if (mover->overflow == Platform::RouteOverflow::Cycle && length > 0.f) {
        // The double fmod brings a negative distance back onto the loop: 6 less 15 is -9, plus a
        // length of 100 gives 91. On an open route the clamp gives 0 instead. A zero length also
        // takes the clamp, as fmod by zero yields no number.
        d = std::fmod(std::fmod(d, length) + length, length);
    } else {
        d = Platform::Clamp(d, 0.f, length);
    }
    Vec3 point, tangent;
    spline->GetPositionAndTangent(d, point, tangent);
    if (Platform::Physics::CheckSphere(point, kCrashCarClearance, pedestrianLayerMask,
                                       Platform::QueryTriggerInteraction::Ignore)) {
        co_return;  // someone is walking there
    }
    Platform::SceneObject& crashCar =
        Platform::Instantiate(*entry->templateObject, point + Vec3(0.f, kCrashCarLift, 0.f),
                              Platform::Euler(0.f, HazardYaw(tangent), 0.f), &gameObject());
    if (auto* body = crashCar.GetComponent<Platform::Rigidbody>()) {
        body->isKinematic = false;
        body->useGravity = true;
        body->AddForce(crashCar.transform().forward() * kCrashCarSpeedFactor * speed,
                       Platform::ForceMode::VelocityChange);
    }
    // From here on Highlight and OnGameOver act on the second car's mesh. If painting failed, they
    // stay with the former one.
    if (Platform::Renderer* painted = Paint(crashCar, *entry)) renderer = painted;
}

// Switches the collider off for the first third of t, on for the other two thirds, then off for
// good: with t = 3, one second off and two on. A running schedule is stopped first so that two do
// not interleave. The collider is fetched anew after each wait because the model may have been
// replaced meanwhile.
void AICarController::DisableCollider(float t) {
    StopSequence(disableColliderCoroutine);
    disableColliderCoroutine = StartSequence(DisableColliderSequence(t));
}

Platform::TimedSequence AICarController::DisableColliderSequence(float t) {
    if (Platform::Collider* c = col.Get()) c->SetEnabled(false);
    co_await Platform::WaitSeconds{t / 3.f};
    if (Platform::Collider* c = col.Get()) c->SetEnabled(true);
    co_await Platform::WaitSeconds{2.f * t / 3.f};
    if (Platform::Collider* c = col.Get()) c->SetEnabled(false);
}

void AICarController::StartCheckingRenderer() { checkRenderer = true; }

// After cloning, refs into the copied tree must lead to the copies, not to the source's objects. A
// new ref member of that kind has to be added here.
void AICarController::RemapRefs(const Platform::CloneMap& map) {
    for (auto* ref : {&trs, &checkTrs}) map.Remap(*ref);
    map.Remap(rb);
    map.Remap(renderer);
    map.Remap(tireMeshes);
    map.Remap(wheelColliders);
    map.Remap(col);
    map.Remap(currentCarGO);
    map.Remap(checkCarInFront);
    map.Remap(checkCarGO);
    map.Remap(decalsController);
}

}  // namespace Tavrix
