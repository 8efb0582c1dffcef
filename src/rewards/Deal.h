#pragma once

namespace Tavrix::RewardSystem {

// A discounted car offered on `level`. From configuration `carIndex` is a category (0 … 3); the deal card replaces
// it with the car it picked. `category` keeps the configured category, so a card dressed again for the same deal
// still searches a category and never mistakes the picked car's index for one.
struct Deal {
    int level = 0;
    float discount = 0.f;  // percent off
    int carIndex = 0;
    int rewardValue = 0;
    int category = 0;
    bool carPicked = false;  // carIndex names the car a card picked
};

}  // namespace Tavrix::RewardSystem
