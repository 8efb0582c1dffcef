/*
 * Grants rewards and shows their cards, and decides when a deal may cover the start menu. Daily
 * rewards enter through UpdateRewardPanelCoroutine and gifts through OpenGift; both store the
 * payout in the shared `reward`, which SpawnReward then reads to dress the card and pay it out.
 * Deals go from CheckForDeal to the deal panel's GetReward, which comes back to SpawnReward with
 * an Offer card that pays nothing. GrantCar unlocks a car without changing the one being driven.
 */
#include "rewards/RewardController.h"

#include <algorithm>

#include "game/GameController.h"
#include "platform/core/Core.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/RectTransform.h"
#include "rewards/CardController.h"
#include "rewards/GetReward.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

// Categories are consecutive blocks in the car list: category 2 covers cars 18 to 26.
constexpr int kCarsPerCategory = 9;
constexpr int kDealCheckFrames = 5;
constexpr float kRewardPanelSeconds = 0.3f;
constexpr float kSecondCardSeconds = 1.f;
constexpr float kPairScale = 0.85f;
constexpr float kSingleCarScale = 1.25f;
constexpr float kSingleCashScale = 1.5f;

// An index outside the list reads as not set, so a flag list shorter than the car list needs no
// check by the caller.
bool Flag(const std::vector<int>& flags, int i) {
    return i >= 0 && i < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(i)] != 0;
}
bool Flag(const std::vector<bool>& flags, int i) {
    return i >= 0 && i < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(i)];
}

}  // namespace

void RewardController::Start() {
    GameController* controller = GameController::Instance();
    gameController = controller;
    // Only the controller's own sibling registers: a second game root that a scene load brings and discards must not
    // take the place of the one that lives on.
    if (controller && &controller->gameObject() == &gameObject()) controller->rewardController = this;
    rewardTemplate = Platform::Resources::LoadTemplate("Card");
}

// Looked up on demand, so calls that arrive before Start still find the controller.
GameController* RewardController::Controller() {
    if (!gameController) gameController = GameController::Instance();
    return gameController.Get();
}

// ---------------------------------------------------------------------------------------------------------------
// Deals

void RewardController::CheckForDeal() {
    // A check still waiting is replaced, so two checks cannot both open the deal panel for one
    // level.
    if (dealCheck) StopSequence(dealCheck);
    dealCheck = StartSequence(CheckForDealCoroutine());
}

Platform::TimedSequence RewardController::CheckForDealCoroutine() {
    for (int i = 0; i < kDealCheckFrames; ++i) co_await Platform::NextFrame();
    GameController* controller = Controller();
    if (!controller) co_return;
    // The deal covers the level's start menu: a level still being built (a restart's loading panel) shows it first.
    co_await Platform::WaitUntil{[this] {
        GameController* c = Controller();
        UIManager* ui = c ? c->uIManager.Get() : nullptr;
        // A missing UI manager also ends the wait, as the condition could otherwise hold the
        // sequence for good; the check further down then gives up.
        return !ui || (ui->startMenuCanvas && ui->startMenuCanvas->activeInHierarchy());
    }};
    // There is no further wait below, so from here on a new CheckForDeal has nothing left to stop.
    dealCheck = {};
    auto& deals = controller->deals;
    // A deal whose level went by unseen (skipped, or reached another way) is over: left in place it would hold the
    // index and no later deal could ever be offered.
    const int before = controller->currentDealIndex;
    // With deals at levels 5, 10 and 15 and the player on level 12, an index of 0 moves to 2 and
    // the log names deals 0 to 1. A deal for the current level is not passed over.
    while (controller->currentDealIndex >= 0 && controller->currentDealIndex < static_cast<int>(deals.size()) &&
           deals[static_cast<std::size_t>(controller->currentDealIndex)].level < controller->level) {
        ++controller->currentDealIndex;
    }
    if (controller->currentDealIndex != before) {
        Platform::Log::Info("deals ", before, " to ", controller->currentDealIndex - 1, " were passed unseen");
        controller->SaveProgress();
    }

    // Only categories 1 to 3 count here. The deal is held back when all three are empty, and one
    // category with a car left is enough to go on.
    int emptyCategories = 0;
    for (int category = 1; category <= 3; ++category) emptyCategories += AvailableCarsInCategory(category) == 0;
    if (emptyCategories == 3) co_return;
    const int index = controller->currentDealIndex;
    if (index < 0 || index >= static_cast<int>(deals.size())) co_return;
    // A deal for a later level keeps its place, and the index is left alone until the player gets
    // there.
    if (deals[static_cast<std::size_t>(index)].level != controller->level) co_return;

    UIManager* ui = controller->uIManager.Get();
    if (!ui) co_return;
    SetShown(ui->startMenuCanvas, false);
    // The panel is shown before its cards are requested, because GetReward runs its sequence on
    // the panel only when the panel is active.
    SetShown(ui->dealCanvas, true);
    if (Platform::SceneObject* panel = ui->dealCanvas.Get()) {
        if (GetReward* cards = panel->GetComponent<GetReward>()) cards->SpawnReward();
    }
}

