/*
 * Builds the event texts for level progress, menus, the garage and adverts, and passes each one to
 * the shared Analytics instance. Nothing is stored here between calls. Where a function sends
 * several events, they go out in the order written.
 */
#include "ads/AnalyticsEvents.h"

#include <charconv>
#include <string>
#include <system_error>

#include "platform/services/Analytics.h"

namespace Tavrix::AnalyticsEvents {
namespace {
Platform::Analytics& Service() { return Platform::Analytics::Instance(); }
std::string LevelName(int level) { return "Level " + std::to_string(level); }
}  // namespace

// The space after the first colon is part of the event name, so level 3 at checkpoint 1 gives
// "LevelStart: Level:3:1".
void CheckpointStarted(int level, int checkpoint) {
    Service().NewDesignEvent("LevelStart: Level:" + std::to_string(level) + ":" + std::to_string(checkpoint));
}

void CheckpointCompleted(int level, int checkpoint) {
    Service().NewDesignEvent("LevelComplete:Level:" + std::to_string(level) + ":" + std::to_string(checkpoint));
}

void LevelStarted(int level) {
    Service().NewProgressionEvent(Platform::ProgressionStatus::Start, LevelName(level));
    Service().LogLevelStart(level);
}

void LevelCompleted(int level, int coins) {
    Service().NewProgressionEvent(Platform::ProgressionStatus::Complete, LevelName(level), coins);
    Service().LogLevelUp(level);
}

void SettingsOpened() { Service().NewDesignEvent("UI:Settings:Clicked"); }
void ShopOpened() { Service().NewDesignEvent("UI:Shop:Clicked"); }
void ShopBuyCar() { Service().NewDesignEvent("UI:Shop:BuyCar"); }
void ShopBuyRandom() { Service().NewDesignEvent("UI:Shop:BuyRandom"); }
void ShopBuyPaint() { Service().NewDesignEvent("UI:Shop:BuyPaint"); }

void Activation() { Service().LogEvent("activation_event"); }

// The money video, for example, gives "Rewarded:Money Reward:Watched", "rewarded_event" and
// "money_shop_rewarded"; a revive leaves out the middle one.
void RewardedRequested(const std::string& designName, const std::string& namedEvent, bool isRevive) {
    Service().NewDesignEvent("Rewarded:" + designName + ":Watched");
    if (!isRevive) Service().LogEvent("rewarded_event");
    Service().LogEvent(namedEvent);
}

void RewardedFirstWatched(const std::string& rewardedName, double seconds) {
    // Seconds as the shortest decimal that reads back as the same float: 95.5, not 95.500000 or 95.50000000001.
    char digits[32];
    // Narrowing to float comes first, because the double 95.30000000000001 would keep all its
    // digits while the float gives 95.3. to_chars writes no closing null, so the text is built
    // from the two pointers.
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, static_cast<float>(seconds));
    const std::string text = error == std::errc{} ? std::string(digits, end) : std::to_string(seconds);
    Service().NewDesignEvent("Rewarded:SessionFirstWatched:" + rewardedName + " " + text);
}

// The specific event goes out first, then the one shared by both kinds of interstitial.
void InterstitialShown(bool atLevelEnd) {
    Service().LogEvent(atLevelEnd ? "InterstitialLevelComplete" : "InterstitialGameOver");
    Service().LogEvent("interstitial_event");
}

void FirstButtonClicked(const std::string& name) { Service().NewDesignEvent("UI:FirstButtonClicked:" + name); }

void TryCarRequested() { Service().LogEvent("trycar_event"); }

void AllChallengesCompleted() { Service().LogEvent("complete_all_challenges"); }

}  // namespace Tavrix::AnalyticsEvents
