// UIManager: the ways into the daily systems from the start menu — the daily challenges, the test-drive garage and
// the daily-rewards calendar — and the reward panel's way out.
#include "challenges/DailyChallengesController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "platform/render/VirtualCamera.h"
#include "rewards/DailyRewardsInterface.h"
#include "testdrive/TestdriveController.h"
#include "ui/UIManager.h"

namespace Tavrix {

namespace {
// While the test-drive garage is open its camera outranks the chase camera.
constexpr int kGarageCameraPriority = 100;

// Reaches the camera through the current level's LevelManager. If any link is missing, the call
// does nothing, so callers may pass a null controller.
void SetGarageCamera(GameController* controller, bool live) {
    Platform::SceneObject* level = controller ? controller->currentLevel.Get() : nullptr;
    LevelManager* manager = level ? level->GetComponent<LevelManager>() : nullptr;
    if (Platform::VirtualCamera* camera = manager ? manager->virtualCameraGarage.Get() : nullptr) {
        // Closing writes 0 rather than a remembered value, so a priority the camera had before
        // opening is not restored.
        camera->priority = live ? kGarageCameraPriority : 0;
    }
}
}  // namespace

// The screen opens even without a controller; only the two refresh calls depend on one.
void UIManager::OpenDailyChallengesButton() {
    GameController* controller = gameController.Get();
    OpenPanelButton(dailyChallengesCanvas.Get());
    if (DailyChallengesController* challenges = controller ? controller->DailyChallenges() : nullptr) {
        challenges->CheckCompleteAllGraphics();
        challenges->CheckProgress();
    }
}

void UIManager::CloseDailyChallengesButton() {
    ClosePanelButton(dailyChallengesCanvas.Get());
    CheckChallengesNotification();
}

// Hides the start menu and the gameplay canvas and raises the garage camera. CloseTestDriveButton
// undoes exactly these steps, so a canvas hidden here must be reopened there.
void UIManager::OpenTestDriveButton() {
    GameController* controller = gameController.Get();
    OpenPanelButton(testDriveCanvas.Get());
    ClosePanelButton(startMenuCanvas.Get());
    ClosePanelButton(gameplayCanvas.Get());
    SetGarageCamera(controller, true);
    if (TestdriveController* testdrive = controller ? controller->GetComponent<TestdriveController>() : nullptr) {
        // The garage shows the batch as it stands now (a car bought elsewhere is struck).
        testdrive->CheckCarsAvailability();
        testdrive->UpdateGarage();
    }
}

void UIManager::CloseTestDriveButton() {
    ClosePanelButton(testDriveCanvas.Get());
    OpenPanelButton(startMenuCanvas.Get());
    OpenPanelButton(gameplayCanvas.Get());
    SetGarageCamera(gameController.Get(), false);
}

// Only forwards the press: no canvas or camera changes here, and without a controller or its
// TestdriveController the press is ignored.
void UIManager::TryCarButton() {
    GameController* controller = gameController.Get();
    if (TestdriveController* testdrive = controller ? controller->GetComponent<TestdriveController>() : nullptr) {
        testdrive->TryCarButton();
    }
}

void UIManager::TryCarShopButton() {
    GameController* controller = gameController.Get();
    if (TestdriveController* testdrive = controller ? controller->GetComponent<TestdriveController>() : nullptr) {
        testdrive->TryCarShopButton();
    }
}

void UIManager::OpenDailyRewardsButton() {
    Platform::SceneObject* window = dailyRewardsCanvas.Get();
    // The parent is read from the window below, so an unbound canvas must stop here; the calendar
    // is then not opened either.
    if (!window) return;
    // The parent is opened as well as the window, and both before the calendar's own Open runs.
    OpenPanelButton(window->parentObject());
    OpenPanelButton(window);
    GameController* controller = gameController.Get();
    if (RewardSystem::DailyRewardsInterface* calendar =
            controller ? controller->dailyRewardsInterface.Get() : nullptr) {
        calendar->Open();
    }
}

// Swaps the reward panel for the start menu only; unlike CloseTestDriveButton, it leaves the
// gameplay canvas and the camera alone.
void UIManager::CloseRewardPanelButton() {
    ClosePanelButton(rewardCanvas.Get());
    OpenPanelButton(startMenuCanvas.Get());
}

}  // namespace Tavrix
