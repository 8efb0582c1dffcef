/*
 * Carries out the player's answer to a deal: pay for the car, ask for the video, or turn the offer
 * down. BuyDealButton checks the deal, takes the cash and passes on to BuyDeal, which hands over
 * the car without charging anything itself. Buying and declining both run ClosePanel for what is
 * on screen and then the UI manager's CloseDeal. The wallet, the lock flags and the deal index
 * live on the game controller.
 */
#include "rewards/DealController.h"

#include <algorithm>

#include "game/GameController.h"
#include "platform/core/Core.h"
#include "platform/core/Log.h"
#include "rewards/CardController.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

constexpr int kCarsPerCategory = 9;

// Null when the index lies outside the list, for example index 3 with three deals. The pointer
// goes into the controller's own vector, so it must not be kept across a change to that list.
RewardSystem::Deal* CurrentDeal(GameController& controller) {
    const int index = controller.currentDealIndex;
    if (index < 0 || index >= static_cast<int>(controller.deals.size())) return nullptr;
    return &controller.deals[static_cast<std::size_t>(index)];
}

}  // namespace

void DealController::OnEnable() {
    gameController = GameController::Instance();
    SetShown(adPopup, false);
}

void DealController::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(adPopup);
    map.Remap(buyButton);
}

void DealController::BuyDealButton() {
    GameController* controller = gameController ? gameController.Get() : GameController::Instance();
    // The panel is the offer: once it has closed (a second press in the same frame) there is nothing to buy.
    if (!controller || !gameObject().activeInHierarchy()) return;
    RewardSystem::Deal* deal = CurrentDeal(*controller);
    // Until a card has picked a car, carIndex still holds a category, and a configured 2 would be
    // sold here as car 2.
    if (!deal || !deal->carPicked) return;
    if (deal->carIndex < 0 || deal->carIndex >= static_cast<int>(controller->carsLocked.size()) ||
        controller->carsLocked[static_cast<std::size_t>(deal->carIndex)] == 0) {
        // The car became the player's while the panel was up (a gift, a draw): nothing is sold twice.
        Platform::Log::Info("deal of car ", deal->carIndex, " withdrawn: the car is already owned");
        CloseDealButton();
        return;
    }
    // Prices are kept per category, not per car: cars 18 to 26 all give page 2 and share one list
    // price.
    const int page = deal->carIndex / kCarsPerCategory;
    const int listPrice =
        page >= 0 && page < static_cast<int>(controller->carPrices.size()) ? controller->carPrices[page] : 0;
    const int price = CardController::DealPrice(listPrice, deal->discount);
    // Cash exactly equal to the price buys. When it is short, the card's anchor is hidden to make
    // way for the video offer, and ClosePanel shows it again for the next deal.
    if (controller->coins < price) {
        UIManager* ui = controller->uIManager.Get();
        if (ui && ui->dealPointCenter) SetShown(&ui->dealPointCenter->gameObject(), false);
        SetShown(adPopup, true);
        SetShown(buyButton, false);
        return;
    }
    // The cash goes first, so the save and the wallet text at the end of BuyDeal already include
    // the payment.
    controller->coins -= price;
    BuyDeal();
}

void DealController::BuyDeal() {
    GameController* controller = gameController ? gameController.Get() : GameController::Instance();
    if (!controller) return;
    RewardSystem::Deal* deal = CurrentDeal(*controller);
    UIManager* ui = controller->uIManager.Get();
    if (deal) {
        const int car = deal->carIndex;
        if (car >= 0 && car < static_cast<int>(controller->carsLocked.size())) {
            // Zero means owned. It is cleared before the garage calls below, which select the car
            // as an owned one.
            controller->carsLocked[static_cast<std::size_t>(car)] = 0;
            if (ui) {
                ui->SelectCar(car);
                ui->CheckCarsButtons(car);
            }
            controller->currentCarIndex = car;
            controller->ReloadCar();
            Platform::Log::Info("deal bought: car ", car, " (", controller->cars[static_cast<std::size_t>(car)].name,
                                "), wallet ", controller->coins);
        }
    }
    ClosePanel();
    if (ui) ui->CloseDeal();
    controller->SaveProgress();
    if (ui) ui->UpdateMoneyTexts();
}

void DealController::ShowAd() {
    if (GameController* controller = gameController ? gameController.Get() : GameController::Instance()) {
        controller->ShowDealRewarded();
    }
}

void DealController::CloseDealButton() {
    GameController* controller = gameController ? gameController.Get() : GameController::Instance();
    // An inactive panel has already been answered, so a second press cannot close a deal twice.
    if (!controller || !gameObject().activeInHierarchy()) return;
    ClosePanel();
    if (UIManager* ui = controller->uIManager.Get()) ui->CloseDeal();
}

void DealController::ClosePanel() {
    GameController* controller = gameController ? gameController.Get() : GameController::Instance();
    UIManager* ui = controller ? controller->uIManager.Get() : nullptr;
    if (!ui) return;
    SetShown(ui->dealCanvas, false);
    SetShown(ui->startMenuCanvas, true);
    SetShown(buyButton, false);
    SetShown(adPopup, false);
    if (Platform::Transform* point = ui->dealPointCenter.Get()) {
        SetShown(&point->gameObject(), true);
        // Runs from the last child down, so the remaining indices stay valid even if a child
        // leaves the list at once.
        for (int i = point->childCount() - 1; i >= 0; --i) {
            if (Platform::Transform* card = point->GetChild(i)) Platform::Destroy(&card->gameObject());
        }
    }
}

}  // namespace Tavrix
