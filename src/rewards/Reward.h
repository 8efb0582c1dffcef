#pragma once
#include <string>

namespace Tavrix::RewardSystem {

// What a gift or a reward card pays: cash, a car, or both.
struct Reward {
    std::string unit;  // label of the reward's unit, shown by the interface only
    bool getMoney = false;
    int rewardMoney = 0;
    bool getCar = false;
    int rewardCarIndex = 0;  // index into GameController::cars
};

}  // namespace Tavrix::RewardSystem

namespace Tavrix {

// The kind of a reward card: a car given, cash given, or a deal's car offered for sale (granted only when bought).
enum class RewardTypes { Cars = 0, Money = 1, Offer = 2 };

}  // namespace Tavrix
