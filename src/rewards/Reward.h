#pragma once
#include <string>

namespace Tavrix::RewardSystem {

// What a gift or a reward card pays: cash, a car, or both.
struct Reward {
    std::string unit;        // label of the reward's unit, shown by the interface only
    bool getMoney = false;
    int rewardMoney = 0;
    bool getCar = false;
    int rewardCarIndex = 0;  // index into GameController::cars
};

}  // namespace Tavrix::RewardSystem
