// UIManager: the revive offer (the wobbling revive button and its countdown), its buttons, and the game-over
// screen's restart with its skill report.
#include "difficulty/DifficultyManager.h"
#include "game/GameController.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/services/AdMediation.h"
#include "platform/tween/Tween.h"
#include "ui/UIManager.h"

namespace Tavrix {
namespace {

using Platform::Ease;

constexpr float kReviveSeconds = 4.5f;
constexpr float kReviveDelaySeconds = 0.4f;
constexpr float kWobbleDegrees = 6.f;
constexpr float kWobbleSeconds = 0.4f;
constexpr float kPulseLow = 0.8f;
constexpr float kPulseSeconds = 0.8f;

}  // namespace

void UIManager::RevivePanel() {
    // A fresh crash gets a fresh offer: whatever was left of an earlier one is stopped first.
    StopReviveCountdown();
    buttonRotateSequence.Kill();
    buttonScaleSequence.Kill();
    if (Image* fill = reviveButtonFill.Get()) fill->SetFillAmount(1.f);

    SceneObject* panel = revivePanel.Get();
    if (panel && panel->transform().childCount() > 0) {
        Transform& button = *panel->transform().GetChild(0);
        buttonRotateSequence =
            Platform::Sequence::Create()
                .Append(Platform::Tween::LocalRotate(button, {0.f, 0.f, kWobbleDegrees}, 0.f))
                .Append(Platform::Tween::LocalRotate(button, {0.f, 0.f, -kWobbleDegrees}, kWobbleSeconds)
                            .SetEase(Ease::InOutSine))
                .Append(Platform::Tween::LocalRotate(button, {0.f, 0.f, kWobbleDegrees}, kWobbleSeconds)
                            .SetEase(Ease::InOutSine))
                .SetLoops(-1);
        buttonScaleSequence =
            Platform::Sequence::Create()
                .Append(Platform::Tween::Scale(button, Vec3(kPulseLow, kPulseLow, kPulseLow), 0.f))
                .Append(Platform::Tween::Scale(button, Vec3(1.f), kPulseSeconds).SetEase(Ease::InOutSine))
                .Append(Platform::Tween::Scale(button, Vec3(kPulseLow, kPulseLow, kPulseLow), kPulseSeconds)
                            .SetEase(Ease::InOutSine))
                .SetLoops(-1);
    }
    revivePanelCoroutine = StartSequence(ReviveTime(kReviveSeconds));
}

Platform::TimedSequence UIManager::ReviveTime(float time) {
    co_await Platform::WaitSeconds{kReviveDelaySeconds};
    float elapsed = 0.f;
    for (;;) {
        // The revive video holds the countdown: the offer must not run out while the player is watching for it.
        // A video closed without its reward lets the countdown go on from where it stood.
        if (!Platform::AdMediation::Instance().IsShowing()) {
            const float dt = Platform::Time::deltaTime();
            elapsed += dt;
            if (Image* fill = reviveButtonFill.Get()) fill->SetFillAmount(fill->fillAmount() - dt / time);
        }
        if (elapsed >= time) break;
        co_await Platform::NextFrame();
    }
    // The offer is over before the game-over screen opens, so a late reward can no longer revive.
    revivePanelCoroutine = {};
    if (GameController* controller = gameController.Get()) controller->SkipRevive();
}

bool UIManager::ReviveOfferOpen() const {
    const SceneObject* panel = revivePanel.Get();
    return static_cast<bool>(revivePanelCoroutine) && (!panel || panel->activeSelf());
}

void UIManager::StopReviveCountdown() {
    if (revivePanelCoroutine) StopSequence(revivePanelCoroutine);
    revivePanelCoroutine = {};
}

void UIManager::ReviveButton() {
    if (GameController* controller = gameController.Get()) controller->ShowReviveRewarded();
}

void UIManager::StartRevive() {
    StopReviveCountdown();
    buttonRotateSequence.Kill();
    buttonScaleSequence.Kill();
    if (Image* fill = reviveButtonFill.Get()) fill->SetFillAmount(1.f);
    if (GameController* controller = gameController.Get()) controller->Revive();
}

void UIManager::SkipReviveButton() {
    // A second press, or a press after the countdown ran out, must not open the game-over screen twice.
    if (!ReviveOfferOpen()) return;
    buttonRotateSequence.Kill();
    buttonScaleSequence.Kill();
    if (SceneObject* panel = revivePanel.Get(); panel && panel->transform().childCount() > 0) {
        Transform& button = *panel->transform().GetChild(0);
        button.SetLocalRotation(Platform::Euler(0.f, 0.f, kWobbleDegrees));
        button.SetLocalScale(Vec3(1.f));
    }
    StopReviveCountdown();
    if (GameController* controller = gameController.Get()) controller->SkipRevive();
}

void UIManager::RestartButton(bool showTestDrive) {
    // One restart per game-over screen: the screen goes at once, so a second press in the same moment finds none.
    if (SceneObject* screen = gameOverCanvas.Get()) {
        if (!screen->activeSelf() && !showTestDrive) return;
        screen->SetActive(false);
    }
    if (Image* fill = reviveButtonFill.Get()) fill->SetFillAmount(1.f);
    GameController* controller = gameController.Get();
    if (!controller) return;
    if (!showTestDrive) controller->ShowInterstititalGameOver();
    controller->Restart(showTestDrive);
}

void UIManager::HandlePlayerRestartSkillTracking() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    Difficulty::DifficultyManager& manager = controller->DifficultyManager();
    manager.SkillTracker.CurrentLevelRestartStreak += 1;
    manager.HandlePlayerSkillReport(Difficulty::PlayerRestartReport(manager.SkillTracker.CurrentLevelRestartStreak));
}

}  // namespace Tavrix
