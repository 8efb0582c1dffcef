#include "app/Autopilot.h"

#include "car/CarController.h"
#include "game/GameController.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/RectTransform.h"
#include "ui/UIManager.h"

namespace Tavrix::App {
namespace {
constexpr int kTapPointer = 9000;
constexpr int kThrottleKey = 32;  // the space bar
// A person reads a screen before pressing on it.
constexpr double kReadingSeconds = 0.6;
}  // namespace

using namespace Platform;

void Autopilot::SetThrottle(bool held) {
    if (held == throttle) return;
    throttle = held;
    auto& input = Engine::Current().System<InputSystem>();
    if (held) {
        input.KeyDown(kThrottleKey);
    } else {
        input.KeyUp(kThrottleKey);
    }
}

bool Autopilot::TapIfShown(SceneObject* button) {
    if (!button || !button->activeInHierarchy()) return false;
    if (auto* b = button->GetComponent<Button>(); b && !b->interactable) return false;
    for (SceneObject* o = button; o; o = o->parentObject()) {
        if (auto* group = o->GetComponent<CanvasGroup>(); group && (group->alpha < 0.99f || !group->interactable)) {
            return false;  // still fading in
        }
    }
    auto* rect = button->GetComponent<RectTransform>();
    if (!rect) return false;
    if (Time::unscaledTime() < nextTapAllowed) return true;
    Engine::Current().System<InputSystem>().PressPointer(kTapPointer, rect->screenCenter());
    tapping = true;
    nextTapAllowed = Time::unscaledTime() + kReadingSeconds;
    return true;
}

float Autopilot::CurrentCautionDistance() {
    if (plan.style == AutopilotStyle::Careful) return cautionDistance;
    // Attention changes every couple of seconds; a quarter of those spells the average player looks elsewhere.
    if (Time::time() >= nextAttentionDraw) {
        nextAttentionDraw = Time::time() + 2.0;
        distracted = Random::Value() < 0.25f;
    }
    return distracted ? lateCautionDistance : cautionDistance;
}

bool Autopilot::HazardAhead(const GameController& controller) {
    if (plan.style == AutopilotStyle::Reckless) return false;
    const CarController* car = controller.currentCar ? controller.currentCar->GetComponent<CarController>() : nullptr;
    if (!car) return false;
    if (--framesUntilHazardLookup <= 0) {
        framesUntilHazardLookup = 10;
        hazards.clear();
        for (SceneObject* hazard : SceneObject::FindGameObjectsWithTag("Enemy")) hazards.emplace_back(hazard);
    }
    const Transform& t = car->transform();
    const Vec3 position = t.position();
    const Vec3 forward = t.forward();
    const float caution = CurrentCautionDistance();
    for (const Ref<SceneObject>& ref : hazards) {
        SceneObject* hazard = ref.Get();
        if (!hazard || !hazard->activeInHierarchy()) continue;
        Vec3 offset = hazard->transform().position() - position;
        float ahead = glm::dot(offset, forward);
        float aside = glm::length(offset - forward * ahead);
        if (ahead > 0.f && ahead < caution && aside < 6.f) return true;
    }
    return false;
}

void Autopilot::BeforeUpdate() {
    auto& input = Engine::Current().System<InputSystem>();
    if (tapping) {
        input.ReleasePointer(kTapPointer);
        tapping = false;
        return;
    }
    if (paused) {
        SetThrottle(false);
        return;
    }
    GameController* controller = GameController::Instance();
    if (!controller) return;
    UIManager* ui = controller->uIManager.Get();
    CarController* car = controller->currentCar ? controller->currentCar->GetComponent<CarController>() : nullptr;

    if (car && car->active) {
        SetThrottle(!HazardAhead(*controller));
        return;
    }
    SetThrottle(false);
    if (!ui) return;
    if (ui->consentCanvas && ui->consentCanvas->activeInHierarchy()) {
        // A careful player reads the consent screen and agrees.
        if (Button* accept = ui->acceptConsentButton.Get()) TapIfShown(&accept->gameObject());
        return;
    }
    if (TapIfShown(ui->continueButtonLevelComplete.Get())) return;
    TapIfShown(ui->startButton.Get());
}

}  // namespace Tavrix::App
