#pragma once
// Dresses a reward card ("Card") once SpawnReward has made it: the picture (the car in its paint, or the cash
// stack that stands for the amount), the name or amount, and for a deal the discount badge, the picked car and its
// price. The card's first child holds the picture's anchor, the label and the badge (whose first child is its text).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/widgets/Text.h"
#include "rewards/Reward.h"

namespace Tavrix {

class GameController;

class CardController : public Platform::ComponentOf<CardController> {
public:
    RewardTypes rewardType = RewardTypes::Money;
    RewardSystem::Reward reward;

    void Start() override;

    // The car a deal of `category` sells: one of the leading run of available cars of the first category, from
    // `category` on, that has one. -1 when no category has a car left.
    int CheckForCar(int category);

    // Which cash stack stands for `money`: the largest i whose maximum is below it, else 0.
    static int StackFor(const std::vector<int>& maxima, int money);
    // The deal's price: the category's direct price less the discount, the fraction dropped.
    static int DealPrice(int price, float discount);
    // "30" for 30.0, "12.5" for 12.5.
    static std::string DiscountLabel(float discount);

private:
    void ShowCar(int car);

    Platform::Ref<GameController> gameController;
    Platform::Ref<Platform::Text> text, discountText;
    Platform::Ref<Platform::SceneObject> spawnPoint;
};

}  // namespace Tavrix
