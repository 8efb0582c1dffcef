#pragma once
#include "rewards/Reward.h"

namespace Tavrix::RewardSystem {

// A level-progress gift: paid when the player completes `level`. Gifts are kept in increasing level order.
struct Gift {
    int level = 0;
    Reward reward;
};

}  // namespace Tavrix::RewardSystem
