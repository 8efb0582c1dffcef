/*
 * Turns trigger events on a crossing's zone into highlights, decal flashes, haptics and jump
 * checks for the hazards that share its parent. Start fits the group to the controller's switches
 * and arms the zone after a delay; until then the trigger handlers return early. Entry flashes the
 * decal for pedestrians, stay drives highlights and jumps, and exit undoes them. The handlers map
 * the touching collider to a pedestrian or car of their own group, and entry and stay also ask
 * whether the zone is silent.
 */
#include "traffic/EnemyNotification.h"

#include <algorithm>

#include "car/CarController.h"
#include "game/GameController.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/Haptics.h"
#include "scenery/SceneryTweens.h"
#include "traffic/AICarController.h"
#include "traffic/ObstacleGroupController.h"
#include "traffic/PedestrianController.h"

namespace Tavrix {

void EnemyNotification::Awake() {
    // The name ties the method to the Invoke call in Start; the two strings must stay the same.
    DefineInvoke("StartCheckingTrigger", &EnemyNotification::StartCheckingTrigger);
    gameController = GameController::Instance();
    if (Platform::SceneObject* group = gameObject().parentObject()) {
        decal = group->GetComponentInChildren<Platform::SpriteRenderer>(true);
    }
}

void EnemyNotification::OnEnable() {
    // From the crash on IsSilent holds, so entry and stay do nothing; exit does not read this flag
    // and still resets hazards.
    crashedToken = CarController::OnCrashed.Subscribe([this] { gameOver = true; }, this);
}

void EnemyNotification::OnDisable() { CarController::OnCrashed.Unsubscribe(crashedToken); }

bool EnemyNotification::PedestriansSwitchedOff() const {
    const GameController* controller = gameController.Get();
    return WatchesPedestrians() && controller && !controller->enablePedestrians;
}

void EnemyNotification::Start() {
    if (!gameController) gameController = GameController::Instance();
    GameController* controller = gameController.Get();
    Platform::SceneObject* group = gameObject().parentObject();
    if (controller && group) {
        if (PedestriansSwitchedOff()) {
            if (Platform::SpriteRenderer* sprite = decal.Get()) sprite->gameObject().SetActive(false);
            for (const auto& child : group->children()) {
                if (child->GetComponent<PedestrianController>()) child->SetActive(false);
            }
        }
        if (!controller->enableMoreThanOneCar && decalType == DecalType::Cars) {
            // The first car in child order is left as it is and the later ones are switched off:
            // with three cars, the second and third go. Children without an AICarController are
            // passed over and do not use up the first place.
            bool first = true;
            for (const auto& child : group->children()) {
                if (!child->GetComponent<AICarController>()) continue;
                if (!first) child->SetActive(false);
                first = false;
            }
        }
    }
    if (group) {
        if (auto* obstacles = group->GetComponent<ObstacleGroupController>()) checkpoint = obstacles->checkpoint;
    }
    if (Platform::SpriteRenderer* sprite = decal.Get(); sprite && controller) {
        sprite->color = WatchesPedestrians() ? controller->pedestriansDecalColors.inactiveColor
                                             : controller->carsDecalColors.inactiveColor;
    }
    if (WatchesPedestrians()) {
        auto& body = gameObject().GetOrAddComponent<Platform::Rigidbody>();
        // Kinematic and without gravity, the body takes part in physics without being moved by it.
        body.isKinematic = true;
        body.useGravity = false;
    }
    Invoke("StartCheckingTrigger", kArmingSeconds);
}

bool EnemyNotification::IsSilent() const {
    if (PedestriansSwitchedOff() || !checkTrigger || inactive || gameOver) return true;
    // Asked last, because it may query the camera while the tests above only read flags.
    return !DecalInView();
}

bool EnemyNotification::DecalInView() const {
    const Platform::SpriteRenderer* sprite = decal.Get();
    if (!sprite || !sprite->isActiveAndEnabled()) return false;
    // Asked once for every hazard that stays in the zone, each physics step: nothing moves the camera in between.
    const long long frame = Platform::Time::frameCount();
    const double time = Platform::Time::time();
    // The answer holds for one frame, one time and one sprite; a change in any of them asks again.
    // With five colliders staying in the zone during one physics step, the sprite is asked once
    // and the other four read the stored answer.
    if (!view.known || view.frame != frame || view.time != time || view.sprite != sprite) {
        view = {true, frame, time, sprite, sprite->IsVisible()};
    }
    return view.visible;
}

bool EnemyNotification::UnderGroup(const Platform::Collider& other) const {
    const Platform::SceneObject* group = gameObject().parentObject();
    // Starts at the collider's parent, so a collider on the group object itself does not count. A
    // zone without a parent matches nothing, since the walk ends before it could compare with
    // null.
    for (const Platform::SceneObject* o = other.gameObject().parentObject(); o; o = o->parentObject()) {
        if (o == group) return true;
    }
    return false;
}

PedestrianController* EnemyNotification::GroupPedestrian(Platform::Collider& other) const {
    // A hazard of the group sits right under it; walking the parents is cheaper than asking each of their
    // components whether it is one.
    if (!UnderGroup(other)) return nullptr;
    auto* pedestrian = other.GetComponentInParent<PedestrianController>();
    // The owner must be a direct child of the group; one nested deeper is refused.
    return pedestrian && pedestrian->gameObject().parentObject() == gameObject().parentObject() ? pedestrian : nullptr;
}

AICarController* EnemyNotification::GroupCar(Platform::Collider& other) const {
    if (!UnderGroup(other)) return nullptr;
    auto* car = other.GetComponentInParent<AICarController>();
    return car && car->gameObject().parentObject() == gameObject().parentObject() ? car : nullptr;
}

void EnemyNotification::OnTriggerEnter(Platform::Collider& other) {
    if (!WatchesPedestrians() || IsSilent()) return;
    PedestrianController* pedestrian = GroupPedestrian(other);
    const GameController* controller = gameController.Get();
    // A return here leaves the pedestrian unrecorded, so a later entry can still flash. For a
    // group of checkpoint 3 that is the case while currentReviveCheckpoint is 2 or less.
    if (!pedestrian || !controller || controller->currentReviveCheckpoint < checkpoint) return;
    // A pedestrian reaches the crossing once: a limp one's parts entering after it are no new warning.
    for (const auto& seen : flashedFor) {
        if (seen.Get() == pedestrian) return;
    }
    // Recorded before FlashDecal makes its own checks, so a pedestrian whose flash is dropped
    // there gets no second try.
    flashedFor.emplace_back(pedestrian);
    startCoroutine = StartSequence(FlashDecal(pedestrian));
}

Platform::TimedSequence EnemyNotification::FlashDecal(Platform::Ref<PedestrianController> pedestrian) {
    GameController* controller = gameController.Get();
    Platform::SceneObject* car = controller ? controller->currentCar.Get() : nullptr;
    carController = car ? car->GetComponent<CarController>() : nullptr;
    if (!controller || !carController || !carController->active) co_return;
    PedestrianController* walker = pedestrian.Get();
    Platform::SceneObject* character = walker ? walker->currentCharacterGO.Get() : nullptr;
    Platform::SceneObject* model =
        character && character->children().size() > 2 ? character->children()[2].get() : nullptr;
    if (!model || model->children().empty() || !model->children()[0]->GetComponent<Platform::SkinnedMeshRenderer>()) {
        co_return;
    }
    Platform::Haptics::Instance().Light();
    // Copied, so that the colours outlast the wait without reading the controller again.
    const DecalColors colors = controller->pedestriansDecalColors;
    if (Platform::SpriteRenderer* sprite = decal.Get()) TweenSpriteColor(*sprite, colors.activeColor, 0.2f);
    // The 0.2 s fade ends inside this 0.3 s wait, which leaves the decal in its active colour for
    // about 0.1 s. The decal ref is read again afterwards, as it may have emptied meanwhile.
    co_await Platform::WaitSeconds{0.3f};
    if (Platform::SpriteRenderer* sprite = decal.Get()) TweenSpriteColor(*sprite, colors.inactiveColor, 0.2f);
    co_await Platform::WaitSeconds{0.3f};
}

void EnemyNotification::OnTriggerStay(Platform::Collider& other) {
    // Whom it concerns first: most of what stays in a zone is a ragdoll's parts or another group's hazards, and
    // whether the zone is silent asks the camera whether the decal is in view.
    if (WatchesPedestrians()) {
        PedestrianController* pedestrian = GroupPedestrian(other);
        // Only the walking body decides; a limp one's parts have nothing to decide.
        if (!pedestrian || &other != pedestrian->col.Get() || IsSilent()) return;
        pedestrian->Highlight();
        pedestrian->CheckForJump();
    } else if (AICarController* car = GroupCar(other); car && !IsSilent()) {
        car->Highlight();
    }
}

void EnemyNotification::OnTriggerExit(Platform::Collider& other) {
    // IsSilent is not used here: a hazard that leaves after a crash, or with the decal off screen,
    // must still be reset.
    if (PedestriansSwitchedOff() || !checkTrigger || !decal) return;
    if (WatchesPedestrians()) {
        PedestrianController* pedestrian = GroupPedestrian(other);
        if (!pedestrian || &other != pedestrian->col.Get()) return;
        pedestrian->ResetJump();
        if (Platform::Renderer* r = pedestrian->renderer.Get()) {
            if (Platform::Material* material = r->GetMaterial(0)) material->SetFloat("_Highlited", 0.f);
        }
    } else if (AICarController* car = GroupCar(other)) {
        car->OnGameOver();
    }
}

void EnemyNotification::RemapRefs(const Platform::CloneMap& map) { map.Remap(decal); }

}  // namespace Tavrix
