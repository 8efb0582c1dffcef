#pragma once
// Gifts and deals, on the game controller's object. Declared here with what the game flow, the test drive and the
// daily-rewards calendar call; the deal check and the reward cards come with the rewards work.
#include "platform/core/Component.h"
#include "platform/core/TimedSequence.h"
#include "rewards/Reward.h"

namespace Tavrix {

class RewardController : public Platform::ComponentOf<RewardController> {
public:
    RewardSystem::Reward reward;  // the reward being granted; set by the callers before a card is spawned

    // Offers the deal of the level just reached, if there is one.
    void CheckForDeal() {}
    // The locked cars of category `category` counted from its first car upward, up to its first owned car (0 … 9).
    int NonUnlockedCarsInCategory(int category) const;
    // The reward panel: opens it, grants `newReward` (cash and/or a car, saved at once) and shows its back button.
    Platform::TimedSequence UpdateRewardPanelCoroutine(RewardSystem::Reward newReward);
};

}  // namespace Tavrix
