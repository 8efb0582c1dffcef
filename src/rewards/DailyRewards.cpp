#include "rewards/DailyRewards.h"

#include <algorithm>
#include <cmath>

#include "persistence/SaveKeys.h"
#include "platform/core/Log.h"
#include "platform/storage/PreferenceStore.h"

namespace Tavrix::RewardSystem {

using Platform::PreferenceStore;

void DailyRewards::Start() { InitializeTimer(); }

void DailyRewards::InitializeTimer() {
    InitializeDate();
    if (isErrorConnect) {
        onInitialize.Invoke(true, errorMessage);
        return;
    }
    LoadDebugTime();
    CheckRewards();
    onInitialize.Invoke(false, "");
}

void DailyRewards::Update() { TickTime(); }

void DailyRewards::OnApplicationPause(bool paused) {
    if (paused) return;
    RefreshTime();
    CheckRewards();
}

void DailyRewards::LoadDebugTime() { debugTime = PreferenceStore::Current().GetInt(DEBUG_TIME, 0) * 3600.0; }

void DailyRewards::CheckRewards() {
    if (!isInitialized) InitializeDate();  // asked before its own first frame (the window may start first)
    PreferenceStore& prefs = PreferenceStore::Current();
    lastReward = std::max(0, prefs.GetInt(LAST_REWARD, 0));
    const int days = static_cast<int>(rewards.size());
    if (days == 0) {
        availableReward = 0;  // nothing to offer
        return;
    }
    if (!prefs.HasKey(LAST_REWARD_TIME)) {
        availableReward = 1;
        return;
    }
    const Platform::DateTime clock = ClockNow();
    const std::string stored = prefs.GetString(LAST_REWARD_TIME, "");
    if (auto parsed = Platform::DateTime::Parse(stored)) {
        lastRewardTime = *parsed;
    } else {
        // A damaged time gives nothing away: it counts as a claim made now.
        Platform::Log::Error("daily rewards: the last claim time '", stored,
                             "' is not a date-time; it is taken as now");
        lastRewardTime = clock;
        prefs.SetString(LAST_REWARD_TIME, lastRewardTime.ToIso());
    }
    if (lastRewardTime > clock) {
        // The clock was moved back past the last claim: that claim counts as made now, so no day opens early.
        lastRewardTime = clock;
        prefs.SetString(LAST_REWARD_TIME, lastRewardTime.ToIso());
    }
    const double hours = clock.HoursSince(lastRewardTime);
    if (std::floor(hours / 24.0) < 1.0) {
        availableReward = 0;
    } else if (lastReward >= days) {
        lastReward = 0;  // the cycle starts again
        availableReward = 1;
    } else {
        // Missed days are not skipped: the next day in order opens, however long ago the last claim was.
        availableReward = lastReward + 1;
    }
}

void DailyRewards::ClaimPrize() {
    if (availableReward >= 1) {
        const int day = availableReward;
        PreferenceStore& prefs = PreferenceStore::Current();
        prefs.SetInt(LAST_REWARD, day);
        prefs.SetString(LAST_REWARD_TIME, ClockNow().ToIso());
        prefs.SetInt(DEBUG_TIME, static_cast<int>(debugTime / 3600.0));
        // Stored before the listeners hear of it: whatever they do, the claim is not made twice.
        availableReward = 0;
        onClaimPrize.Invoke(day);
    } else {
        Platform::Log::Error("daily rewards: a claim with no day claimable stores nothing");
    }
    CheckRewards();
}

double DailyRewards::GetTimeDifference() const {
    const double left = lastRewardTime.AddSeconds(kDaySeconds).SecondsSince(ClockNow());
    return std::clamp(left, 0.0, kDaySeconds);
}

Reward DailyRewards::GetReward(int day) const {
    if (day < 1 || day > static_cast<int>(rewards.size())) return {};
    return rewards[static_cast<std::size_t>(day - 1)];
}

void DailyRewards::Reset() {
    PreferenceStore& prefs = PreferenceStore::Current();
    prefs.DeleteKey(LAST_REWARD);
    prefs.DeleteKey(LAST_REWARD_TIME);
    prefs.DeleteKey(DEBUG_TIME);
}

void DailyRewards::RemapRefs(const Platform::CloneMap& map) {
    onInitialize.RemapRefs(map);
    onClaimPrize.RemapRefs(map);
}

}  // namespace Tavrix::RewardSystem

namespace Tavrix {

void IntegrationDailyRewards::OnEnable() {
    RewardSystem::DailyRewards* calendar = RewardSystem::DailyRewards::instance();
    if (!calendar) return;
    subscribedTo = calendar;
    listener = calendar->onClaimPrize.AddListener(this, &IntegrationDailyRewards::OnClaimPrizeDailyRewards);
}

void IntegrationDailyRewards::OnDisable() {
    if (RewardSystem::DailyRewards* calendar = subscribedTo.Get()) calendar->onClaimPrize.RemoveListener(listener);
    subscribedTo.Reset();
}

void IntegrationDailyRewards::OnClaimPrizeDailyRewards(int) {
    Platform::PreferenceStore& prefs = Platform::PreferenceStore::Current();
    prefs.SetInt(SaveKeys::Preferences::myRewardKey, prefs.GetInt(SaveKeys::Preferences::myRewardKey, 0) + 1);
    prefs.Save();
}

}  // namespace Tavrix
