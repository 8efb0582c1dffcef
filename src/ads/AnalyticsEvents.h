#pragma once
// The analytics events of the level flow, named in one place so their texts never drift apart between senders.
// Numbers are written in decimal; `level` is the stored level (1 … number of levels), not the display level.
#include <string>

namespace Tavrix::AnalyticsEvents {

// Design event "LevelStart: Level:<level>:<checkpoint>" — a level start, or a checkpoint reached.
void CheckpointStarted(int level, int checkpoint);
// Design event "LevelComplete:Level:<level>:<checkpoint>" — the checkpoint just finished.
void CheckpointCompleted(int level, int checkpoint);
// Progression "start" of "Level <level>" and the event service's level-start event.
void LevelStarted(int level);
// Progression "complete" of "Level <level>" with the wallet as score, and the event service's level-up event.
void LevelCompleted(int level, int coins);
// Design event "UI:Settings:Clicked".
void SettingsOpened();
// Named event "activation_event": the first launch that reads remote values, still on level 1.
void Activation();

// A rewarded video was asked for: the design event "Rewarded:<what>:Watched", then "rewarded_event" (not for the
// revive) and the video's own named event. The revive's design event goes before the request, the others after
// it, so the sender calls this at the right moment.
void RewardedRequested(const std::string& designName, const std::string& namedEvent, bool isRevive);
// Design event "Rewarded:SessionFirstWatched:<rewardedName> <seconds>".
void RewardedFirstWatched(const std::string& rewardedName, double seconds);
// Named events "InterstitialLevelComplete" or "InterstitialGameOver", then "interstitial_event".
void InterstitialShown(bool atLevelEnd);
// The garage's design events: "UI:Shop:Clicked" (opened), "UI:Shop:BuyCar", "UI:Shop:BuyRandom",
// "UI:Shop:BuyPaint" (a purchase asked for, whether or not the wallet holds enough).
void ShopOpened();
void ShopBuyCar();
void ShopBuyRandom();
void ShopBuyPaint();
// Design event "UI:FirstButtonClicked:<name>".
void FirstButtonClicked(const std::string& name);

// Named event "trycar_event": a test drive was asked for.
void TryCarRequested();
// Named event "complete_all_challenges": the last prize of the day's three challenges was claimed.
void AllChallengesCompleted();

}  // namespace Tavrix::AnalyticsEvents
