// GameController: start-up, engine hooks, the per-frame checkpoint tracking and the small operations.
#include "game/GameController.h"

#include <cstdlib>

#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "difficulty/DifficultyManager.h"
#include "difficulty/GameplayChanges.h"
#include "game/LevelManager.h"
#include "passengers/ClientController.h"
#include "persistence/RemoteConfigLoader.h"
#include "persistence/SaveKeys.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Haptics.h"
#include "platform/services/SocialSdk.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/Image.h"
#include "rewards/DailyRewardsInterface.h"
#include "rewards/RewardController.h"
#include "testdrive/TestdriveController.h"
#include "ui/UIManager.h"
#include "ui/UpgradesController.h"

namespace Tavrix {
namespace {

// The static is built on the first call, so asking for the controller works however early that
// happens. Awake fills it and OnDestroy empties it.
Platform::Ref<GameController>& InstanceRef() {
    static Platform::Ref<GameController> instance;
    return instance;
}

// The separator goes before every entry except the first, so JoinRepeated("0", 3) gives "0_0_0"
// with no trailing "_". A count of zero gives an empty string.
std::string JoinRepeated(const char* entry, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "_" : "") + std::string(entry);
    return text;
}

// Sizes the per-car lists in the constructor and has to agree with the 36 starting colours listed
// in carsCurrentColorIndex, because both are indexed by car.
constexpr int kBuiltInCarCount = 36;
constexpr int kAdUnlockableBuiltInCars = 9;  // the first category

// Runs at start-up and again on each resume. When the SDK is not ready yet, the activation is sent
// from the initialisation callback, so it never goes out before the SDK is set up.
void ReportAppActivation() {
    auto& social = Platform::SocialSdk::Instance();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        social.Initialize([] { Platform::SocialSdk::Instance().ActivateApp(); });
    }
}

}  // namespace

GameController::GameController() {
    carsLocked.assign(kBuiltInCarCount, 1);
    // Car 0 starts owned, so a player without saved progress has a car to drive.
    carsLocked[0] = 0;
    adUnlockableCars.assign(kBuiltInCarCount, false);
    adUnlockableCarsRemainingAds.assign(kBuiltInCarCount, 0);
    // Cars 0 to 8 each need one video; from car 9 on, the flag stays false and the count 0.
    for (int i = 0; i < kAdUnlockableBuiltInCars; ++i) {
        adUnlockableCars[i] = true;
        adUnlockableCarsRemainingAds[i] = 1;
    }
    adUnlockableCarsString = JoinRepeated("0", kBuiltInCarCount);
    adUnlockableCarsIndexString = JoinRepeated("1", kBuiltInCarCount);
}

GameController* GameController::Instance() { return InstanceRef().Get(); }

void GameController::Awake() {
    Platform::SceneObject& root = transform().root().gameObject();
    if (GameController* existing = Instance(); existing && existing != this) {
        // The first controller keeps its root through every scene load; a later scene's copy removes itself.
        duplicate = true;
        // The duplicate flag is already set here, so the hooks that check it do nothing for this
        // copy while its root is being switched off and destroyed.
        root.SetActive(false);
        Platform::Destroy(&root);
        return;
    }
    // Registered before the rest of the set-up, so anything called from here on that asks for
    // Instance() gets this controller.
    InstanceRef() = this;

    // A template set in the editor wins; the resource is loaded only when the field is empty.
    if (!progressTemplate) progressTemplate = Platform::Resources::LoadTemplate("ProgressSegment");
    if (!blowerParticles) blowerParticles = Platform::Resources::LoadTemplate("BlowerParticle");

    // The garage targets hang under the controller's root, so they survive scene loads along with
    // it.
    Platform::SceneObject& garage = Platform::CreateObject("GarageTarget", &root);
    garageTarget = &garage.transform();
    garageShopTarget = &Platform::CreateObject("Shop", &garage).transform();
    garageTestdriveTarget = &Platform::CreateObject("Testdrive", &garage).transform();

    upgradeController = GetComponent<UpgradesController>();
    dailyChallengesController = GetComponent<DailyChallengesController>();
    if (!uIManager) uIManager = Platform::FindObjectOfType<UIManager>(true);
    if (UpgradesController* upgrades = upgradeController.Get()) upgrades->gameController = this;
    if (UIManager* ui = uIManager.Get()) ui->gameController = this;

    std::string appKey = adApplicationKey;
    if (appKey.empty()) {
        // getenv returns null for an unset variable, and a std::string must not be assigned null.
        // With neither source set, the key stays empty and Init still runs.
        if (const char* fromEnvironment = std::getenv("TAVRIX_AD_APP_KEY")) appKey = fromEnvironment;
    }
    Platform::AdMediation::Instance().Init(appKey, {"interstitial", "rewardedVideo"});
    ReportAppActivation();

    nonpersonalizedads = -1;  // so that a missing saved value reads as undecided
    if (UIManager* ui = uIManager.Get(); ui && ui->powerUpPanel) {
        initialPowerupPanelXPos = ui->powerUpPanel->anchoredPosition().x;
    }

    const bool remoteValuesAlreadyRead =
        Platform::SaveStore::Current().Exists(SaveKeys::remoteConfigs, SaveKeys::remoteConfigsFile);
    // The strings are parsed at once when remote values are unavailable or a save entry shows they
    // were already read. Only the remaining case, available but not yet read, starts the
    // CheckForConfig sequence.
    if (!RemoteConfigLoader::remoteConfigsAvailable || remoteValuesAlreadyRead) {
        ParseConfigStrings(false);
    } else {
        StartSequence(CheckForConfig());
    }

    // Has to stay between the reset of nonpersonalizedads to -1 and the consent test below: if no
    // saved answer replaces the -1, the consent panel opens.
    LoadProgress();
    gameplayChanges = &gameObject().AddComponent<Difficulty::GameplayChanges>();
    transparentMaterial = Platform::Resources::Store().FindShared<Platform::Material>("CharactersTransparentMaterial");

    // A fresh install asks for consent; until the player answers, both consents read as given, but they are not
    // saved as an answer (SaveProgress keeps them "not yet asked").
    UIManager* ui = uIManager.Get();
    if (nonpersonalizedads == -1) {
        if (ui) ui->OpenPanelButton(ui->consentCanvas.Get());
        nonpersonalizedads = 0;
        nonpersonalizedanalytics = 0;
        consentAwaitingAnswer = true;
    } else if (ui) {
        ui->ClosePanelButton(ui->consentCanvas.Get());
    }

    // Needs the saved currentDay, so it comes after LoadProgress.
    CheckDayChange();

    Platform::DontDestroyOnLoad(&root);
}

