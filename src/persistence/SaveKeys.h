#pragma once
// Every key the game keeps in the save store, in one place: a key is written and read under exactly one of these
// names, and each lives in exactly one key space (SaveFile::One unless the name says Two). A renamed key would
// silently lose the players' progress, so never change a value here.
#include "platform/storage/SaveStore.h"

namespace Tavrix::SaveKeys {

using Platform::SaveFile;

// GameController, save file 1.
inline constexpr const char* level = "level";                                                // int
inline constexpr const char* coins = "coins";                                                // int
inline constexpr const char* currentCarIndex = "currentCarIndex";                            // int
inline constexpr const char* currentCarColorIndex = "currentCarColorIndex";                  // int array
inline constexpr const char* carsLocked = "carsLocked";                                      // int array
inline constexpr const char* adUnlockableCars = "adUnlockableCars";                          // bool array
inline constexpr const char* adUnlockableCarsRemainingAds = "adUnlockableCarsRemainingAds";  // int array
inline constexpr const char* currentGiftIndex = "currentGiftIndex";                          // int
inline constexpr const char* currentDealIndex = "currentDealIndex";                          // int
inline constexpr const char* gameFinishedCount = "gameFinishedCount";                        // int
inline constexpr const char* currentDay = "currentDay";                                      // int
inline constexpr const char* speedUpgradeLevel = "speedUpgradeLevel";                        // int
inline constexpr const char* brakeUpgradeLevel = "brakeUpgradeLevel";                        // int
inline constexpr const char* accelerationUpgradeLevel = "accelerationUpgradeLevel";          // int
inline constexpr const char* soundActive = "soundActive";                                    // int
inline constexpr const char* vibrationActive = "vibrationActive";                            // int
inline constexpr const char* graphicsActive = "graphicsActive";                              // int
inline constexpr const char* nonpersonalizedads = "nonpersonalizedads";                      // int
inline constexpr const char* nonpersonalizedanalytics = "nonpersonalizedanalytics";          // int
inline constexpr const char* unlockCarNextTime = "unlockCarNextTime";                        // date-time
inline constexpr const char* playTime = "PlayTime";                                          // float, seconds
inline constexpr const char* firstRewardedWatched = "FirstRewardedWatched";                  // bool
inline constexpr const char* firstButtonPressed = "FirstButtonPressed";                      // bool
inline constexpr const char* tutorial = "tutorial";                                          // bool, always true

// Save file 2.
inline constexpr const char* remoteConfigs = "remoteConfigs";  // bool, always true
inline constexpr SaveFile remoteConfigsFile = SaveFile::Two;
// The level order the remote values gave, kept for every later launch: progress is saved as a position in it.
inline constexpr const char* remoteLevelsOrder = "remoteLevelsOrder";  // string, "_"-separated level numbers

// DailyChallengesController, all in save file 2.
inline constexpr const char* currentChallenges = "currentChallenges";          // records
inline constexpr const char* currentChallenge = "currentChallenge";            // int
inline constexpr const char* currentTier = "currentTier";                      // int
inline constexpr const char* currentBonusPrize = "currentBonusPrize";          // int
inline constexpr const char* allChalangesCompleted = "allChalangesCompleted";  // bool
inline constexpr const char* bonusPrizeReceived = "bonusPrizeReceived";        // bool
inline constexpr const char* resetTime = "resetTime";                          // date-time
inline constexpr SaveFile challengesFile = SaveFile::Two;

// TestdriveController: "currentBatch" and "nextTime" in save file 1, the rest in save file 2.
inline constexpr const char* currentBatch = "currentBatch";                          // int, file 1
inline constexpr const char* nextTime = "nextTime";                                  // date-time, file 1
inline constexpr const char* currentBatchCarsUsed = "currentBatchCarsUsed";          // bool array, file 2
inline constexpr const char* currentBatchCarsDisabled = "currentBatchCarsDisabled";  // bool array, file 2
inline constexpr const char* carList = "carList";                                    // list of int arrays, file 2

// The daily rewards calendar keeps its keys in the engine preference store.
namespace Preferences {
inline constexpr const char* lastReward = "LastReward";          // int, day number
inline constexpr const char* lastRewardTime = "LastRewardTime";  // string, ISO 8601
inline constexpr const char* debugTime = "DebugTime";            // int, hours
inline constexpr const char* myRewardKey = "MY_REWARD_KEY";      // int, rewards claimed
}  // namespace Preferences

}  // namespace Tavrix::SaveKeys
