#pragma once
// Test drives of locked cars, on the game controller's object. The cars on offer come in batches (the controller's
// testDriveString: batches by "_", car indices by "."); an entry naming a car the player owns is replaced by a
// locked car of the same category. A test drive costs a rewarded video and is followed by a cooldown that grows
// with the drives made since the day changed; a car crashed in its drive, or tried twice, is struck from the batch.
// After a drive the offer panel sells the car at full price, or at a discount for a second video.
//
// The garage is a row of test-drive car buttons with one display model per car on a turntable; the batch index
// moves on at levels 1, 16 and 31.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimedSequence.h"
#include "platform/tween/Tween.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"

namespace Tavrix {

class GameController;
struct Car;

class TestdriveController : public Platform::ComponentOf<TestdriveController> {
public:
    Platform::Ref<GameController> gameController;
    int currentBatch = 0;
    int salePercentage = 30;                     // discount of the video-assisted purchase
    int selectedCar = -1;                        // car index of the selected or tried car; −1 none
    int selectedCarIndex = -1;                   // position of the selected car in the batch; −1 none
    std::vector<bool> currentBatchCarsDisabled;  // per entry: struck (owned, crashed in its drive, tried twice)
    std::vector<bool> currentBatchCarsUsed;      // per entry: driven once
    std::vector<const Car*> currentBatchCars;    // per entry: its car, null for an entry of no car
    bool testDriveAvailable = true;              // no cooldown is running
    std::vector<std::vector<int>> carsList;      // the batches; an entry of −1 is no car
    std::optional<Platform::DateTime> nextTime;  // end of the cooldown
    int triesCount = 0;                          // test drives since the day changed or the game launched
    int defaultWaitTime = 5;                     // minutes; the game controller's testDriveTimerWaitTime

    // --- the interface (bound by the content) ---
    Platform::Ref<Platform::Text> currentCarName;
    std::vector<Platform::Ref<Platform::SceneObject>> carButtonControllers;  // one button per entry
    std::vector<Platform::Ref<Platform::SceneObject>> carDummies;            // display model per entry
    Platform::Ref<Platform::Transform> carButtonsContainer, carDummyContainer;
    Platform::Ref<Platform::Text> moneyText;
    Platform::Ref<Platform::Button> tryButton;
    Platform::Ref<Platform::Text> buyPriceButtonText, buyCarNameText, buyRewardedPriceButtonText,
        buyRewardedSaleButtonText;
    Platform::Ref<Platform::SceneObject> moneyRewardedPanel;
    Platform::Ref<Platform::Transform> buyPanelDummyContainer;
    Platform::Ref<Platform::Text> timerText;
    Platform::Sequence carRotation;

    // A test-drive car button (entry `carNr` of the batch) was pressed, or the garage picks its first car.
    void SelectCar(int carNr);
    // The try button: the "TryCar" video for the selected car; its reward starts the drive.
    void TryCarButton();
    // The garage shop's try button: the drive of the shop's selected car, when it is in the batch.
    void TryCarShopButton();
    // The drive has started: the cooldown begins.
    void DisableTestDrive();
    // A new day of the month: the cooldowns start again from the shortest.
    void ResetDay();
    void CheckCarsAvailability();
    // Rebuilds the garage after an entry was struck or the batch changed.
    void UpdateGarage();
    void InitializeGarage();
    void ClearGarage();
    // After a drive: the offer to buy the car just driven.
    void OpenBuyTestdrive();
    void CloseBuyPanel();
    void BuyCarButton();
    void BuyCarOfferButton();
    // After the offer's sale video: pays the discounted price and buys the tried car.
    void BuyCarOffer();
    void WatchRewardedForCoins();
    // After the offer's cash video paid out: closes the not-enough-cash panel and shows the new wallet.
    void RewardedCoins();
    // At a level change: a new batch at levels 1, 16 and 31.
    void CheckLevel();
    // Fills the batch row `batch` (owned cars replaced by locked ones of their category) and returns it.
    std::vector<int>& GetCarBatch(int batch);

    // The car of an entry, or null (an entry of −1, past the batch, or naming no car of the list).
    const Car* EntryCar(int entry) const;
    int EntryCarIndex(int entry) const;  // −1 when the entry is no car
    // Whether entry `entry` can be driven now: a car, locked, not struck.
    bool EntryOffered(int entry) const;
    // The cooldown of the next drive, in minutes (with triesCount drives made so far).
    double CooldownMinutes() const;
    // Full and discounted price of the selected car.
    int FullPrice() const;
    int SalePrice() const;

    void SaveData() const;
    void LoadData();

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    GameController* Controller() const;
    void RebuildBatchCars();
    void ResetBatchMarks();
    void OnCarCrashed();
    void BuyCar();
    void StartCountdown();
    Platform::TimedSequence CheckTime();
    Platform::TimedSequence OpenBuyTestdriveSequence();
    void SetTryButtons(bool enabled);
    void ShowTimer(const std::string& text);

    Platform::SequenceHandle countdown, offerSequence;
    Platform::Ref<Platform::SceneObject> offerModel;
    Platform::Sequence turntableSpin, priceButtonPulse;
    std::uint64_t nextLevelToken = 0, offerToken = 0, crashToken = 0;
    bool subscribed = false;
};

}  // namespace Tavrix
