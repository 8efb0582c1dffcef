#pragma once
// On the gift and deal panels: which cards the panel shows and where. A cash-only gift shows no card: its coins fly
// into the level-complete wallet instead.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TimedSequence.h"
#include "platform/core/Transform.h"

namespace Tavrix {

class CarController;
class GameController;

class GetReward : public Platform::ComponentOf<GetReward> {
public:
    bool isDeal = false, isGift = false;

    // Takes the panel's anchors and spawns its cards: the gift in RewardController::reward, or the current deal.
    void SpawnReward();
    Platform::TimedSequence SpawnRewardsCoroutine();
    // One coin per 10 of the reward's cash, 0.01 s apart, from `position` (the wallet icon's own space).
    Platform::TimedSequence GetMoney(Platform::Vec3 position);

private:
    Platform::Ref<GameController> gameController;
    Platform::Ref<Platform::Transform> centerPoint, leftPoint, rightPoint;
    Platform::Ref<CarController> carController;
};

}  // namespace Tavrix
