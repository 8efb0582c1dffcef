#pragma once
// The game controller: the one component that owns progress, the wallet, the level and car lists, all tuning
// values and the rewarded-ad state, and that runs every level attempt from start to end.
//
// Exactly one lives for the whole run: the first one created keeps its root object across scene loads, and a root
// whose controller is created while one exists removes itself at once. Everyone reaches it through Instance().
//
// The class is large by nature and is implemented in one file per concern:
//   game/GameController.cpp              start-up, engine hooks, per-frame checkpoint tracking, small operations
//   game/GameControllerLevels.cpp        scene initialisation, progress bar, level changes, restart, car reload
//   persistence/GameControllerSave.cpp   SaveProgress / LoadProgress
//   persistence/GameControllerRemote.cpp remote values and the parsing of the configuration strings
//   game/GameControllerLevelEnd.cpp      the level-complete sequence and the gift progress
//   game/GameControllerGameOver.cpp      the game-over sequence, the quotes, the revive and the repositioning
//   ads/GameControllerAds.cpp            rewarded videos, their grants and the paced interstitials
//   ads/GameControllerConsent.cpp        consent for ads and analytics
//
// Public fields are editor data: content builders fill them and every default below is the built-in value.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "difficulty/PlayerSkillVariables.h"
#include "game/Level.h"
#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticEvent.h"
#include "platform/core/TimedSequence.h"
#include "platform/tween/Tween.h"
#include "rewards/Deal.h"
#include "rewards/Gift.h"
#include "scenery/DecalColors.h"
#include "scenery/ProgressColors.h"
#include "ui/Car.h"

namespace Tavrix::Platform {
class AudioClip;
class Image;
class Material;
class RouteMover;
class VirtualCamera;
}  // namespace Tavrix::Platform

namespace Tavrix::Difficulty {
class DifficultyManager;
class GameplayChanges;
}  // namespace Tavrix::Difficulty

namespace Tavrix::RewardSystem {
class DailyRewardsInterface;
}

namespace Tavrix {

class CarController;
class DailyChallengesController;
class LevelManager;
class RewardController;
class TestdriveController;
class UIManager;
class UpgradesController;

class GameController : public Platform::ComponentOf<GameController> {
public:
    using NextLevelAction = std::function<void()>;
    using RestartAction = std::function<void()>;

    GameController();

    // The single controller; null before the first one is created and after it is gone.
    static GameController* Instance();
    // Subscribed by the test drive: its level check, raised once the level number has advanced, and its buy offer,
    // raised when a test drive's attempt ends (the next attempt is in the player's own car).
    static inline Platform::StaticEvent<> OnNextLevel;
    static inline Platform::StaticEvent<> CheckForTestdriveOffer;

    // --- references to sibling components and shared objects ---
    Platform::Ref<UIManager> uIManager;  // editor; found in the scene when left empty
    Platform::Ref<UpgradesController> upgradeController;
    Platform::Ref<DailyChallengesController> dailyChallengesController;
    Platform::Ref<RewardController> rewardController;  // set by RewardController when it starts
    Platform::Ref<RewardSystem::DailyRewardsInterface> dailyRewardsInterface;  // the calendar window that registered
    Platform::Ref<Difficulty::GameplayChanges> gameplayChanges;
    Difficulty::PlayerSkillVariables PlayerSkillVariables;
    Platform::Ref<Platform::RouteMover> PlayerTrs;  // the player car's route mover: the player's route distance
    Platform::Ref<Platform::SceneObject> currentLevel;
    const Platform::ObjectTemplate* currentLevelTemplate = nullptr;  // what currentLevel was built from
    Platform::Ref<Platform::SceneObject> currentCar;
    Platform::Ref<Platform::Transform> garageTarget, garageShopTarget, garageTestdriveTarget;
    Platform::ObjectTemplate* progressTemplate = nullptr;     // one progress-bar segment; resource "ProgressSegment"
    Platform::ObjectTemplate* coinImageTemplate = nullptr;    // resource "CoinImage"
    Platform::ObjectTemplate* blowerParticles = nullptr;      // resource "BlowerParticle"
    std::shared_ptr<Platform::Material> transparentMaterial;  // resource "CharactersTransparentMaterial"
    Platform::ObjectTemplate* confetti = nullptr;             // editor, else resource "Confetti" (loaded by the level)
    Platform::ObjectTemplate* finnishLine = nullptr;  // editor, else resource "FinnishLine" (loaded by the level)
    Platform::Ref<Platform::SceneObject> confettiScreen;
    Platform::Ref<Platform::VirtualCamera> virtualCameraCar;  // made by the first car, reused by later ones
    Platform::ObjectTemplate* tutorialCameraTemplate = nullptr;