void GameController::OnEnable() {
    if (duplicate) return;
    // The handler captures this, so the token is kept for OnDisable to remove the subscription.
    sceneLoadedToken = Platform::Engine::Current().scenes().sceneLoaded.Subscribe(
        [this](Platform::Scene& scene, Platform::LoadSceneMode mode) { OnSceneLoaded(scene, mode); }, this);
}

void GameController::OnDisable() {
    // Zero means not subscribed, as for a duplicate, which never subscribes. Clearing the token
    // lets a later OnEnable subscribe afresh without a second removal of the old one.
    if (sceneLoadedToken) {
        Platform::Engine::Current().scenes().sceneLoaded.Unsubscribe(sceneLoadedToken);
        sceneLoadedToken = 0;
    }
}

void GameController::OnDestroy() {
    // A duplicate is destroyed too, and without this comparison it would clear the reference to
    // the surviving controller.
    if (InstanceRef() == this) InstanceRef().Reset();
}

void GameController::OnSceneLoaded(Platform::Scene& scene, Platform::LoadSceneMode) {
    sceneChanged = true;
    // Runs for the loading scene as well; only the deal check below is skipped there.
    InitializeScene();
    // A level reached through the loading scene (a new block of ten, or the game's start) has its deal too.
    if (!duplicate && scene.buildIndex() != kLoadingSceneIndex) CheckForDeal();
}

void GameController::CheckForDeal() {
    // RewardController sets this field when it starts, but a scene load can come first, so the
    // component is looked up here when the field is still empty.
    if (!rewardController) rewardController = GetComponent<RewardController>();
    if (RewardController* rewards = rewardController.Get()) rewards->CheckForDeal();
}

void GameController::Start() {
    Platform::Time::SetTargetFrameRate(60);
    // A duplicate must not subscribe, or rewards could reach a controller that is being removed.
    if (!duplicate) SubscribeAdCallbacks();
}

// Moves two separate counters along the route, each by at most one step per frame. The revive
// counter comes before the gameOver test, so it can still advance after a crash, while drop-offs
// cannot.
void GameController::Update() {
    if (!initialised) return;
    Platform::RouteMover* player = PlayerTrs.Get();
    if (!player) {
        // The car finds its route one frame after it is made; pick its mover up as soon as it has one.
        if (auto* car = Platform::FindObjectOfType<CarController>()) PlayerTrs = car->trs;
        return;
    }
    const LevelManager* data = CurrentLevelData();
    if (!data) return;
    const float distance = player->distance;

    const auto& revives = data->reviveCheckpoints;
    // The bounds test ends tracking once the last revive checkpoint is passed. The comparison is
    // strict: with end points 100 and 102, a distance of 100 changes nothing, while 103 moves the
    // counter from 0 to 1 in this frame and to 2 in the next.
    if (currentReviveCheckpoint >= 0 && currentReviveCheckpoint < static_cast<int>(revives.size()) &&
        distance > revives[static_cast<std::size_t>(currentReviveCheckpoint)].endPoint) {
        ++currentReviveCheckpoint;
    }

    // A crashed car drops nobody off: its attempt ends here, whatever its route mover still does.
    if (gameOver) return;
    const auto& checkpoints = data->checkpoints;
    if (currentCheckpoint >= 0 && currentCheckpoint < static_cast<int>(checkpoints.size()) &&
        distance > checkpoints[static_cast<std::size_t>(currentCheckpoint)].endPoint) {
        // A checkpoint's end is its client's drop-off point: advance first, then let the client out.
        NextCheckpoint();
        // With no car, or nobody aboard, the checkpoint still counts and no ride is finished.
        if (CarController* car = CurrentCarController()) {
            if (ClientController* client = car->currentClient.Get()) client->FinishRide();
        }
    }
}

