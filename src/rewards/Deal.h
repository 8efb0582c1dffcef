#pragma once

namespace Tavrix::RewardSystem {

// A discounted car offered from `level` on. From configuration `carIndex` is a category (0 … 3); the deal card
// replaces it with the car it picked.
struct Deal {
    int level = 0;
    float discount = 0.f;  // percent off
    int carIndex = 0;
    int rewardValue = 0;
};

}  // namespace Tavrix::RewardSystem