    // --- levels and cars ---
    std::vector<Level> levels;  // play order; `level` indexes it 1-based
    std::vector<Car> cars;
    std::vector<int> carsLocked;  // 1 locked, 0 owned; one per car
    std::vector<int> carsCurrentColorIndex{0, 11, 6, 5, 6, 11, 0, 0, 3, 7, 1, 1, 11, 11, 6, 7, 7, 4,
                                           9, 7,  1, 7, 6, 5,  6, 0, 7, 8, 7, 5, 6,  7,  0, 7, 8, 3};
    std::vector<bool> adUnlockableCars;                                    // cars 0–8 true, the rest false
    std::vector<int> adUnlockableCarsRemainingAds;                         // cars 0–8: 1, the rest 0
    std::vector<int> carPrices, randomCarPrices, randomCarPriceIncreases;  // one per shop category panel
    int colorPrice = 0;
    std::shared_ptr<Platform::Material> lockedCarMaterial;
    std::vector<RewardSystem::Gift> gifts;
    int currentGiftIndex = 0;
    std::vector<RewardSystem::Deal> deals;
    int currentDealIndex = 0;
    std::vector<Platform::Ref<Platform::SceneObject>> moneyDummies;
    std::vector<int> rewardMoneyStacksMaximumValues;
    std::vector<Platform::SpritePtr> rewardMoneySprites;  // one cash-stack picture per value band

    // --- progress and wallet (saved) ---
    int level = 1;
    int gameFinishedCount = 0;
    int coins = 0;
    int currentCarIndex = 0;
    int currentDay = 0;
    int speedUpgradeLevel = 1, brakeUpgradeLevel = 1, accelerationUpgradeLevel = 1;
    int soundActive = 1, vibrationActive = 1;
    int graphicsActive = 1;  // the graphics switch: 1 full detail, 0 the lighter look (SetGraphics)
    int nonpersonalizedads = -1, nonpersonalizedanalytics = -1;  // −1 undecided, 0 allowed, 1 refused
    float playTime = 0.f;                                        // seconds played in earlier launches
    bool firstRewardedWatched = false, firstButtonPressed = false;
    std::optional<Platform::DateTime> unlockCarNextTime;

    // --- run state of the current level ---
    int currentCheckpoint = 0;        // checkpoints passed
    int currentReviveCheckpoint = 0;  // revive checkpoints passed
    int currentObstacleID = 0;
    int clientIndex = 0;
    bool hasClient = false;
    int currentCoins = 0;  // cash picked up on the road in this level
    int levelCoins = 0;
    int crashesPerLevel = 0, perfectRidesPerLevel = 0, dropoffsPerLevel = 0, distancePerLevel = 0;
    bool gameOver = false;
    bool levelFinished = false;
    bool initialised = false;
    bool sceneChanged = false;
    bool carIsRestarting = false;
    // The next InitializeScene replaces the level just built for the same start (the remote level order put another
    // level there before the player saw it): that start was already counted, so neither its analytics nor the
    // first-start tutorial time count it again.
    bool rebuildingSameStart = false;
    float reviveDistance = 0.f;
    bool isInTryMode = false;  // a test drive: from its video's reward to the end of that attempt
    int currentTryCar = 0;
    bool testDriveRequested = false;  // the "TryCar" video on show was asked for by the test drive
    bool alternativeCar = false;
    int tutorialIndex = 0;
    float tutorialTime = 10.f;
    std::vector<Platform::Ref<Platform::Image>> progressImages;
    Platform::SequenceHandle setCarDistance, goCoroutine;
    Platform::Sequence powerupEnterSequence, buttonRotateSequence, buttonScaleSequence;
    float initialPowerupPanelXPos = 0.f;
    bool nextGiftFull = false;
    bool collectMax = false;

    // --- rewarded-ad flow state ---
    bool revive = false, skipLevel = false, levelComplete = false, dealCar = false, unlockCar = false, paint = false,
         money = false, moneyTryOffer = false, resetChallenge = false, blower = false, buyTryOffer = false,
         randomCarRewarded = false, winCar = false, alternativeCarRewarded = false;
    // The upgrade videos grant their track's next level.
    bool speedUpgrade = false, brakeUpgrade = false, accelerationUpgrade = false;
    std::string rewardedName;
    int currentRewardedAdCarIndex = 0;
    bool unlockCarAvailable = true;
    bool firstRewardedSessionWatched = false;
    int interstitialIndex = 1;
    int interstitialShowIndex = 1;
    int interstitialStartLevel = 3;
    int interstitialGameOverShowIndex = 1;  // copied from adFrequencyGO; the game-over ad has no pacing yet
    // The ad service's application key: a setting (8 hexadecimal characters), never written into the code. When
    // empty, the environment variable TAVRIX_AD_APP_KEY is used.
    std::string adApplicationKey;

