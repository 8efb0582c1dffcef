/*
 * Runs the daily-rewards window on top of the DailyRewards component beside it, which holds the
 * clock and the claim rules. Start builds an entry per day and wires the buttons; UpdateUI has the
 * rules evaluated again and turns the result into entry states, buttons and scroll position;
 * Update runs the countdown. A press on claim goes to ClaimPrize, whose event comes back to
 * OnClaimPrize to start the reward sequence. While readyToClaim_ is set, the countdown rests.
 */
#include "rewards/DailyRewardsInterface.h"

#include <algorithm>

#include "game/GameController.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneManager.h"
#include "rewards/RewardController.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix::RewardSystem {

namespace {
// Used to size the list: seven days give 7 × (150 + 20) = 1190.
constexpr float kEntryHeight = 150.f;
constexpr float kEntrySpacing = 20.f;
}  // namespace

void DailyRewardsInterface::Awake() {
    SetShown(canvas, false);
    // Fetched in Awake because OnEnable, which follows it, subscribes through this reference.
    dailyRewards = GetComponent<DailyRewards>();
}

void DailyRewardsInterface::OnEnable() {
    DailyRewards* clock = dailyRewards.Get();
    if (!clock) return;
    claimListener = clock->onClaimPrize.AddListener(this, &DailyRewardsInterface::OnClaimPrize);
    initializeListener = clock->onInitialize.AddListener(this, &DailyRewardsInterface::OnInitialize);
}

void DailyRewardsInterface::OnDisable() {
    if (DailyRewards* clock = dailyRewards.Get()) {
        clock->onClaimPrize.RemoveListener(claimListener);
        clock->onInitialize.RemoveListener(initializeListener);
    }
}

void DailyRewardsInterface::Start() {
    GameController* controller = GameController::Instance();
    // A second window leaves before registered is set, so it builds no entries, wires no buttons
    // and its Update does nothing.
    if (controller && controller->dailyRewardsInterface && controller->dailyRewardsInterface.Get() != this) return;
    if (controller) controller->dailyRewardsInterface = this;
    registered = true;
    InitializeDailyRewardsUI();
    SetShown(panelDebug, isDebug);
    SetShown(buttonClose, false);
    if (Platform::Button* b = buttonClaim.Get()) b->onClick.AddListener(this, &DailyRewardsInterface::ClaimButton);
    for (Platform::Button* b : {buttonClose.Get(), buttonCloseWindow.Get()}) {
        if (b) b->onClick.AddListener(this, &DailyRewardsInterface::CloseWindow);
    }
    auto debugButton = [this](const Platform::Ref<Platform::Button>& button, auto action) {
        if (Platform::Button* b = button.Get()) b->onClick.AddListener(this, action);
    };
    // Shifts the clock in memory; ClaimPrize is what stores the offset, in whole hours. UpdateUI
    // then applies the rules to the shifted time.
    debugButton(buttonAdvanceDay, [](DailyRewardsInterface& w) {
        if (DailyRewards* clock = w.dailyRewards.Get()) clock->debugTime += DailyRewards::kDaySeconds;
        w.UpdateUI();
    });
    debugButton(buttonAdvanceHour, [](DailyRewardsInterface& w) {
        if (DailyRewards* clock = w.dailyRewards.Get()) clock->debugTime += 3600.0;
        w.UpdateUI();
    });
    debugButton(buttonReset, [](DailyRewardsInterface& w) {
        if (DailyRewards* clock = w.dailyRewards.Get()) {
            // Reset deletes the stored keys and leaves the fields alone. With no stored time
            // CheckRewards returns before it touches lastRewardTime, so that field and the offset
            // are cleared here; the UpdateUI below then opens day 1 if the list has rewards.
            clock->Reset();
            clock->debugTime = 0.0;
            clock->lastRewardTime = Platform::DateTime{};
        }
        w.readyToClaim_ = false;
        w.UpdateUI();
    });
    debugButton(buttonReloadScene, [](DailyRewardsInterface&) {
        auto& scenes = Platform::Engine::Current().scenes();
        scenes.LoadScene(scenes.GetActiveScene().buildIndex());
    });
    UpdateUI();
}

void DailyRewardsInterface::InitializeDailyRewardsUI() {
    DailyRewards* clock = dailyRewards.Get();
    Platform::RectTransform* group = dailyRewardsGroup.Get();
    if (!clock || !group || !dailyRewardTemplate) return;
    const int days = static_cast<int>(clock->rewards.size());
    for (int day = 1; day <= days; ++day) {
        Platform::SceneObject& entry = Platform::Instantiate(*dailyRewardTemplate, &group->gameObject());
        entry.name = "Day" + std::to_string(day);
        entry.transform().SetLocalScale({1.f, 1.f, 0.f});
        auto* ui = entry.GetComponent<DailyRewardUI>();
        if (!ui) continue;
        // Initialize reads day and reward, so both are set first.
        ui->day = day;
        ui->reward = clock->GetReward(day);
        ui->Initialize();
        dailyRewardsUI.emplace_back(ui);
    }
    // The list is as tall as its entries, so the scroll view can bring any day into sight.
    group->sizeDelta = {group->sizeDelta.x, static_cast<float>(days) * (kEntryHeight + kEntrySpacing)};
}

