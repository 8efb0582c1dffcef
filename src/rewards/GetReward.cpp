/*
 * Decides which cards a gift or deal panel shows, then lets RewardController::SpawnReward build
 * and grant them. SpawnReward picks the anchors and a component able to run the sequence, and
 * SpawnRewardsCoroutine does the timed work. The reward travels through the shared
 * RewardController::reward, which has to be set before each card is spawned. Cash-only gifts
 * branch off to GetMoney, which sends coins through the car controller.
 */
#include "rewards/GetReward.h"

#include <algorithm>

#include "car/CarController.h"
#include "game/GameController.h"
#include "platform/core/Core.h"
#include "platform/core/Log.h"
#include "platform/widgets/RectTransform.h"
#include "rewards/RewardController.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

// A gift of car and cash shows two cards one second apart, each at 0.85 so they fit side by side;
// a card on its own is enlarged.
constexpr float kSecondCardSeconds = 1.f;
constexpr float kPairScale = 0.85f;
constexpr float kSingleCarScale = 1.25f;
constexpr float kOfferScale = 1.5f;
constexpr float kCoinSeconds = 0.01f;
constexpr int kCashPerCoin = 10;

}  // namespace

void GetReward::SpawnReward() {
    if (!gameController) gameController = GameController::Instance();
    GameController* controller = gameController.Get();
    UIManager* ui = controller ? controller->uIManager.Get() : nullptr;
    if (!ui) return;
    // The gift flag wins if both flags are set. With neither set the anchors stay as they were and
    // the sequence spawns nothing.
    if (isGift) {
        centerPoint = ui->giftPointCenter;
        leftPoint = ui->giftPointLeft;
        rightPoint = ui->giftPointRight;
    } else if (isDeal) {
        centerPoint = ui->dealPointCenter;
        leftPoint = ui->dealPointLeft;
        rightPoint = ui->dealPointRight;
    }
    // A cash-only gift keeps its panel hidden: its coins then run on the reward controller.
    Platform::Component* runner = this;
    if (!gameObject().activeInHierarchy()) {
        // Without a reward controller the game controller runs the sequence, which then looks for
        // a RewardController on that same object.
        runner = controller->rewardController ? static_cast<Platform::Component*>(controller->rewardController.Get())
                                              : controller;
    }
    runner->StartSequence(SpawnRewardsCoroutine());
}

Platform::TimedSequence GetReward::SpawnRewardsCoroutine() {
    GameController* controller = gameController.Get();
    RewardController* rewards = controller ? controller->rewardController.Get() : nullptr;
    if (!rewards && controller) rewards = controller->GetComponent<RewardController>();
    if (!controller || !rewards) co_return;

    if (isGift) {
        // The caller put the gift just completed into the controller's reward: the panel reads no index, so a panel
        // shown after the last gift has nothing to read past and changes no index.
        const RewardSystem::Reward gift = rewards->reward;
        if (gift.getCar && gift.getMoney) {
            rewards->SpawnReward(RewardTypes::Cars, leftPoint.Get(), kPairScale);
            co_await Platform::WaitRealSeconds{kSecondCardSeconds};
            // The shared reward may have been replaced during the wait, so the copy taken at the
            // start is put back before the cash card reads it.
            rewards->reward = gift;
            rewards->SpawnReward(RewardTypes::Money, rightPoint.Get(), kPairScale);
        } else if (gift.getCar) {
            rewards->SpawnReward(RewardTypes::Cars, centerPoint.Get(), kSingleCarScale);
        } else if (gift.getMoney) {
            // The coins set out from the left gift anchor, or from the origin if that anchor or
            // its RectTransform is missing.
            Platform::Vec3 from{0.f};
            if (UIManager* ui = controller->uIManager.Get()) {
                if (auto* left = ui->giftPointLeft
                                     ? ui->giftPointLeft->gameObject().GetComponent<Platform::RectTransform>()
                                     : nullptr) {
                    from = Platform::Vec3{left->anchoredPosition().x, left->anchoredPosition().y, 0.f};
                }
            }
            // Same choice as in SpawnReward: a hidden panel leaves the coins to the reward
            // controller.
            if (gameObject().activeInHierarchy()) {
                StartSequence(GetMoney(from));
            } else {
                rewards->StartSequence(GetMoney(from));
            }
        }
        // OpenGift hid this button when it showed the panel. It returns only once the cards are
        // out, which for a pair is after the one-second wait.
        if (UIManager* ui = controller->uIManager.Get(); ui && gift.getCar) SetShown(ui->giftBackButton, true);
    } else if (isDeal) {
        auto& deals = controller->deals;
        if (deals.empty()) co_return;
        // Clamped for reading only: the index itself moves only when a deal is closed.
        const int index = std::clamp(controller->currentDealIndex, 0, static_cast<int>(deals.size()) - 1);
        // The offer is written into the shared reward because SpawnReward dresses the card from
        // there. Nothing is granted for an Offer card.
        RewardSystem::Reward offer;
        offer.getCar = true;
        offer.rewardCarIndex = deals[static_cast<std::size_t>(index)].carIndex;
        rewards->reward = offer;
        // One card per panel: a card left by a deal taken through its video goes before the new one comes.
        if (Platform::Transform* point = centerPoint.Get()) {
            SetShown(&point->gameObject(), true);
            for (int i = point->childCount() - 1; i >= 0; --i) {
                if (Platform::Transform* old = point->GetChild(i)) Platform::Destroy(&old->gameObject());
            }
        }
        rewards->SpawnReward(RewardTypes::Offer, centerPoint.Get(), kOfferScale);
    }
    controller->SaveProgress();
}

Platform::TimedSequence GetReward::GetMoney(Platform::Vec3 position) {
    GameController* controller = gameController.Get();
    RewardController* rewards = controller ? controller->rewardController.Get() : nullptr;
    if (!rewards && controller) rewards = controller->GetComponent<RewardController>();
    if (!controller || !rewards) co_return;
    // Whole coins only: 250 cash gives 25 coins, sent over about a quarter of a second, and less
    // than 10 cash gives none.
    const int coins = rewards->reward.rewardMoney / kCashPerCoin;
    for (int k = 0; k < coins; ++k) {
        // Looked up inside the loop, so a car that is replaced while the coins run is picked up
        // again from the controller.
        if (!carController) {
            Platform::SceneObject* car = controller->currentCar.Get();
            carController = car ? car->GetComponent<CarController>() : nullptr;
        }
        CarController* car = carController.Get();
        UIManager* ui = controller->uIManager.Get();
        if (!car || !ui) {
            Platform::Log::Error("gift coins have no car to fly with; ", coins - k, " of them are not shown");
            co_return;
        }
        car->TakeCoin(position, ui->coinImageLevelComplete.Get(), true);
        co_await Platform::WaitSeconds{kCoinSeconds};
    }
}

}  // namespace Tavrix