int RewardController::AvailableCarsInCategory(int category) {
    GameController* controller = Controller();
    if (!controller || category < 0) return 0;
    UIManager* ui = controller->uIManager.Get();
    if (ui) ui->CheckNonBuyableCars();
    int count = 0;
    // Counts the unbroken run from the category's first car and stops at the first one that is
    // owned or reserved for a video, the daily rewards or a level. If cars 9 and 10 qualify and
    // car 11 does not, category 1 gives 2, whatever follows.
    for (int car = kCarsPerCategory * category;
         car < kCarsPerCategory * (category + 1) && car < static_cast<int>(controller->cars.size()); ++car) {
        const bool available = Flag(controller->carsLocked, car) && !Flag(controller->adUnlockableCars, car) &&
                               !(ui && Flag(ui->dailyUnlockableCars, car)) &&
                               !(ui && Flag(ui->levelUnlockableCars, car));
        if (!available) break;
        ++count;
    }
    return count;
}

int RewardController::NonUnlockedCarsInCategory(int category) {
    GameController* controller = Controller();
    if (!controller || category < 0) return 0;
    if (UIManager* ui = controller->uIManager.Get()) ui->CheckNonBuyableCars();
    int count = 0;
    // The same run as in AvailableCarsInCategory, but only ownership ends it: cars reserved for
    // videos, daily rewards or levels are counted too.
    for (int car = kCarsPerCategory * category;
         car < kCarsPerCategory * (category + 1) && car < static_cast<int>(controller->cars.size()); ++car) {
        if (!Flag(controller->carsLocked, car)) break;
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------------------------
// Cards

Platform::SceneObject* RewardController::SpawnReward(RewardTypes rewardType, Platform::Transform* target, float scale) {
    // Showing and granting are separate steps: a missing template or anchor costs only the card,
    // while a missing controller means nothing can be granted. Callers must fill `reward` first,
    // since both the card and the payout come from it, and each call for Cars or Money pays again.
    GameController* controller = Controller();
    if (!rewardTemplate) rewardTemplate = Platform::Resources::LoadTemplate("Card");
    if (!controller || !target || !rewardTemplate) {
        Platform::Log::Error("a reward card cannot be shown (", !rewardTemplate ? "no \"Card\" template" : "no anchor",
                             "); its reward is granted all the same");
    }
    Platform::SceneObject* card = nullptr;
    if (target && rewardTemplate) {
        card = &Platform::Instantiate(*rewardTemplate, &target->gameObject());
        card->transform().SetLocalRotation(Platform::Quat{1.f, 0.f, 0.f, 0.f});
        card->transform().SetLocalScale(Platform::Vec3{scale});
        // A card with a RectTransform is placed by its anchored position, any other by its local
        // position; both end up centred on the anchor.
        if (auto* rect = card->GetComponent<Platform::RectTransform>())
            rect->SetAnchoredPosition({0.f, 0.f});
        else
            card->transform().SetLocalPosition(Platform::Vec3{0.f});
        if (CardController* dressing = card->GetComponent<CardController>()) {
            dressing->rewardType = rewardType;
            dressing->reward = reward;
        }
    }
    if (!controller) return card;

    UIManager* ui = controller->uIManager.Get();
    switch (rewardType) {
        case RewardTypes::Offer:
            // Leaves before the grant and the save, so showing an offer changes neither the wallet
            // nor the lock flags.
            if (ui) SetShown(ui->dealBuyButton, true);
            return card;  // granted only when bought
        case RewardTypes::Money:
            // The reward's own flag decides as well as the card type, so a Money card for a reward
            // without cash adds nothing.
            if (reward.getMoney) {
                controller->coins += reward.rewardMoney;
                if (ui) ui->UpdateMoneyTexts();
            }
            break;
        case RewardTypes::Cars:
            if (reward.getCar) GrantCar(reward.rewardCarIndex);
            break;
    }
    controller->SaveProgress();
    return card;
}

void RewardController::GrantCar(int car) {
    GameController* controller = Controller();
    if (!controller) return;
    if (car < 0 || car >= static_cast<int>(controller->carsLocked.size())) {
        Platform::Log::Error("a reward gives car ", car, ", which does not exist; nothing is given");
        return;
    }
    // Remembered before the garage calls below, which can change the current car.
    const int driven = controller->currentCarIndex;
    controller->carsLocked[static_cast<std::size_t>(car)] = 0;
    if (UIManager* ui = controller->uIManager.Get()) {
        ui->SelectCar(car);
        ui->CheckCarsButtons(car);
        // The garage's selection makes an owned car the driven one; the player keeps driving the car they chose.
        ui->SelectCar(driven);
    }
    // Written back directly as well, so the driven car holds whether or not there is a UI manager
    // to reselect it.
    controller->currentCarIndex = driven;
    Platform::Log::Info("car ", car, " given: ", controller->cars[static_cast<std::size_t>(car)].name);
}

Platform::TimedSequence RewardController::UpdateRewardPanelCoroutine(RewardSystem::Reward newReward) {
    // Stored before the first wait, because SpawnReward takes its payout from this member and not
    // from a parameter.
    reward = std::move(newReward);
    GameController* controller = Controller();
    UIManager* ui = controller ? controller->uIManager.Get() : nullptr;
    if (!ui) co_return;
    SetShown(ui->rewardCanvas, true);
    // Hidden until the cards are out and the reward is granted: about 0.3 s for a single card and
    // 1.3 s for a pair.
    SetShown(ui->rewardBackButton, false);
    co_await Platform::WaitRealSeconds{kRewardPanelSeconds};
    if (reward.getCar && reward.getMoney) {
        SpawnReward(RewardTypes::Cars, ui->rewardPointLeft.Get(), kPairScale);
        co_await Platform::WaitRealSeconds{kSecondCardSeconds};
        SpawnReward(RewardTypes::Money, ui->rewardPointRight.Get(), kPairScale);
    } else if (reward.getCar) {
        SpawnReward(RewardTypes::Cars, ui->rewardPointCenter.Get(), kSingleCarScale);
    } else if (reward.getMoney) {
        SpawnReward(RewardTypes::Money, ui->rewardPointCenter.Get(), kSingleCashScale);
    }
    SetShown(ui->rewardBackButton, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Gifts

bool RewardController::OpenGift(int giftIndex) {
    // Returns true only for a gift of both car and cash, the case whose second card comes a second
    // later. A gift of one kind, a bad index and a missing panel all return false, so false does
    // not mean that nothing was given.
    GameController* controller = Controller();
    if (!controller || giftIndex < 0 || giftIndex >= static_cast<int>(controller->gifts.size())) return false;
    const RewardSystem::Gift& gift = controller->gifts[static_cast<std::size_t>(giftIndex)];
    // Must come before the panel's SpawnReward, whose sequence reads the gift from here and not
    // from an index.
    reward = gift.reward;
    Platform::Log::Info("gift of level ", gift.level, " granted: ", gift.reward.getMoney ? gift.reward.rewardMoney : 0,
                        " cash", gift.reward.getCar ? ", car " + std::to_string(gift.reward.rewardCarIndex) : "");
    UIManager* ui = controller->uIManager.Get();
    Platform::SceneObject* panel = ui ? ui->giftCanvas.Get() : nullptr;
    GetReward* cards = panel ? panel->GetComponent<GetReward>() : nullptr;
    if (!cards) {
        Platform::Log::Error("the gift panel is missing; the gift's car is given without its card");
        if (reward.getCar) GrantCar(reward.rewardCarIndex);
        controller->SaveProgress();
        return false;
    }
    // A gift with a car shows its cards on the gift panel; cash alone flies into the level-complete wallet.
    if (reward.getCar) {
        // Shown first so that the card sequence runs on the panel itself. For cash alone the panel
        // is not opened, and GetReward moves the sequence to this controller.
        SetShown(panel, true);
        SetShown(ui->giftBackButton, false);
    }
    cards->SpawnReward();
    return reward.getCar && reward.getMoney;
}

}  // namespace Tavrix