    // --- tuning values ("editor" ones are content data with a neutral default here) ---
    std::string levelsOrder;
    std::string carSpeedMax, carSpeedAcceleration, carSpeedDeceleration;
    float topSpeedMultiplier = 1.f, accelerationMultiplier = 1.f, brakingMultiplier = 1.f;
    float exagerateSpeedBraking = 0.5f;
    int brakingMode = 0;
    float cameraDistanceBase = 0.f, cameraDistanceFactor = 1.f;
    int cameraVariant = 0;
    int tutorialCameraFocus = 1;
    float speedBaseValue = 0.f, speedValuePerLevel = 0.f;
    float accelerationBaseValue = 0.f, accelerationValuePerLevel = 0.f;
    float brakeBaseValue = 0.f, brakeValuePerLevel = 0.f;
    int baseSpeedPrice = 0, speedPricePerLevel = 0, baseBrakePrice = 0, brakePricePerLevel = 0;
    int baseAccelerationPrice = 0, accelerationPricePerLevel = 0;
    int cashEarnedBadRide = 0, cashEarnedOkRide = 0, cashEarnedGoodRide = 0;
    float rewardLevelProgressionMultiplier = 0.2f;
    float clientTimerFactor = 5.6f, clientTimerLevelFactor = 0.6f;
    int rewardedVideoLevelEndCashMultiplierLowValue = 2, rewardedVideoLevelEndCashMultiplierHighValue = 3;
    int rewardedVideoLevelEndCashMultiplierHighChance = 0;  // percent
    int rewardedMoney = 300;
    float reviveDistanceOffset = -16.f;
    int crashesSkipLevel = 0;
    float carDetectDistance = 0.f;
    float obstacleCarSpeed = 0.f, obstaclePedestrianSpeed = 0.f;
    float obstacleCarDelayMultiplier = 1.f, obstaclePedestrianDelayMultiplier = 1.f;
    float pedestrianJumpChance = 0.f;  // percent
    bool enablePedestrians = true, enableMoreThanOneCar = true;
    bool autoStartAI = false;
    bool enableBlower = true;
    bool blowerSlowMo = true;
    float blowerTime = 2.f;
    int adFrequencyLevels = 1, adFrequencyGO = 1, adFirstLevelAppear = 3;
    int unlockCarTimerWaitTime = 180;  // minutes
    int testDriveTimerWaitTime = 5;
    std::string testDriveString;
    std::string adUnlockableCarsString;       // 36 × "0" joined by "_"
    std::string adUnlockableCarsIndexString;  // 36 × "1" joined by "_"
    std::string giftRewardsString, dealRewardsString;
    std::string shopSkinUnlockCosts, shopSkinCostIncreases, shopSkinUnlockDirectCosts;
    int shopPaintUnlockDirectCost = 0;
    int carPanelLayout = 0;
    bool buySpecificCar = false, oldGarage = true;
    float challengeDefaultMultiplier = 1.f, challengeTierMultiplier = 1.f;
    int dailyChallangeBaseValue = 200;

    // --- presentation data (editor) ---
    std::vector<std::string> badMessages, okMessages, goodMessages;
    Platform::Color starActiveColor = Platform::Color::White(), starInactiveColor = Platform::Color::White();
    Platform::Color lineColorEmpty = Platform::Color::White(), lineColorClient = Platform::Color::White();
    std::vector<ProgressColors> progressColors;  // by position: 0 inactive, 1 in progress, 2 done
    DecalColors carsDecalColors, pedestriansDecalColors;
    std::shared_ptr<Platform::AudioClip> enterCarSound, moneySound, finishLevelSound, blowerSound, buttonSound;
    // Each impact plays one of these, drawn at random.
    std::vector<std::shared_ptr<Platform::AudioClip>> carImpactSound, pedestrianImpactSound;
    std::string loadingTipFirstLevel;
    std::vector<std::string> loadingTips, loadingTipsIntemediate, loadingTipsAdvanced;
    std::vector<std::string> gameOverQuotes;
    bool showLevelName = false;
    bool showLevelButtons = false;

