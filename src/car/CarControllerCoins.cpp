// CarController: coins that burst out of a point on screen and fly into the coin counter, and the shield that
// keeps a revived car from colliding for its first few units.
#include <string>

#include "car/CarController.h"
#include "passengers/RideRating.h"
#include "car/CoinController.h"
#include "game/GameController.h"
#include "passengers/RideInterface.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/tween/Tween.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "ui/UIManager.h"

namespace Tavrix {

using Platform::Vec2;
using Platform::Vec3;

namespace {
constexpr float kBurstSeconds = 1.f;
constexpr float kFlySeconds = 0.8f;
constexpr float kBurstLength = 0.5f * 200.f;  // a unit direction clamped to half a unit, scaled by 200
constexpr int kCoinValue = RideRating::kCashPerCoin;
constexpr float kShieldDistance = 10.f;

// An element's local position as its layout has it (a rectangle keeps its local position in step with its
// anchored position only when asked).
Vec3 LayoutLocalPosition(Platform::Transform& element) {
    if (auto* rect = element.gameObject().GetComponent<Platform::RectTransform>()) rect->Sync();
    return element.localPosition();
}
}  // namespace

void CarController::TakeCoin(Vec3 pos, Platform::Transform* panel, bool isGift) {
    GameController* controller = gameController.Get();
    if (!controller) controller = GameController::Instance();
    if (!controller) return;
    if (!panel || !controller->coinImageTemplate) {
        // Nothing to show it with: the coin still counts, at once.
        static bool reported = false;
        if (!reported) {
            Platform::Log::Error(
                "coins cannot fly (no \"CoinImage\" template or coin panel); they are counted at once");
            reported = true;
        }
        ReceiveCoin(nullptr);
        return;
    }
    // The coin lives under `panel`, the icon it flies onto (the wallet's, or the level-complete screen's): start and
    // end are points of the panel's own space, and the end is the panel itself. Measured in the space of the icon's
    // parent instead, the coin would land one icon offset beside it.
    Vec2 start{pos.x, pos.y};
    if (!isGift) {
        Platform::Camera* camera = mainCamera.Get();
        if (!camera) camera = Platform::Camera::main();
        const Vec3 screen = camera ? camera->WorldToScreenPoint(pos) : pos;
        start = Vec2{screen.x, screen.y};
        LayoutLocalPosition(*panel);
        auto* panelRect = panel->gameObject().GetComponent<Platform::RectTransform>();
        Vec2 local;
        if (panelRect && panelRect->ScreenPointToLocal(start, local)) start = local;
    }
    const Vec3 end{0.f};

    Platform::SceneObject& coin = Platform::Instantiate(*controller->coinImageTemplate, &panel->gameObject());
    coin.GetOrAddComponent<CoinController>();
    coin.transform().SetLocalRotation(Platform::Quat(1.f, 0.f, 0.f, 0.f));
    if (isGift) {
        coin.transform().SetLocalPosition(Vec3(0.f));
        if (auto* rect = coin.GetComponent<Platform::RectTransform>()) rect->SetAnchoredPosition(start);
    } else {
        coin.transform().SetLocalPosition(Vec3(start.x, start.y, 0.f));
    }
    const Vec3 from = LayoutLocalPosition(coin.transform());

    Vec3 direction(Platform::Random::Range(-1.f, 1.f), Platform::Random::Range(-1.f, 1.f), 0.f);
    direction = Platform::Normalized(direction) * kBurstLength;

    Ref<CarController> self(this);
    Ref<Platform::SceneObject> flying(&coin);
    Platform::Tween::LocalMove(coin.transform(), from + direction, kBurstSeconds)
        .SetEase(Platform::Ease::OutSine)
        .OnComplete([self, flying, end] {
            Platform::SceneObject* coinObject = flying.Get();
            if (!coinObject) return;
            Platform::Tween::LocalMove(coinObject->transform(), end, kFlySeconds)
                .SetEase(Platform::Ease::InOutSine)
                .OnComplete([self, flying] {
                    if (CarController* car = self.Get()) {
                        car->ReceiveCoin(flying.Get());
                    } else if (Platform::SceneObject* orphan = flying.Get()) {
                        // The car went with its level (a restart): the coin has nowhere to land.
                        Platform::Destroy(orphan);
                    }
                });
        });
}

void CarController::ReceiveCoin(Platform::SceneObject* coin) {
    if (coin) Platform::Destroy(coin);
    if (Platform::AudioSource* audio = moneyAudio.Get()) audio->Play();
    GameController* controller = gameController.Get();
    if (!controller) controller = GameController::Instance();
    if (!controller) return;
    controller->currentCoins += kCoinValue;
    UIManager* ui = controller->uIManager.Get();
    if (Platform::Text* text = RideInterface::CoinsText(ui)) {
        text->text = std::to_string(controller->coins + controller->currentCoins);
    }
    if (Platform::Text* text = RideInterface::CoinsTextLevelComplete(ui)) {
        text->text = std::to_string(controller->coins + controller->currentCoins - controller->levelCoins);
    }
}

void CarController::SetNonTriggerCollidersEnabled(bool enabled) {
    for (Platform::Collider* collider : GetComponentsInChildren<Platform::Collider>(true)) {
        if (!collider->isTrigger) collider->SetEnabled(enabled);
    }
}

Platform::TimedSequence CarController::ReviveInvulnerabilityCoroutine() {
    if (Platform::VirtualCamera* chase = virtualCamera.Get()) {
        if (Platform::VirtualCamera* carCamera = virtualCameraCar.Get()) chase->priority = carCamera->priority + 1;
    }
    active = true;

    Ref<Platform::SceneObject> shield;
    if (Platform::ObjectTemplate* shieldTemplate = Platform::Resources::LoadTemplate("ShieldPurple")) {
        const Vec3 euler = transform().eulerAngles();
        shield = &Platform::Instantiate(*shieldTemplate, transform().position(),
                                        Platform::Euler(euler.x - 90.f, euler.y, euler.z));
    } else {
        Platform::Log::Error("no \"ShieldPurple\" template: the revived car shows no shield");
    }
    SetNonTriggerCollidersEnabled(false);
    const float startDistance = trs ? trs->distance : 0.f;

    co_await Platform::WaitUntil([this, startDistance] {
        Platform::RouteMover* mover = trs.Get();
        return !mover || mover->distance >= startDistance + kShieldDistance;
    });

    for (Platform::Renderer* renderer : GetComponentsInChildren<Platform::Renderer>(true)) renderer->SetEnabled(true);
    SetNonTriggerCollidersEnabled(true);
    co_await Platform::NextFrame{};
    if (Platform::SceneObject* effect = shield.Get()) Platform::Destroy(effect);
}

}  // namespace Tavrix
