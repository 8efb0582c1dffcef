#include "rewards/RewardController.h"

#include "game/GameController.h"
#include "platform/core/Log.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {

namespace {
constexpr int kCarsPerCategory = 9;
}

int RewardController::NonUnlockedCarsInCategory(int category) const {
    const GameController* controller = GameController::Instance();
    if (!controller || category < 0) return 0;
    int count = 0;
    for (int car = category * kCarsPerCategory; car < (category + 1) * kCarsPerCategory; ++car) {
        if (car >= static_cast<int>(controller->carsLocked.size()) || controller->carsLocked[car] == 0) break;
        ++count;
    }
    return count;
}

Platform::TimedSequence RewardController::UpdateRewardPanelCoroutine(RewardSystem::Reward newReward) {
    reward = newReward;
    GameController* controller = GameController::Instance();
    if (!controller) co_return;
    UIManager* ui = controller->uIManager.Get();
    if (ui) SetShown(ui->rewardCanvas, true);
    co_await Platform::WaitRealSeconds{0.3f};
    // The reward is the player's from here on, whatever becomes of the panel.
    if (reward.getMoney) controller->coins += reward.rewardMoney;
    if (reward.getCar) {
        const int car = reward.rewardCarIndex;
        if (car >= 0 && car < static_cast<int>(controller->carsLocked.size())) {
            controller->carsLocked[static_cast<std::size_t>(car)] = 0;
        } else {
            Platform::Log::Error("a reward names car ", car, ", which the car list does not have");
        }
    }
    controller->SaveProgress();
    if (ui) {
        ui->UpdateMoneyTexts();
        SetShown(ui->rewardBackButton, true);
    }
}

}  // namespace Tavrix