    // --- level flow ---
    void InitializeScene();
    // The level being played carries the tutorial's stops (police, pedestrians); the tutorial runs on that level,
    // wherever the level order puts it.
    bool LevelTeachesStops() const;
    void UpdateLevel();
    void NextCheckpoint();
    void CheckForClients();
    void NextLevel();
    void PreviousLevel();
    void Restart(bool showTestdrive);
    void ReloadCar();
    // Destroys the current car and stops tracking its route.
    void DropCar();
    void TryCar();
    // On a new day of the month (at start-up and when a test drive starts, so a session past midnight counts too)
    // the test drive's cooldowns start again from the shortest; the day is kept in currentDay.
    void CheckDayChange();
    // The attempt of a test drive is over: leaves test-drive mode and raises CheckForTestdriveOffer.
    void EndTestDrive();
    void SetSound();
    // Vibration off silences every haptic of the game, at the haptics' own gate.
    void SetVibration();
    // The graphics switch off gives the lighter look: half the particles of every effect.
    void SetGraphics();
    static constexpr float kLightParticleDensity = 0.5f;
    float CalculateMaxSpeed() const;
    float CalculateAcceleration() const;
    float CalculateBrake() const;
    Platform::TimedSequence InitializeShopCoroutine();
    Difficulty::DifficultyManager& DifficultyManager();

    // The level number the player sees: it keeps counting up when the level list starts over.
    int DisplayLevel() const { return level + gameFinishedCount * static_cast<int>(levels.size()); }
    // The LevelManager of the current level's template (where the checkpoint data are read); null when missing.
    const LevelManager* CurrentLevelData() const;

    // --- saved progress ---
    void SaveProgress();
    void LoadProgress();

    // --- remote configuration ---
    Platform::TimedSequence CheckForConfig();
    void LoadRemoteConfigs();
    void GetDVRPlayerSkillVariables();
    // Reads the configuration strings into gifts, deals, car stats, level order and prices. The remote pass also
    // reads the two ad-unlock strings and leaves the car stats unscaled by the multipliers.
    void ParseConfigStrings(bool remotePass);

    // --- level end (game/GameControllerLevelEnd.cpp) ---
    // The last drop-off: starts the level-complete sequence, once per attempt.
    void LevelComplete();
    // The level's restarts and the clean streak go to the skill model: a restartless level extends the streak and
    // is reported with it, any other ends the streak. The restart count starts again for the next level.
    void HandleEndOfLevelSkillTracking();
    Platform::TimedSequence LevelCompleteCoroutine();
    // The progress towards the next gift on the level-complete screen; pays the gift's cash when it fills.
    Platform::TimedSequence NextGiftCoroutine();
    // The cash multiplier the level end offers: the high one when collectMax.
    int LevelEndCashMultiplier() const;
    // Draws whether this level end offers the high multiplier (rewardedVideoLevelEndCashMultiplierHighChance).
    bool DrawCollectMax() const;
    float pastPercentage = 0.f, percentage = 0.f;  // gift progress before and after this level, percent
    // The level's totals (perfect rides, distance, cash, drop-offs) to the daily challenges.
    void CheckChallenges();
    // The level end's challenge progress: a level without a crash first, then the level's totals.
    void CheckChallengesLevelComplete();
    // The challenges on this object (null when the scene has none).
    DailyChallengesController* DailyChallenges();

    // --- game over and revive (game/GameControllerGameOver.cpp) ---
    // The car crashed: records where, and starts the game-over sequence once per attempt. A crash after the level
    // is won changes nothing here.
    void GameOver();
    Platform::TimedSequence GameOverCoroutine();
    // The revive offer was declined or ran out: the game-over screen with its quote.
    void SkipRevive();
    Platform::TimedSequence ShowGameOverQuotes();
    // Rebuilds the level and the car, and puts the car back just before the crash behind the loading cover.
    void Revive();
    // The revive video paid out: the revive starts at the end of this frame, if the offer is still open.
    Platform::TimedSequence RewardedRevive();
    Platform::TimedSequence SetCarDistanceRevive();
    // Where a revived car is put, from the crash distance: reviveDistanceOffset before it, or 5 before it when
    // that would still lie past the last drop-off; never past the crash.
    float ReviveTargetDistance() const;
    // The quote being typed on the game-over screen; empty when there are no quotes.
    std::string gameOverQuote;

