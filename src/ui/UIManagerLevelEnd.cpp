// UIManager: the level-complete screen's countdown and buttons, the gift present and deal card animations, and the
// win-car sequence that opens the garage after its video.
#include "game/GameController.h"
#include "platform/core/Time.h"
#include "platform/services/AdMediation.h"
#include "ui/UIManager.h"

namespace Tavrix {
namespace {

constexpr float kLevelCompleteSeconds = 10.f;
constexpr float kLevelCompleteDelaySeconds = 5.f;
constexpr int kDefaultButtonsLayout = 2;  // the garage layout whose first page the win-car draw starts on

}  // namespace

void UIManager::NextLevel() {
    if (nextLevelCoroutine) StopSequence(nextLevelCoroutine);
    nextLevelCoroutine = StartSequence(LevelCompleteTime(kLevelCompleteSeconds));
}

Platform::TimedSequence UIManager::LevelCompleteTime(float time) {
    co_await Platform::WaitSeconds{kLevelCompleteDelaySeconds};
    float elapsed = 0.f;
    while (elapsed < time) {
        // The screen was left another way (continue, a multiplied collect): this countdown has nothing to do.
        if (SceneObject* screen = levelCompleteCanvas.Get(); screen && !screen->activeSelf()) break;
        // A video or an interstitial on screen holds the countdown, so the level never moves on under an ad.
        if (!Platform::AdMediation::Instance().IsShowing()) {
            const float dt = Platform::Time::deltaTime();
            elapsed += dt;
            if (Image* fill = levelFinishedTimerFill.Get()) fill->SetFillAmount(fill->fillAmount() - dt / time);
        }
        if (elapsed >= time) {
            if (GameController* controller = gameController.Get()) controller->NextLevel();
            break;
        }
        co_await Platform::NextFrame();
    }
    if (Image* fill = levelFinishedTimerFill.Get()) fill->SetFillAmount(1.f);
    nextLevelCoroutine = {};
}

void UIManager::ContinueButton() {
    // One continue per level end: a second press in the same frame must not skip a level.
    if (SceneObject* screen = levelCompleteCanvas.Get(); screen && !screen->activeSelf()) return;
    if (nextLevelCoroutine) StopSequence(nextLevelCoroutine);
    if (Image* fill = levelFinishedTimerFill.Get()) fill->SetFillAmount(1.f);
    GameController* controller = gameController.Get();
    if (!controller) return;
    controller->ShowInterstitital();
    controller->NextLevel();
}

void UIManager::MultiplyButton() {
    if (GameController* controller = gameController.Get()) controller->ShowMultiplyRewarded();
}

void UIManager::OpenPresentButton() {
    if (Platform::Animator* present = rewardAnimator.Get()) present->SetTrigger("open");
}

void UIManager::OpenCardButton() {
    if (Platform::Animator* card = cardAnimator.Get()) card->SetTrigger("exit");
}

void UIManager::ResetAnimator(Platform::Animator* animator) {
    if (animator) animator->SetTrigger("reset");
}

void UIManager::CloseDeal() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    controller->currentDealIndex += 1;
    controller->SaveProgress();
}

Platform::TimedSequence UIManager::WinCarRewardedCoroutine() {
    if (SceneObject* garage = carsCanvas.Get()) garage->SetActive(true);
    SetCanvasCameras();
    StartSequence(OpenShopButtonCoroutine());
    co_await Platform::EndOfFrame();
    if (auto* scroller = static_cast<int>(categoryScrollers.size()) > kDefaultButtonsLayout
                             ? categoryScrollers[kDefaultButtonsLayout].Get()
                             : nullptr) {
        scroller->GoToScreen(0);
    }
    if (!buyRandomCarCoroutine) buyRandomCarCoroutine = StartSequence(BuyRandomCarCoroutine());
}

}  // namespace Tavrix
