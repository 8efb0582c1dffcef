#pragma once
// The daily-rewards calendar window: one entry per day with its state, the scroll to the next day to claim, the
// countdown to the next claim and the claim button, which hands the day's reward to the reward panel (cards for
// cash and/or a car). The first window to start registers with the game controller; a later one (a window built
// by a later scene load) stays idle.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Text.h"
#include "rewards/DailyRewardUI.h"
#include "rewards/DailyRewards.h"

namespace Tavrix::RewardSystem {

class DailyRewardsInterface : public Platform::ComponentOf<DailyRewardsInterface> {
public:
    static constexpr const char* kReadyText = "You can claim your reward!";

    Platform::Ref<Platform::SceneObject> canvas;  // the window's canvas
    Platform::ObjectTemplate* dailyRewardTemplate = nullptr;
    bool isDebug = false;
    Platform::Ref<Platform::SceneObject> panelDebug;
    Platform::Ref<Platform::Button> buttonAdvanceDay, buttonAdvanceHour, buttonReset, buttonReloadScene;
    Platform::Ref<Platform::SceneObject> panelReward;
    Platform::Ref<Platform::Text> textReward;
    Platform::Ref<Platform::Button> buttonCloseReward;
    Platform::Ref<Platform::Image> imageReward;
    Platform::Ref<Platform::Button> buttonClaim, buttonClose, buttonCloseWindow;
    Platform::Ref<Platform::Text> textTimeDue;
    Platform::Ref<Platform::RectTransform> dailyRewardsGroup;  // holds the entries, stacked from the top
    Platform::Ref<Platform::ScrollView> scrollRect;

    void InitializeDailyRewardsUI();
    void UpdateUI();
    void SnapToReward();
    void CheckTimeDifference();
    void OnClaimPrize(int day);
    void OnInitialize(bool error, std::string errorMessage);
    // The claim button.
    void ClaimButton();
    void CloseWindow();
    // The start menu's daily button: the window with every day's state as it is now.
    void Open();

    bool readyToClaim() const { return readyToClaim_; }
    const std::vector<Platform::Ref<DailyRewardUI>>& entries() const { return dailyRewardsUI; }
    DailyRewards* calendar() const { return dailyRewards.Get(); }

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    bool readyToClaim_ = false;
    bool registered = false;
    std::vector<Platform::Ref<DailyRewardUI>> dailyRewardsUI;
    Platform::Ref<DailyRewards> dailyRewards;
    int claimListener = 0, initializeListener = 0;
};

}  // namespace Tavrix::RewardSystem
