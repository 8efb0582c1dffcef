/*
 * Turns presses on one garage car button into calls on the game controller and its UI manager,
 * using the button's index as the car. Start fetches the shared controller, and Controller fetches
 * it again whenever the reference is empty, so a press does not depend on Start having run.
 * Without a controller, or a manager where one is needed, a press does nothing.
 */
#include "ui/CarButtonController.h"

#include "game/GameController.h"
#include "platform/widgets/Button.h"
#include "ui/UIManager.h"

namespace Tavrix {

void CarButtonController::Start() {
    if (!gameController) gameController = GameController::Instance();
}

GameController* CarButtonController::Controller() {
    if (!gameController) gameController = GameController::Instance();
    return gameController.Get();
}

void CarButtonController::ChangeCarButton() {
    // The test-drive garage picks its cars through the test drive, which builds its own buttons.
    if (forTestdrive) return;
    GameController* controller = Controller();
    UIManager* ui = controller ? controller->uIManager.Get() : nullptr;
    if (!ui) return;
    // The bounds are tested before the element is read, because index is a plain public field that
    // the list's size does not limit.
    const bool locked =
        index >= 0 && index < static_cast<int>(controller->carsLocked.size()) && controller->carsLocked[index] != 0;
    // Locked cars of the normal garage are reached only by the draw, videos and rewards.
    if (locked && !controller->buySpecificCar) return;
    ui->SelectCar(index);
    const auto reserved = [&](const std::vector<bool>& marks) {
        return index >= 0 && index < static_cast<int>(marks.size()) && marks[static_cast<std::size_t>(index)];
    };
    // A car that is already owned, or kept for a daily or level gift, cannot be bought, so the
    // active layout's buy button goes dead. This follows SelectCar so that it has the last word,
    // and it never switches the button back on.
    if (!locked || reserved(ui->dailyUnlockableCars) || reserved(ui->levelUnlockableCars)) {
        const int layout = ui->carPanelLayout;
        if (layout >= 0 && layout < static_cast<int>(ui->buyCarButtons.size())) {
            if (Platform::SceneObject* buy = ui->buyCarButtons[static_cast<std::size_t>(layout)].Get()) {
                if (auto* button = buy->GetComponent<Platform::Button>()) button->interactable = false;
            }
        }
    }
}

void CarButtonController::ShowRewarded() {
    GameController* controller = Controller();
    if (!controller) return;
    // ShowUnlockRewarded takes no argument, so the car has to be noted first.
    controller->currentRewardedAdCarIndex = index;
    controller->ShowUnlockRewarded();
}

void CarButtonController::ButtonSound() {
    GameController* controller = Controller();
    if (UIManager* ui = controller ? controller->uIManager.Get() : nullptr) ui->ButtonSound();
}

void CarButtonController::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(carImage);
    map.Remap(highlightLocked);
    map.Remap(highlightUnlocked);
    map.Remap(unlockLevelGO);
    map.Remap(unlockDayGO);
    map.Remap(unlockAdsGO);
    map.Remap(lockIcon);
    map.Remap(gameController);
}

}  // namespace Tavrix