    // --- rewarded videos and interstitials (ads/GameControllerAds.cpp) ---
    // Subscribes the reward and closed callbacks to the ad service; later calls do nothing.
    void SubscribeAdCallbacks();
    // Every rewarded video of the game is asked for through here, so a reward that arrives after its video has
    // closed is recognised and granted at once.
    void ShowRewardedVideo(const std::string& placement);
    void ShowReviveRewarded();
    void ShowMoneyRewarded();
    void ShowBlowerRewarded();
    void ShowMoneyTryOfferRewarded();
    void ShowResetChallengesRewarded();
    void ShowPaintRewarded();
    void ShowUnlockRewarded();
    void ShowDealRewarded();
    void ShowLevelSkipRewarded();
    void ShowMultiplyRewarded();
    void ShowRandomCarRewardedRewarded();
    void ShowAlternativeCarRewarded();
    void ShowRewardedBrakeUpgrade();
    void ShowRewardedSpeedUpgrade();
    void ShowRewardedAccelerationUpgrade();
    // A watched upgrade video: the track's next level, at once on the current car too.
    void ReceiveSpeedUpgrade();
    void ReceiveBrakeUpgrade();
    void ReceiveAccelerationUpgrade();
    void RewardedVideoAdRewardedEvent(const std::string& placement);
    void RewardedVideoAdClosedEvent();
    void CheckRewardedAnalytics();

    // Consent for personalised ads and for analytics, from the consent screen and the settings.
    void SetConsent(bool consent);
    void SetConsentAnalytics(bool consent);
    // The consent screen's accept button is pressable exactly while neither consent is refused.
    void CheckForGameAvailable();
    // The player answered the consent screen: from now on the consents are saved. Until then every save keeps them
    // "not yet asked", so a player who quits before answering is asked again.
    void ConsentAnswered();
    bool consentAwaitingAnswer = false;
    void UnlockCarAd();
    Platform::TimedSequence CheckUnlockCarRemainingTime();
    // The paced interstitial of the level end, and the game-over one (no pacing).
    void ShowInterstitital();
    void ShowInterstititalGameOver();

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(Platform::Scene& scene, Platform::LoadSceneMode mode);
    // Asks the reward controller for the deal of the level just reached.
    void CheckForDeal();
    // --- InitializeScene's steps, in their order (GameControllerLevels.cpp) ---
    UIManager* FindInterface();
    void BeginSceneSetUp(UIManager* ui, bool countsAsStart);
    void ChooseTutorialTime();
    void ResetStartMenu(UIManager& ui);
    void StartBlowerOffer(UIManager& ui);
    void LeaveSceneOfOtherBlock();
    Platform::SceneObject* BuildLevelObject();  // null when the level has no template
    void ResetCanvases(UIManager& ui);
    int CarIndexFor(const Platform::SceneObject& levelObject) const;
    Platform::SceneObject* BuildCar(Platform::SceneObject& levelObject, int carIndex);
    void ShowMenuButtonsForLevel(UIManager& ui);
    void StartLevelAttempt(UIManager* ui, bool countsAsStart);
    void HandOverCar(Platform::SceneObject* car, int carIndex);
    Platform::TimedSequence RestartSequence(bool showTestdrive);
    void ResetRunProgress();
    void ClampLevelIntoRange();
    // The car the player drives must be one they own, whatever the save said.
    void EnsureDrivenCarIsOwned();
    void PaintCar(Platform::SceneObject& car, int index);
    CarController* CurrentCarController() const;
    void SavePlayTime();

    // --- level end and ad flow state (GameControllerLevelEnd.cpp, GameControllerAds.cpp) ---
    void RefreshCollectOffer();
    void GrantRewards();
    // The level is finished and its level-complete screen is shown: the multiplier offer is still open.
    bool LevelCompleteScreenOpen() const;
    void RaiseByVideo(void (UpgradesController::*raise)());
    Platform::TimedSequence SkipLevelSequence();
    Platform::SequenceHandle levelCompleteCoroutine, skipLevelCoroutine, unlockCarTimerCoroutine;
    Platform::SequenceHandle rewardedReviveCoroutine, gameOverQuotesCoroutine;
    // What the crashed car carried into a revive: the client aboard and its ride timer.
    struct ReviveCarry {
        float remainingTime = 0.f, distance = 0.f, bestTime = 0.f, currentTime = 0.f;
    } reviveCarry;
    bool rewardedVideoShowing = false;    // a video asked for here has not closed yet
    const void* adCallbacksOf = nullptr;  // the ad service the callbacks are subscribed to

    bool duplicate = false;  // a second controller: its root is on its way out and it does nothing
    std::uint64_t sceneLoadedToken = 0;
    Platform::Sequence powerUpButtonSequence;
    Platform::Ref<Difficulty::DifficultyManager> difficultyManager;
};

}  // namespace Tavrix
