/*
 * Fills in a reward card when it starts: finds the card's parts by child position, then, by reward
 * type, picks a deal's car and price, clones a cash model or shows a given car, and finally writes
 * the label. A deal's pick is stored back in the GameController's deal, so a card made later for
 * it can show the same car. Cars are numbered in blocks of nine per category. ShowCar relies on
 * gameController and spawnPoint, which Start sets first.
 */
#include "rewards/CardController.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <system_error>

#include "game/GameController.h"
#include "platform/core/Core.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "rewards/RewardController.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

constexpr int kCarsPerCategory = 9;
constexpr int kCategories = 4;
constexpr Platform::Vec2 kCarPictureSize{340.f, 170.f};

// Gives null for a null parent or an index out of range, so lookups can be chained without a test
// at each level: a missing content child makes the label and badge lookups null as well.
Platform::SceneObject* ChildOf(Platform::SceneObject* parent, int index) {
    if (!parent || index < 0 || index >= parent->transform().childCount()) return nullptr;
    Platform::Transform* child = parent->transform().GetChild(index);
    return child ? &child->gameObject() : nullptr;
}

RewardController* RewardsOf(GameController& controller) {
    if (RewardController* rewards = controller.rewardController.Get()) return rewards;
    return controller.GetComponent<RewardController>();
}

}  // namespace

int CardController::StackFor(const std::vector<int>& maxima, int money) {
    int stack = 0;
    for (int i = 0; i < static_cast<int>(maxima.size()); ++i) {
        // A later match overwrites an earlier one, so the last maximum strictly below the amount
        // wins: with maxima 100, 500, 1000, an amount of 600 gives 1 and 500 gives 0. An empty
        // list also gives 0, so Start still checks the index against its models.
        if (maxima[static_cast<std::size_t>(i)] < money) stack = i;
    }
    return stack;
}

int CardController::DealPrice(int price, float discount) {
    // A discount outside 0 … 100 % (a configuration fault) must neither pay the player nor charge above the price.
    discount = std::clamp(discount, 0.f, 100.f);
    const float p = static_cast<float>(price);
    // The cast drops the fraction: 999 at 10% off is 899.1 and sells for 899.
    return static_cast<int>(p - p * discount / 100.f);
}

std::string CardController::DiscountLabel(float discount) {
    char digits[32];
    // to_chars writes the shortest text that reads back as the same float, hence 30 rather than
    // the 30.000000 of std::to_string, and it ignores the locale.
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, discount);
    return error == std::errc{} ? std::string(digits, end) : std::to_string(discount);
}

int CardController::CheckForCar(int category) {
    // Before Start has run gameController is empty, so the running instance is used.
    GameController* controller = gameController ? gameController.Get() : GameController::Instance();
    RewardController* rewards = controller ? RewardsOf(*controller) : nullptr;
    if (!rewards) return -1;
    if (category < 0 || category >= kCategories) {
        Platform::Log::Error("a deal names category ", category, ", which does not exist; category 1 is searched");
        category = 1;
    }
    // From the deal's own category on, 1 → 2 → 3 → 1; a category-0 deal looks at its own cars first and then the
    // others, so it never falls back to a car the player may already own.
    for (int tried = 0; tried < kCategories; ++tried) {
        const int available = rewards->AvailableCarsInCategory(category);
        // The available cars are the first ones of the block, so the offset is drawn from their
        // count: category 2 starts at 18, and an offset of 4 picks car 22.
        if (available > 0) return kCarsPerCategory * category + Platform::Random::Range(0, available);
        // Category 0 steps to 1 and is not returned to; starting from 2 the order is 2, 3, 1 and
        // then 2 again.
        category = category % 3 + 1;
    }
    return -1;
}