void GameController::OnApplicationPause(bool paused) {
    if (duplicate) return;
    if (paused) {
        // A phone may end a paused game without a quit: keep the fares earned since the last save.
        SaveProgress();
    } else {
        ReportAppActivation();
    }
}

void GameController::OnApplicationQuit() {
    // A duplicate left Awake before LoadProgress, so its fields still hold defaults; saving them
    // would overwrite the real progress.
    if (duplicate) return;
    SaveProgress();
    SavePlayTime();
}

const LevelManager* GameController::CurrentLevelData() const {
    // Levels count from 1: level 1 reads levels[0]. Level 0, or a number past the end of the list,
    // gives null, which Update takes as nothing to track.
    if (level < 1 || level > static_cast<int>(levels.size())) return nullptr;
    const Platform::ObjectTemplate* levelTemplate = levels[static_cast<std::size_t>(level - 1)].levelTemplate;
    return levelTemplate ? levelTemplate->GetComponent<LevelManager>() : nullptr;
}

CarController* GameController::CurrentCarController() const {
    // Prefers the car this controller holds and searches the scene only when that is missing or
    // has no CarController. The result can still be null, so callers must check it.
    if (Platform::SceneObject* car = currentCar.Get()) {
        if (auto* controller = car->GetComponent<CarController>()) return controller;
    }
    return Platform::FindObjectOfType<CarController>();
}

void GameController::SetSound() {
    auto& audio = Platform::Engine::Current().System<Platform::AudioSystem>();
    // A value other than 0 or 1 leaves the volume as it was.
    if (soundActive == 1) {
        audio.SetListenerVolume(1.f);
    } else if (soundActive == 0) {
        audio.SetListenerVolume(0.f);
    }
}

void GameController::SetVibration() {
    if (vibrationActive == 0 || vibrationActive == 1) Platform::Haptics::Instance().SetEnabled(vibrationActive == 1);
}

void GameController::SetGraphics() {
    if (graphicsActive != 0 && graphicsActive != 1) return;
    // Full detail sets the density to 1, the lighter look to 0.5.
    Platform::RenderSettings::Current().particleDensity = graphicsActive == 1 ? 1.f : kLightParticleDensity;
}

float GameController::CalculateMaxSpeed() const {
    // Upgrade levels start at 1, where the result is just the base value. With a base of 20 and 2
    // per level, level 4 gives 20 + 2 * 3 = 26. Acceleration and braking follow the same rule.
    return speedBaseValue + speedValuePerLevel * static_cast<float>(speedUpgradeLevel - 1);
}

float GameController::CalculateAcceleration() const {
    return accelerationBaseValue + accelerationValuePerLevel * static_cast<float>(accelerationUpgradeLevel - 1);
}

float GameController::CalculateBrake() const {
    return brakeBaseValue + brakeValuePerLevel * static_cast<float>(brakeUpgradeLevel - 1);
}

Platform::TimedSequence GameController::InitializeShopCoroutine() {
    // Lets the current frame finish before the shop is built. The interface is fetched after the
    // wait because it may have gone in the meantime.
    co_await Platform::EndOfFrame();
    if (UIManager* ui = uIManager.Get()) ui->InitializeShop();
}

Difficulty::DifficultyManager& GameController::DifficultyManager() {
    // Added on first use and kept, so later calls return the same component and callers never need
    // a null check.
    if (!difficultyManager) difficultyManager = &gameObject().AddComponent<Difficulty::DifficultyManager>();
    return *difficultyManager.Get();
}

// When objects are cloned, references into the copied hierarchy are redirected to the copies. A
// new Ref field to a scene object or component belongs in this list, or a clone would go on
// pointing at the original's object. Templates and shared materials are not remapped.
void GameController::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(uIManager);
    map.Remap(upgradeController);
    map.Remap(dailyChallengesController);
    map.Remap(rewardController);
    map.Remap(dailyRewardsInterface);
    map.Remap(gameplayChanges);
    map.Remap(PlayerTrs);
    map.Remap(currentLevel);
    map.Remap(currentCar);
    map.Remap(garageTarget);
    map.Remap(garageShopTarget);
    map.Remap(garageTestdriveTarget);
    map.Remap(confettiScreen);
    map.Remap(virtualCameraCar);
    map.Remap(progressImages);
    map.Remap(moneyDummies);
    map.Remap(difficultyManager);
}

}  // namespace Tavrix
