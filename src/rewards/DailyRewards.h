#pragma once
// The daily-rewards calendar's clock and claim rules: day 1, day 2, … up to the length of the reward list, one
// claim every 24 hours in order, day 1 again after the last. State lives in the engine preference store
// ("LastReward", "LastRewardTime", "DebugTime").
//
// The clock is the engine's Clock (simulated in headless runs and tests), never the system's directly. The rules
// hold whatever the wall clock does: a clock moved back never makes a day claimable again (the last claim is taken
// as made now), and the wait for the next day is never longer than 24 hours nor below zero.
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Objects.h"
#include "platform/core/Ref.h"
#include "platform/widgets/WidgetEvent.h"
#include "rewards/Reward.h"

namespace Tavrix::RewardSystem {

// A single-instance clock component: the first one created is the instance and keeps its scene object across
// scene loads; a later one removes its own object.
template <class T>
class DailyRewardsCore : public Platform::ComponentOf<T> {
public:
    bool isSingleton = true;
    std::string errorMessage;
    bool isErrorConnect = false;
    Platform::DateTime now;
    int maxRetries = 3;
    Platform::WidgetEvent<bool, std::string> onInitialize;
    bool isInitialized = false;

    // The instance, or null when none exists (the calendar is content: nothing here makes one on demand).
    static T* instance() { return _instance.Get(); }

    void InitializeDate() {
        now = Platform::Clock::Now();
        isInitialized = true;
    }
    void RefreshTime() { now = Platform::Clock::Now(); }
    // The clock follows the engine's clock (whose simulated time is the frames' unscaled time).
    void TickTime() {
        if (isInitialized) now = Platform::Clock::Now();
    }
    // "HH:MM:SS" of a span in seconds; never negative.
    static std::string GetFormattedTime(double seconds) {
        const Platform::DateTime zero;
        return Platform::FormatRemaining(zero.AddSeconds(seconds), zero);
    }

protected:
    void Awake() override {
        if (_instance && _instance.Get() != static_cast<T*>(this)) {
            Platform::Destroy(&this->gameObject());
            return;
        }
        _instance = static_cast<T*>(this);
        if (isSingleton && !this->transform().parent()) Platform::DontDestroyOnLoad(&this->gameObject());
    }

private:
    static inline Platform::Ref<T> _instance;
};

class DailyRewards : public DailyRewardsCore<DailyRewards> {
public:
    static constexpr const char* LAST_REWARD_TIME = "LastRewardTime";
    static constexpr const char* LAST_REWARD = "LastReward";
    static constexpr const char* DEBUG_TIME = "DebugTime";
    static constexpr double kDaySeconds = 24.0 * 3600.0;

    std::vector<Reward> rewards;  // day d is entry d − 1
    Platform::DateTime lastRewardTime;
    int availableReward = 0;  // day claimable now; 0 none
    int lastReward = 0;       // day claimed last; 0 none
    bool keepOpen = true;
    Platform::WidgetEvent<int> onClaimPrize;
    double debugTime = 0.0;  // seconds added to the clock (debug panel)

    void InitializeTimer();
    void CheckRewards();
    void ClaimPrize();
    // Seconds until the next claim, 0 … 24 hours.
    double GetTimeDifference() const;
    // The reward of `day` (1-based); an empty reward for a day the list does not have.
    Reward GetReward(int day) const;
    void LoadDebugTime();
    static const char* GetLastRewardKey() { return LAST_REWARD; }
    static const char* GetLastRewardTimeKey() { return LAST_REWARD_TIME; }
    static const char* GetDebugTimeKey() { return DEBUG_TIME; }
    void Reset();

    void OnApplicationPause(bool paused) override;
    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Start() override;
    void Update() override;

private:
    Platform::DateTime ClockNow() const { return now.AddSeconds(debugTime); }
};

}  // namespace Tavrix::RewardSystem

namespace Tavrix {

// The claim counter: every claim adds one to "MY_REWARD_KEY" and writes the preference store out at once.
class IntegrationDailyRewards : public Platform::ComponentOf<IntegrationDailyRewards> {
public:
    void OnClaimPrizeDailyRewards(int day);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int listener = 0;
    Platform::Ref<RewardSystem::DailyRewards> subscribedTo;
};

}  // namespace Tavrix
