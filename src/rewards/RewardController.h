#pragma once
// Gifts and deals, on the game controller's object: when a deal panel opens, which cars a deal or a test drive may
// offer, and granting a reward through a card ("Card"). The card dresses itself (CardController); the gift and deal
// panels pick their cards (GetReward); the deal panel buys (DealController).
#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/TimedSequence.h"
#include "platform/core/Transform.h"
#include "rewards/Reward.h"

namespace Tavrix {

class GameController;

class RewardController : public Platform::ComponentOf<RewardController> {
public:
    RewardSystem::Reward reward;  // the reward being granted; set by the callers before a card is spawned
    const Platform::ObjectTemplate* rewardTemplate = nullptr;  // "Card", loaded at start

    void Start() override;

    // Offers the deal of the level just reached, if there is one (after five frames, once the level stands).
    void CheckForDeal();
    Platform::TimedSequence CheckForDealCoroutine();

    // The leading run of cars of `category` a deal may sell: locked, and neither won by videos, by a daily reward
    // nor reserved as a level gift. 0 for a category that does not exist.
    int AvailableCarsInCategory(int category);
    // The leading run of locked cars of `category`, up to its first owned car (the test drive's offers).
    int NonUnlockedCarsInCategory(int category);

    // A card for `rewardType` under `target`, granting `reward` at once (an Offer grants nothing until bought).
    Platform::SceneObject* SpawnReward(RewardTypes rewardType, Platform::Transform* target, float scale);
    // The reward panel (daily rewards): the cards of `newReward`, then its back button.
    Platform::TimedSequence UpdateRewardPanelCoroutine(RewardSystem::Reward newReward);

    // The level-end gift just completed: its car cards on the gift panel, or its cash flying into the level-complete
    // wallet. Returns whether a card paid the gift's cash (the level end then must not pay it again).
    bool OpenGift(int giftIndex);

private:
    GameController* Controller();
    void GrantCar(int car);

    Platform::Ref<GameController> gameController;
    Platform::SequenceHandle dealCheck;
};

}  // namespace Tavrix