void CardController::Start() {
    GameController* controller = GameController::Instance();
    gameController = controller;
    Platform::SceneObject* content = ChildOf(&gameObject(), 0);
    spawnPoint = ChildOf(content, 0);
    if (Platform::SceneObject* label = ChildOf(content, 1)) text = label->GetComponent<Platform::Text>();
    Platform::SceneObject* badge = ChildOf(content, 2);
    if (Platform::SceneObject* label = ChildOf(badge, 0)) discountText = label->GetComponent<Platform::Text>();
    SetShown(badge, false);
    if (!controller) return;
    UIManager* ui = controller->uIManager.Get();

    std::string shown;
    switch (rewardType) {
        case RewardTypes::Offer: {
            auto& deals = controller->deals;
            if (deals.empty()) break;
            // A reference, because the pick made below must land in the controller's list. The
            // empty list is ruled out first, since the clamp needs an upper bound of at least 0.
            RewardSystem::Deal& deal = deals[static_cast<std::size_t>(
                std::clamp(controller->currentDealIndex, 0, static_cast<int>(deals.size()) - 1))];
            // A card dressed again for the same deal shows the car already picked while it is still for sale.
            int car = -1;
            if (deal.carPicked) {
                const int category = deal.carIndex / kCarsPerCategory;
                RewardController* rewards = RewardsOf(*controller);
                // A car is still for sale while its place in the block is below the available
                // count: car 13 is category 1, place 4, so at least five must be available there.
                if (rewards && deal.carIndex >= 0 &&
                    deal.carIndex - kCarsPerCategory * category < rewards->AvailableCarsInCategory(category)) {
                    car = deal.carIndex;
                }
            }
            if (car < 0) car = CheckForCar(deal.category);
            if (car < 0) {
                Platform::Log::Error("the deal of level ", deal.level, " has no car left to sell");
                shown = "SOLD OUT";
                // The buy button belongs to the UI manager, not to the card, so it is hidden here
                // and shown again below when a car is found.
                if (ui) SetShown(ui->dealBuyButton, false);
                break;
            }
            deal.carIndex = car;
            deal.carPicked = true;
            reward.getCar = true;
            reward.rewardCarIndex = car;
            ShowCar(car);
            shown = controller->cars[static_cast<std::size_t>(car)].name;
            if (deal.discount < 0.f || deal.discount > 100.f) {
                Platform::Log::Error("the deal of level ", deal.level, " takes ", deal.discount,
                                     "% off; it is sold at ", std::clamp(deal.discount, 0.f, 100.f), "% off");
            }
            SetShown(badge, true);
            if (Platform::Text* label = discountText.Get())
                label->text = "-" + DiscountLabel(std::clamp(deal.discount, 0.f, 100.f)) + "%";
            // The price goes by block, not by car: cars 18 to 26 share entry 2 of carPrices.
            const int page = car / kCarsPerCategory;
            const int price = page < static_cast<int>(controller->carPrices.size())
                                  ? controller->carPrices[static_cast<std::size_t>(page)]
                                  : 0;
            const int dealPrice = DealPrice(price, deal.discount);
            if (ui) {
                if (Platform::Text* label = ui->dealPriceText.Get()) label->text = std::to_string(dealPrice);
                SetShown(ui->dealBuyButton, true);
            }
            Platform::Log::Info("deal offered on level ", controller->level, ": car ", car, " (", shown, ") at ",
                                DiscountLabel(deal.discount), "% off for ", dealPrice);
            break;
        }
        case RewardTypes::Money: {
            const int stack = StackFor(controller->rewardMoneyStacksMaximumValues, reward.rewardMoney);
            shown = std::to_string(reward.rewardMoney);
            // StackFor gives no negative index, so the upper bound is the one test needed. Without
            // a model the amount is still written as text.
            Platform::SceneObject* model = stack < static_cast<int>(controller->moneyDummies.size())
                                               ? controller->moneyDummies[static_cast<std::size_t>(stack)].Get()
                                               : nullptr;
            if (model && spawnPoint) {
                Platform::SceneObject& copy = Platform::Instantiate(*model, spawnPoint.Get());
                copy.SetActive(true);
                copy.transform().SetLocalScale(Platform::Vec3{1.f});
                if (auto* rect = copy.GetComponent<Platform::RectTransform>()) rect->SetAnchoredPosition({0.f, 0.f});
            }
            break;
        }
        case RewardTypes::Cars:
            if (reward.rewardCarIndex >= 0 && reward.rewardCarIndex < static_cast<int>(controller->cars.size())) {
                ShowCar(reward.rewardCarIndex);
                shown = controller->cars[static_cast<std::size_t>(reward.rewardCarIndex)].name;
            }
            break;
    }
    // Also reached when there is no deal or the car index is out of range; the label is then
    // emptied instead of keeping the text it came with.
    if (Platform::Text* label = text.Get()) label->text = shown;
    if (Platform::SceneObject* point = spawnPoint.Get()) point->transform().SetLocalScale(Platform::Vec3{1.f});
}

// Adds a picture under the spawn point and removes none, so a second call would stack another on
// top; Start makes at most one. A missing controller or spawn point, or an index out of range,
// draws nothing.
void CardController::ShowCar(int car) {
    GameController* controller = gameController.Get();
    Platform::SceneObject* point = spawnPoint.Get();
    if (!controller || !point || car < 0 || car >= static_cast<int>(controller->cars.size())) return;
    const Car& data = controller->cars[static_cast<std::size_t>(car)];
    // The interface draws pictures, not meshes: the car is its picture in the paint it wears in the garage.
    Platform::SceneObject& model = Platform::CreateUIObject("CarModel", point);
    if (auto* rect = model.GetComponent<Platform::RectTransform>()) {
        rect->sizeDelta = kCarPictureSize;
        rect->SetAnchoredPosition({0.f, 0.f});
    }
    auto& picture = model.AddComponent<Platform::Image>();
    picture.raycastTarget = false;
    if (data.carSprite) {
        // A copy, because the tint is written into the sprite: colouring carSprite itself would
        // change it wherever it is shared.
        auto painted = std::make_shared<Platform::Sprite>(*data.carSprite);
        const int colour = car < static_cast<int>(controller->carsCurrentColorIndex.size())
                               ? controller->carsCurrentColorIndex[static_cast<std::size_t>(car)]
                               : -1;
        // With no colour index, one beyond the materials, or a null material, the sprite keeps its
        // own colour.
        if (colour >= 0 && colour < static_cast<int>(data.materials.size()) &&
            data.materials[static_cast<std::size_t>(colour)]) {
            painted->color = data.materials[static_cast<std::size_t>(colour)]->color();
        }
        picture.sprite = painted;
    }
}

}  // namespace Tavrix
