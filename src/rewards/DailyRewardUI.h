#pragma once
// One day of the daily-rewards calendar: its number, its reward (a car or cash) and a background coloured by state.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "rewards/Reward.h"

namespace Tavrix::RewardSystem {

class DailyRewardUI : public Platform::ComponentOf<DailyRewardUI> {
public:
    enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

    bool showRewardName = false;
    Platform::Ref<Platform::Text> textDay, textMoneyReward, textCarReward, textCarClassReward;
    Platform::Ref<Platform::Transform> contentContainer;  // child 0: car content, child 1: cash content
    Platform::Ref<Platform::Image> imageRewardBackground, imageMoneyReward, imageCarReward;
    Platform::Color colorClaim = Platform::Color::Hex(0x8d99ae);
    Platform::Color colorUnclaimed = Platform::Color::Hex(0xffffff);
    Platform::Color colorAvailable = Platform::Color::Hex(0x2ec27e);
    int day = 1;
    Reward reward;
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

    void Initialize();
    void Refresh();

    void RemapRefs(const Platform::CloneMap& map) override;
};

}  // namespace Tavrix::RewardSystem
