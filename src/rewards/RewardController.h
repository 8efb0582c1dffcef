#pragma once
// Gifts and deals, on the game controller's object. Declared here with what the game flow calls; the deal check
// and the reward cards come with the rewards work.
#include "platform/core/Component.h"
#include "rewards/Reward.h"

namespace Tavrix {

class RewardController : public Platform::ComponentOf<RewardController> {
public:
    RewardSystem::Reward reward;  // the reward being granted; set by the callers before a card is spawned

    // Offers the deal of the level just reached, if there is one.
    void CheckForDeal() {}
};

}  // namespace Tavrix
