/*
 * Shows a road decal for one stretch of the level and flashes it on request. Start takes the
 * checkpoint from the parent group and the warning kind from a child of that group, then hides the
 * sprite. Update compares the checkpoint with the controller's revive checkpoint to show or
 * destroy the decal. Highlight runs Flash as a sequence, whose handle is kept so that a new flash
 * can cut off the old one.
 */
#include "scenery/DecalsController.h"

#include "game/GameController.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Objects.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/Haptics.h"
#include "platform/tween/Tween.h"
#include "scenery/SceneryTweens.h"
#include "traffic/EnemyNotification.h"
#include "traffic/ObstacleGroupController.h"

namespace Tavrix {

void DecalsController::Start() {
    gameController = GameController::Instance();
    decal = GetComponent<Platform::SpriteRenderer>();
    Platform::SceneObject* group = gameObject().parentObject();
    if (group) {
        if (auto* obstacles = group->GetComponent<ObstacleGroupController>()) currentCheckpoint = obstacles->checkpoint;
        for (const auto& child : group->children()) {
            if (auto* zone = child->GetComponent<EnemyNotification>()) {
                decalType = zone->decalType;
                break;
            }
        }
    }
    if (Platform::SpriteRenderer* sprite = decal.Get()) sprite->SetEnabled(false);
}

void DecalsController::Update() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    const int reached = controller->currentReviveCheckpoint;
    if (Platform::SpriteRenderer* sprite = decal.Get(); sprite && reached == currentCheckpoint && !sprite->enabled()) {
        sprite->SetEnabled(true);
    }
    // With a checkpoint of 3 the decal stays through 5 and is destroyed once 6 is reached.
    if (currentCheckpoint + 2 < reached) Platform::Destroy(&gameObject());
}

void DecalsController::Highlight() {
    Platform::SpriteRenderer* sprite = decal.Get();
    if (!sprite || !sprite->IsVisible()) return;
    // The earlier flash is stopped first, or two runs would tween the same colour against each
    // other.
    StopSequence(highlightCoroutine);
    highlightCoroutine = StartSequence(Flash());
}

Platform::TimedSequence DecalsController::Flash() {
    GameController* controller = gameController.Get();
    Platform::Haptics::Instance().Light();
    const DecalColors colors =
        controller ? (decalType == DecalType::Cars ? controller->carsDecalColors : controller->pedestriansDecalColors)
                   : DecalColors{};
    const bool cars = decalType == DecalType::Cars;
    const int blinks = cars ? 2 : 5;
    for (int i = 0; i < blinks; ++i) {
        const float k = 0.02f * static_cast<float>(i);
        // Fades shorten by 0.02 s a blink: 0.2, 0.18, 0.16, 0.14 and 0.12 s for pedestrians, 0.1
        // and 0.08 s for cars.
        const float on = cars ? 0.1f - k : 0.2f - k;
        const float hold = cars ? 0.15f - k : on;
        if (Platform::SpriteRenderer* sprite = decal.Get()) TweenSpriteColor(*sprite, colors.activeColor, on);
        co_await Platform::WaitSeconds{hold};
        // The sprite is looked up again after the wait, since it may have been destroyed
        // meanwhile.
        if (Platform::SpriteRenderer* sprite = decal.Get()) TweenSpriteColor(*sprite, colors.inactiveColor, 0.1f);
        co_await Platform::WaitSeconds{cars ? 0.15f : 0.2f};
    }
    highlightCoroutine = {};
}

void DecalsController::RemapRefs(const Platform::CloneMap& map) { map.Remap(decal); }

}  // namespace Tavrix
