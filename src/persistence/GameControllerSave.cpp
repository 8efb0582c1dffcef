// GameController: saving and loading the player's progress.
#include <algorithm>
#include <optional>

#include "game/GameController.h"
#include "persistence/SaveKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/AdMediation.h"
#include "platform/storage/SaveStore.h"
#include "ui/UIManager.h"

namespace Tavrix {
namespace {

using Platform::SaveStore;

// A stored array replaces the field's array entry by entry, at the field's current length: a car added by an
// update starts with `padding`, and entries of cars that no longer exist are dropped rather than written past the
// end of the list.
template <class T>
void LoadWithLengthRule(const SaveStore& store, const char* key, std::vector<T>& field, T padding) {
    // An unreadable value (logged by the store) leaves the built-in array, never one made all of padding.
    std::optional<std::vector<T>> read = store.TryLoad<std::vector<T>>(key);
    if (!read) return;
    std::vector<T>& stored = *read;
    if (stored.size() > field.size()) {
        Platform::Log::Info("saved \"", key, "\" has ", stored.size(), " entries for ", field.size(),
                            "; the extra entries are dropped");
    }
    std::vector<T> result(field.size(), padding);
    std::copy_n(stored.begin(), std::min(stored.size(), field.size()), result.begin());
    field = std::move(result);
}

}  // namespace

void GameController::SaveProgress() {
    SaveStore& store = SaveStore::Current();
    {
        // One transaction: a kill in the middle of a save leaves the previous save whole.
        SaveStore::Batch batch(store);
        store.Save(SaveKeys::currentCarColorIndex, carsCurrentColorIndex);
        store.Save(SaveKeys::currentCarIndex, currentCarIndex);
        store.Save(SaveKeys::carsLocked, carsLocked);
        store.Save(SaveKeys::level, level);
        store.Save(SaveKeys::coins, coins);
        // Until the consent screen is answered the saved consents stay "not yet asked", so it is asked again.
        store.Save(SaveKeys::nonpersonalizedads, consentAwaitingAnswer ? -1 : nonpersonalizedads);
        store.Save(SaveKeys::nonpersonalizedanalytics, consentAwaitingAnswer ? -1 : nonpersonalizedanalytics);
        store.Save(SaveKeys::soundActive, soundActive);
        store.Save(SaveKeys::vibrationActive, vibrationActive);
        store.Save(SaveKeys::graphicsActive, graphicsActive);
        store.Save(SaveKeys::currentDealIndex, currentDealIndex);
        store.Save(SaveKeys::currentGiftIndex, currentGiftIndex);
        store.Save(SaveKeys::adUnlockableCars, adUnlockableCars);
        store.Save(SaveKeys::adUnlockableCarsRemainingAds, adUnlockableCarsRemainingAds);
        store.Save(SaveKeys::gameFinishedCount, gameFinishedCount);
        store.Save(SaveKeys::currentDay, currentDay);
        store.Save(SaveKeys::brakeUpgradeLevel, brakeUpgradeLevel);
        store.Save(SaveKeys::speedUpgradeLevel, speedUpgradeLevel);
        store.Save(SaveKeys::accelerationUpgradeLevel, accelerationUpgradeLevel);
        batch.Commit();
    }
    // Into the main file at once: the write-ahead log is the part of a save a damaged disk can take.
    store.Checkpoint();
    if (UIManager* ui = uIManager.Get()) ui->UpdateMoneyTexts();
}

void GameController::LoadProgress() {
    const SaveStore& store = SaveStore::Current();
    auto has = [&](const char* key) { return store.Exists(key); };

    if (has(SaveKeys::unlockCarNextTime)) {
        unlockCarNextTime = store.Load(SaveKeys::unlockCarNextTime, Platform::DateTime{});
        // The ad-unlock waiting time goes on across launches.
        if (unlockCarTimerCoroutine) StopSequence(unlockCarTimerCoroutine);
        unlockCarTimerCoroutine = StartSequence(CheckUnlockCarRemainingTime());
    }
    if (has(SaveKeys::currentCarColorIndex))
        LoadWithLengthRule(store, SaveKeys::currentCarColorIndex, carsCurrentColorIndex, 1);
    if (has(SaveKeys::currentCarIndex)) currentCarIndex = store.Load(SaveKeys::currentCarIndex, currentCarIndex);
    if (has(SaveKeys::carsLocked)) LoadWithLengthRule(store, SaveKeys::carsLocked, carsLocked, 1);
    if (has(SaveKeys::level)) level = store.Load(SaveKeys::level, level);
    if (has(SaveKeys::coins)) coins = store.Load(SaveKeys::coins, coins);
    if (has(SaveKeys::nonpersonalizedads)) {
        nonpersonalizedads = store.Load(SaveKeys::nonpersonalizedads, nonpersonalizedads);
        // Undecided (−1) is not a choice to pass on.
        if (nonpersonalizedads == 0 || nonpersonalizedads == 1) {
            Platform::AdMediation::Instance().SetConsent(nonpersonalizedads == 0);
        }
    }
    if (has(SaveKeys::nonpersonalizedanalytics)) {
        nonpersonalizedanalytics = store.Load(SaveKeys::nonpersonalizedanalytics, nonpersonalizedanalytics);
    }
    if (has(SaveKeys::soundActive)) soundActive = store.Load(SaveKeys::soundActive, soundActive);
    if (has(SaveKeys::vibrationActive)) vibrationActive = store.Load(SaveKeys::vibrationActive, vibrationActive);
    if (has(SaveKeys::graphicsActive)) graphicsActive = store.Load(SaveKeys::graphicsActive, graphicsActive);
    if (has(SaveKeys::playTime)) playTime = store.Load(SaveKeys::playTime, playTime);
    if (has(SaveKeys::firstRewardedWatched)) {
        firstRewardedWatched = store.Load(SaveKeys::firstRewardedWatched, firstRewardedWatched);
    }
    if (has(SaveKeys::firstButtonPressed)) {
        firstButtonPressed = store.Load(SaveKeys::firstButtonPressed, firstButtonPressed);
    }
    if (has(SaveKeys::currentDealIndex)) currentDealIndex = store.Load(SaveKeys::currentDealIndex, currentDealIndex);
    if (has(SaveKeys::currentGiftIndex)) currentGiftIndex = store.Load(SaveKeys::currentGiftIndex, currentGiftIndex);
    if (has(SaveKeys::gameFinishedCount)) {
        gameFinishedCount = store.Load(SaveKeys::gameFinishedCount, gameFinishedCount);
    }
    if (has(SaveKeys::currentDay)) currentDay = store.Load(SaveKeys::currentDay, currentDay);
    if (has(SaveKeys::adUnlockableCarsRemainingAds)) {
        LoadWithLengthRule(store, SaveKeys::adUnlockableCarsRemainingAds, adUnlockableCarsRemainingAds, 1);
    }
    if (has(SaveKeys::adUnlockableCars)) LoadWithLengthRule(store, SaveKeys::adUnlockableCars, adUnlockableCars, false);
    if (has(SaveKeys::speedUpgradeLevel))
        speedUpgradeLevel = store.Load(SaveKeys::speedUpgradeLevel, speedUpgradeLevel);
    if (has(SaveKeys::brakeUpgradeLevel))
        brakeUpgradeLevel = store.Load(SaveKeys::brakeUpgradeLevel, brakeUpgradeLevel);
    if (has(SaveKeys::accelerationUpgradeLevel)) {
        accelerationUpgradeLevel = store.Load(SaveKeys::accelerationUpgradeLevel, accelerationUpgradeLevel);
    }

    // Indexes from a save made with another level or car list (or a damaged one) must never index past a list.
    ClampLevelIntoRange();
    if (!cars.empty() && (currentCarIndex < 0 || currentCarIndex >= static_cast<int>(cars.size()))) {
        Platform::Log::Error("saved car ", currentCarIndex, " does not exist (", cars.size(), " cars); driving car 0");
        currentCarIndex = 0;
    }
    // Only what came from the save is doubted: the editor's own choice of car stays as it was set.
    if (has(SaveKeys::carsLocked) || has(SaveKeys::currentCarIndex)) EnsureDrivenCarIsOwned();
}

void GameController::EnsureDrivenCarIsOwned() {
    const auto count = static_cast<int>(carsLocked.size());
    if (count == 0 || currentCarIndex < 0 || currentCarIndex >= count || carsLocked[currentCarIndex] == 0) return;
    // A save that says the car being driven is locked was damaged or edited: drive the first car the player owns,
    // and when none is owned give back the starting car, so the game stays playable.
    auto owned = std::find(carsLocked.begin(), carsLocked.end(), 0);
    const int replacement = owned != carsLocked.end() ? static_cast<int>(owned - carsLocked.begin()) : 0;
    Platform::Log::Error("saved car ", currentCarIndex, " is driven but not owned; driving car ", replacement);
    carsLocked[replacement] = 0;
    currentCarIndex = replacement;
}

void GameController::ClampLevelIntoRange() {
    const int count = static_cast<int>(levels.size());
    if (count == 0) {
        level = std::max(level, 1);
        return;
    }
    int clamped = std::clamp(level, 1, count);
    if (clamped != level) {
        Platform::Log::Error("level ", level, " is outside the level list (1 … ", count, "); playing level ", clamped);
        level = clamped;
    }
}

void GameController::SavePlayTime() {
    SaveStore::Current().Save(SaveKeys::playTime,
                              playTime + static_cast<float>(Platform::Time::realtimeSinceStartup()));
}

}  // namespace Tavrix