void DailyRewardsInterface::UpdateUI() {
    DailyRewards* clock = dailyRewards.Get();
    if (!clock) return;
    clock->CheckRewards();
    bool claimable = false;
    for (const auto& ref : dailyRewardsUI) {
        DailyRewardUI* entry = ref.Get();
        if (!entry) continue;
        // CheckRewards has just run, so both figures are current. With lastReward 2 and
        // availableReward 3, days 1 and 2 are claimed, 3 is available and 4 onward are not yet. An
        // availableReward of 0 matches no entry, since days start at 1.
        if (entry->day == clock->availableReward) {
            entry->state = DailyRewardUI::DailyRewardState::UNCLAIMED_AVAILABLE;
            claimable = true;
        } else if (entry->day > clock->lastReward) {
            entry->state = DailyRewardUI::DailyRewardState::UNCLAIMED_UNAVAILABLE;
        } else {
            entry->state = DailyRewardUI::DailyRewardState::CLAIMED;
        }
        entry->Refresh();
    }
    SetShown(buttonClaim, claimable);
    SetShown(buttonClose, !claimable);
    SnapToReward();
    // Otherwise the text is left to CheckTimeDifference, which writes the countdown.
    if (claimable) {
        if (Platform::Text* due = textTimeDue.Get()) due->text = kReadyText;
    }
    readyToClaim_ = claimable;
}

void DailyRewardsInterface::SnapToReward() {
    DailyRewards* clock = dailyRewards.Get();
    Platform::ScrollView* scroll = scrollRect.Get();
    if (!clock || !scroll || dailyRewardsUI.empty()) return;
    const int count = static_cast<int>(dailyRewardsUI.size());
    // lastReward counts claimed days, so as a zero-based index it names the entry after them. With
    // seven entries and lastReward 3 that is day 4, at 1 − 3/6 = 0.5; with lastReward 7 the clamp
    // stays on the last entry.
    const int next = std::clamp(clock->lastReward, 0, count - 1);
    // Entries are stacked from the top: the first day is at the top end (1), the last at the bottom end (0).
    const float position = count > 1 ? 1.f - static_cast<float>(next) / static_cast<float>(count - 1) : 1.f;
    scroll->SetNormalizedPosition({0.f, position});
}

void DailyRewardsInterface::Update() { CheckTimeDifference(); }

void DailyRewardsInterface::CheckTimeDifference() {
    DailyRewards* clock = dailyRewards.Get();
    if (!registered || !clock || readyToClaim_ || clock->rewards.empty()) return;
    const double left = clock->GetTimeDifference();
    if (left > 0.0) {
        if (Platform::Text* due = textTimeDue.Get()) {
            due->text = "Come back in " + DailyRewards::GetFormattedTime(left) + " for your next reward";
        }
        return;
    }
    UpdateUI();
    SnapToReward();
    // Set after UpdateUI, which writes the same flag and would overwrite an earlier value.
    readyToClaim_ = true;  // checked again after the next claim, not every frame
}

void DailyRewardsInterface::ClaimButton() {
    DailyRewards* clock = dailyRewards.Get();
    if (!clock) return;
    // The claim is stored and its event sent first; the panels close after that, and the final
    // UpdateUI shows the days as they stand after the claim.
    clock->ClaimPrize();
    GameController* controller = GameController::Instance();
    if (UIManager* ui = controller ? controller->uIManager.Get() : nullptr) {
        ui->ClosePanelButton(ui->startMenuCanvas.Get());
        if (Platform::SceneObject* panel = panelReward.Get()) ui->ClosePanelButton(panel->parentObject());
        if (Platform::Button* back = ui->rewardBackButton.Get()) ui->ClosePanelButton(&back->gameObject());
    }
    readyToClaim_ = false;
    UpdateUI();
}

void DailyRewardsInterface::CloseWindow() { SetShown(canvas, false); }

void DailyRewardsInterface::Open() {
    SetShown(canvas, true);
    // A claim closes the panel that holds the reward area; the next visit opens it again.
    if (Platform::SceneObject* panel = panelReward.Get()) SetShown(panel->parentObject(), true);
    readyToClaim_ = false;
    UpdateUI();
}

void DailyRewardsInterface::OnClaimPrize(int day) {
    DailyRewards* clock = dailyRewards.Get();
    GameController* controller = GameController::Instance();
    if (!clock || !controller) return;
    RewardController* rewards = controller->rewardController ? controller->rewardController.Get()
                                                             : controller->GetComponent<RewardController>();
    if (!rewards) return;
    // The day comes from the event: ClaimPrize has already set availableReward to 0, and
    // GetReward(0) would give an empty reward.
    StartSequence(rewards->UpdateRewardPanelCoroutine(clock->GetReward(day)));
}

// Can run before this component's own Start: there are no entries yet and registered is false, so
// the countdown is skipped, and the UpdateUI in Start fills the window in later. On an error
// nothing is shown or changed.
void DailyRewardsInterface::OnInitialize(bool error, std::string) {
    if (error) return;
    UpdateUI();
    DailyRewards* clock = dailyRewards.Get();
    // keepOpen shows the window even with nothing to claim.
    if (clock && (clock->keepOpen || clock->availableReward > 0)) SetShown(canvas, true);
    SnapToReward();
    // Puts the countdown text in place now instead of at the next Update.
    CheckTimeDifference();
}

void DailyRewardsInterface::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(canvas);
    map.Remap(panelDebug);
    map.Remap(buttonAdvanceDay);
    map.Remap(buttonAdvanceHour);
    map.Remap(buttonReset);
    map.Remap(buttonReloadScene);
    map.Remap(panelReward);
    map.Remap(textReward);
    map.Remap(buttonCloseReward);
    map.Remap(imageReward);
    map.Remap(buttonClaim);
    map.Remap(buttonClose);
    map.Remap(buttonCloseWindow);
    map.Remap(textTimeDue);
    map.Remap(dailyRewardsGroup);
    map.Remap(scrollRect);
    // The tracked entries are followed too, or a copy of the window would go on updating the
    // entries of its source.
    for (auto& entry : dailyRewardsUI) map.Remap(entry);
    map.Remap(dailyRewards);
}

}  // namespace Tavrix::RewardSystem
