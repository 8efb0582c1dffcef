// GameController: building a level attempt, the progress bar, the level changes, the restart and the car reload.
#include <string>

#include "ads/AnalyticsEvents.h"
#include "car/CarController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "passengers/ClientController.h"
#include "persistence/SaveKeys.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/Renderer.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/WidgetTweens.h"
#include "rewards/RewardController.h"
#include "testdrive/TestdriveController.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

using Platform::Ref;
using Platform::SceneObject;

// Tutorial hint: shorter on the very first level start of the install.
constexpr float kFirstTutorialSeconds = 5.f;
constexpr float kTutorialSeconds = 10.f;
// Garage and test-drive canvases stand farther from the camera than the other canvases, which sit
// just in front of it. ResetCanvases assigns the two distances.
constexpr float kGarageCanvasPlaneDistance = 6.75f;
constexpr float kCanvasPlaneDistance = 0.2f;

// An object that is null or has no canvas is passed over, so the lists in ResetCanvases may name
// canvases that are not there.
void BindCanvas(SceneObject* object, Platform::Camera* camera, float planeDistance) {
    Platform::Canvas* canvas = object ? object->GetComponent<Platform::Canvas>() : nullptr;
    if (!canvas) return;
    canvas->worldCamera = camera;
    canvas->planeDistance = planeDistance;
}

}  // namespace

// Builds one level attempt: the level object and its car, with the interface set for the level's start menu.
void GameController::InitializeScene() {
    // RestartSequence and Revive both build through here, so whatever the steps below reset is
    // reset for a revived car too. Revive hides some of the menu again afterwards.
    if (duplicate) return;
    UIManager* ui = FindInterface();
    BeginSceneSetUp(ui);
    ChooseTutorialTime();
    if (ui) ResetStartMenu(*ui);
    LeaveSceneOfOtherBlock();
    // Without a level the set-up stops here: no car is built and the attempt is not started, so
    // gameOver and levelFinished keep their values.
    SceneObject* levelObject = BuildLevelObject();
    if (!levelObject) return;
    if (ui) ResetCanvases(*ui);
    // The index is chosen once and used for both building and painting, so the paint comes from
    // the same entry as the car.
    const int carIndex = CarIndexFor(*levelObject);
    SceneObject* car = BuildCar(*levelObject, carIndex);
    if (ui) ShowMenuButtonsForLevel(*ui);
    StartLevelAttempt(ui);
    HandOverCar(car, carIndex);
    if (ui) ui->StartScene();
}

// Finding the interface also points it back at this controller. Both happen only while the
// reference is empty; later calls return the stored one.
UIManager* GameController::FindInterface() {
    if (!uIManager) {
        uIManager = Platform::FindObjectOfType<UIManager>(true);
        if (UIManager* ui = uIManager.Get()) ui->gameController = this;
    }
    return uIManager.Get();
}

void GameController::BeginSceneSetUp(UIManager* ui) {
    Platform::Analytics::Instance().SetEnabledEventSubmission(nonpersonalizedanalytics != 1);
    if (ui && ui->rewardAnimator) ui->rewardAnimator->gameObject().SetActive(true);
    initialised = true;
    Platform::Resources::UnloadUnusedAssets();

    // Must come before the checkpoint report, which names the level, and before BuildLevelObject,
    // which uses level - 1 as an index.
    ClampLevelIntoRange();
    AnalyticsEvents::CheckpointStarted(level, currentCheckpoint);
    if (ui) {
        ui->UpdateProgressionImages();
        ui->CheckChallengesNotification();
    }
}

// Only the presence of the key counts, not its value. The first call finds none, takes 5 s and
// writes it; each later call takes 10 s.
void GameController::ChooseTutorialTime() {
    Platform::SaveStore& store = Platform::SaveStore::Current();
    if (store.Exists(SaveKeys::tutorial)) {
        tutorialTime = kTutorialSeconds;
    } else {
        tutorialTime = kFirstTutorialSeconds;
        store.Save(SaveKeys::tutorial, true);
    }
}

// Puts back what the last attempt moved, hid or faded, because the interface outlives the level
// and keeps its state between attempts.
void GameController::ResetStartMenu(UIManager& ui) {
    SetShown(ui.powerUpPanel, true);
    SetShown(ui.winCarButton, true);
    // The message starts at size 0 so that StartBlowerOffer can pop it up to full size; without
    // the offer it stays at 0.
    if (Platform::Transform* message = ui.powerUpMessagePanel.Get()) message->SetLocalScale(Platform::Vec3{0.f});
    if (Platform::RectTransform* panel = ui.powerUpPanel.Get()) {
        // Only x goes back to 0, the point from which the offer slides to initialPowerupPanelXPos.
        // The height is kept.
        panel->SetAnchoredPosition({0.f, panel->anchoredPosition().y});
    }
    if (SceneObject* start = ui.startButton.Get(); start && start->transform().childCount() > 0) {
        // Revive switches this first child off after its own set-up; a normal start menu needs it
        // on.
        start->transform().GetChild(0)->gameObject().SetActive(true);
    }
    // NextGiftCoroutine fades this group to 0 when a gift completes and does not restore it
    // itself.
    if (Platform::CanvasGroup* group = ui.nextRewardLevelCompleteCanvasGroup.Get()) group->alpha = 1.f;
    ui.UpdateSpeedUpgradeButton();
    ui.UpdateBrakeUpgradeButton();
    ui.UpdateAccelerationUpgradeButton();
    // The offer first appears on level 3, and only while enableBlower is set.
    if (level > 2 && enableBlower) StartBlowerOffer(ui);
    SetShown(ui.tutorialImage, false);
    SetShown(ui.brakeText, false);
}

void GameController::StartBlowerOffer(UIManager& ui) {
    // The offer slides in 0.9 s into the start menu, then its bubble pops; the button pulses every 5 s.
    powerupEnterSequence.Kill();
    // The pulse repeats without end and each start menu may begin a new one, so the old one is
    // ended before the button gets another.
    powerUpButtonSequence.Kill();
    Platform::RectTransform* panel = ui.powerUpPanel.Get();
    Platform::Transform* message = ui.powerUpMessagePanel.Get();
    if (panel && message) {
        // The two prepended intervals add up to 0.9 s before the slide starts. The slide takes 0.6
        // s and the bubble 0.7 s, so the whole entrance lasts 2.2 s.
        powerupEnterSequence = Platform::Sequence::Create()
                                   .PrependInterval(0.3f)
                                   .PrependInterval(0.6f)
                                   .Append(Platform::Tween::AnchorPosX(*panel, initialPowerupPanelXPos, 0.6f))
                                   .Append(Platform::Tween::Scale(*message, {1.f, 1.f, 1.f}, 0.7f));
    }
    // Each round waits 5 s and then plays 4 legs of 0.1 s. Four is an even number, so the yoyo
    // ends at the original size and the next round starts from there.
    if (Platform::Transform* button = ui.powerUpButton.Get()) {
        powerUpButtonSequence =
            Platform::Sequence::Create()
                .AppendInterval(5.f)
                .Append(
                    Platform::Tween::Scale(*button, {1.05f, 1.05f, 1.f}, 0.1f).SetLoops(4, Platform::LoopType::Yoyo))
                .SetLoops(-1);
    }
}

void GameController::LeaveSceneOfOtherBlock() {
    // A level of the other block of ten lives in the other game scene: go through the loading scene, which loads
    // the right one. The level built next disappears with the old scene.
    const int activeScene = Platform::Engine::Current().scenes().GetActiveScene().buildIndex();
    const int wantedScene = GameSceneForLevel(level);
    // Only the scenes with build index 1 and 2 are checked against each other; started from any
    // other scene, the level is built where it is.
    if ((activeScene == 1 || activeScene == 2) && activeScene != wantedScene) {
        // Checkpoint and client indices belong to the run being left, so they are cleared before
        // the other scene takes over.
        ResetRunProgress();
        Platform::Engine::Current().scenes().LoadSceneAsync(kLoadingSceneIndex);
    }
}

SceneObject* GameController::BuildLevelObject() {
    // Levels count from 1 and the list from 0, so level 1 is entry 0. The empty list is tested
    // first, because the index would otherwise reach outside it.
    if (levels.empty() || !levels[static_cast<std::size_t>(level - 1)].levelTemplate) {
        Platform::Log::Error("level ", level, " has no level template; nothing to build");
        return nullptr;
    }
    // Only the level being played keeps its built town: a run of hundreds of levels would otherwise hold one per
    // level it passed. Released before the next is built, so two towns are never held at once; another level's
    // template is built again when it is played again.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // The entry of the current level is spared, so a restart or a revive does not force its
        // town to be built again.
        if (i != static_cast<std::size_t>(level - 1) && levels[i].levelTemplate) levels[i].levelTemplate->Release();
    }
    currentLevelTemplate = levels[static_cast<std::size_t>(level - 1)].levelTemplate;
    SceneObject& levelObject = Platform::Instantiate(*currentLevelTemplate);
    // Stored before the remaining steps run, since UpdateLevel and the revive look for the level's
    // data through it.
    currentLevel = &levelObject;
    // The last level's town and objects are gone and this one's are built: what they freed goes back to the system
    // rather than staying the run's high-water mark.
    Platform::Memory::ReturnFreePages();
    if (Platform::Camera* camera = Platform::Camera::main()) {
        // The camera cuts to the new view instead of blending across from where the previous car
        // stood.
        if (auto* brain = camera->GetComponent<Platform::CameraBrain>()) brain->CutToNextLive();
    }
    return &levelObject;
}

// Ties the canvases to the present main camera and then closes the screens that may still be open
// from the last attempt.
void GameController::ResetCanvases(UIManager& ui) {
    Platform::Camera* camera = Platform::Camera::main();
    for (const Ref<SceneObject>* canvas : {&ui.carsCanvas, &ui.testDriveCanvas}) {
        BindCanvas(canvas->Get(), camera, kGarageCanvasPlaneDistance);
    }
    for (const Ref<SceneObject>* canvas :
         {&ui.consentCanvas, &ui.dailyRewardsCanvas, &ui.dealCanvas, &ui.giftCanvas, &ui.gameplayCanvas,
          &ui.gameOverCanvas, &ui.iapCanvas, &ui.levelCompleteCanvas, &ui.loadingCanvas, &ui.rewardCanvas,
          &ui.settingsCanvas, &ui.startMenuCanvas, &ui.tutorialCanvas, &ui.dailyChallengesCanvas, &ui.tryOfferCanvas}) {
        BindCanvas(canvas->Get(), camera, kCanvasPlaneDistance);
    }
    // The loading canvas is left out on purpose: Revive and RestartSequence raise it before the
    // build, and it has to stay up over it. The start menu and gameplay canvases are also left to
    // their callers.
    for (const Ref<SceneObject>* canvas :
         {&ui.iapCanvas, &ui.settingsCanvas, &ui.carsCanvas, &ui.dealCanvas, &ui.giftCanvas, &ui.rewardCanvas,
          &ui.gameOverCanvas, &ui.levelCompleteCanvas, &ui.testDriveCanvas, &ui.dailyChallengesCanvas}) {
        SetShown(*canvas, false);
    }
    // The daily rewards screen is hidden through its parent object, not through the canvas itself.
    if (SceneObject* rewards = ui.dailyRewardsCanvas.Get()) SetShown(rewards->parentObject(), false);
}

// The level names the car to use while alternativeCar is set. If it has no LevelManager, the
// player's current car is taken.
int GameController::CarIndexFor(const SceneObject& levelObject) const {
    if (alternativeCar) {
        if (const LevelManager* manager = levelObject.GetComponent<LevelManager>()) return manager->alternativeCarIndex;
    }
    return currentCarIndex;
}

SceneObject* GameController::BuildCar(SceneObject& levelObject, int carIndex) {
    SceneObject* car = nullptr;
    if (carIndex >= 0 && carIndex < static_cast<int>(cars.size()) &&
        cars[static_cast<std::size_t>(carIndex)].carTemplate) {
        // The car is created under the level object, so it belongs to this attempt's level.
        car = &Platform::Instantiate(*cars[static_cast<std::size_t>(carIndex)].carTemplate, &levelObject);
    } else {
        Platform::Log::Error("car ", carIndex, " has no car template; the level starts without a car");
    }
    // Assigned even when nothing was built, so currentCar does not go on referring to the previous
    // attempt's car.
    currentCar = car;
    return car;
}

// Each branch sets its panels explicitly, because they keep whatever state the last start menu,
// test drive or revive left them in.
void GameController::ShowMenuButtonsForLevel(UIManager& ui) {
    if (level == 1) {
        for (const Ref<Platform::RectTransform>* panel :
             {&ui.carsButtonPanel, &ui.tryButtonPanel, &ui.dailyRewardButtonPanel, &ui.iapButtonPanel}) {
            SetShown(*panel, false);
        }
        SetShown(ui.winCarButton, false);
        SetShown(ui.settingsButton, false);
        return;
    }
    if (isInTryMode) {
        SetShown(ui.carsButtonPanel, false);
        SetShown(ui.tryButtonPanel, false);
        SetShown(ui.winCarButton, false);
    } else {
        SetShown(ui.carsButtonPanel, true);
        // Hidden on level 1 and during a test drive: back on every other start menu.
        SetShown(ui.tryButtonPanel, true);
        SetShown(ui.winCarButton, true);
    }
    SetShown(ui.dailyRewardButtonPanel, true);
    SetShown(ui.iapButtonPanel, true);
    SetShown(ui.settingsButton, true);
}

// Clears the state of the previous attempt and fills the progress bar. The level object must exist
// by now, because UpdateLevel reads its checkpoints.
void GameController::StartLevelAttempt(UIManager* ui) {
    // These are the endless collect-button loops that LevelCompleteCoroutine started; nothing else
    // in that sequence ends them.
    buttonRotateSequence.Kill();
    buttonScaleSequence.Kill();
    if (ui) StartSequence(ui->TutorialCoroutine(tutorialTime));

    AnalyticsEvents::LevelStarted(level);

    // Clearing both flags lets GameOver and LevelComplete start their sequences again. After a
    // revive this is what allows the new car to crash or win.
    gameOver = false;
    levelFinished = false;
    currentCoins = 0;
    if (ui) SetShown(ui->levelButtonsContainer, showLevelButtons);

    UpdateLevel();
    if (!coinImageTemplate) coinImageTemplate = Platform::Resources::LoadTemplate("CoinImage");
    SetSound();
    SetVibration();
    SetGraphics();
}

void GameController::HandOverCar(SceneObject* car, int carIndex) {
    // Emptied first, so that a level without a car, or a car without a controller, leaves no route
    // from the attempt before.
    PlayerTrs.Reset();
    if (car) {
        if (CarController* controller = car->GetComponent<CarController>()) {
            // The new car is handed over inactive, so it does not count as driving while the start
            // menu is up.
            controller->active = false;
            PlayerTrs = controller->trs;
        }
    }
    Platform::AdMediation::Instance().LoadInterstitial();
    if (car) PaintCar(*car, carIndex);
}

// Rebuilds the progress bar with one segment per checkpoint, in order, so progressImages[i] stands
// for checkpoint i. NextCheckpoint, the level end and the revive all rely on that match.
void GameController::UpdateLevel() {
    UIManager* ui = uIManager.Get();
    Platform::Transform* container = ui ? ui->progressImageContainer.Get() : nullptr;
    if (container && container->childCount() > 0) {
        for (const Ref<Platform::Image>& image : progressImages) {
            // The list holds the image on a segment's first child, so the whole segment is the
            // image's parent object.
            if (Platform::Image* segment = image.Get()) Platform::Destroy(segment->gameObject().parentObject());
        }
    }
    // Cleared even when there is no interface. Code that colours segments compares its index with
    // this size, so an empty list simply means nothing is coloured.
    progressImages.clear();
    if (!ui) return;
    SetShown(ui->tutorialCanvas, false);

    const int display = DisplayLevel();
    if (Platform::Text* current = ui->currentLevelText.Get()) current->text = std::to_string(display);
    if (Platform::Text* next = ui->nextLevelText.Get()) next->text = std::to_string(display + 1);

    const LevelManager* data = CurrentLevelData();
    if (!data || !container) return;
    if (!progressTemplate) {
        Platform::Log::Error("no progress-segment template; the progress bar stays empty");
        return;
    }
    for (std::size_t i = 0; i < data->checkpoints.size(); ++i) {
        SceneObject& segment = Platform::Instantiate(*progressTemplate, &container->gameObject());
        Platform::Transform* first = segment.transform().childCount() > 0 ? segment.transform().GetChild(0) : nullptr;
        Platform::Image* image = first ? first->gameObject().GetComponent<Platform::Image>() : nullptr;
        // The segments share one template, so a template without this image leaves the list empty
        // rather than shifted.
        if (!image) {
            Platform::Log::Error("the progress-segment template has no image on its first child");
            continue;
        }
        // Colour 0 marks a segment not yet driven. Colour 2 marks a finished one, and the revive
        // uses colour 1 for the segment under way with a client aboard.
        if (!progressColors.empty()) image->color = progressColors[0].color;
        progressImages.emplace_back(image);
    }
}

// Closes the current checkpoint and moves to the next. With 4 checkpoints, leaving 0 colours
// segment 0 and reports the start of 1; leaving 3 only raises the number to 4, which tells the
// level end that segment 3 was the last.
void GameController::NextCheckpoint() {
    AnalyticsEvents::CheckpointCompleted(level, currentCheckpoint);
    const LevelManager* data = CurrentLevelData();
    const int count = data ? static_cast<int>(data->checkpoints.size()) : 0;
    if (currentCheckpoint < count - 1) {
        if (currentCheckpoint >= 0 && currentCheckpoint < static_cast<int>(progressImages.size()) &&
            progressColors.size() > 2) {
            if (Platform::Image* image = progressImages[static_cast<std::size_t>(currentCheckpoint)].Get()) {
                image->color = progressColors[2].color;
            }
        }
        // Raised after the colouring, which needs the finished segment, and before the report,
        // which names the new one.
        ++currentCheckpoint;
        AnalyticsEvents::CheckpointStarted(level, currentCheckpoint);
    } else {
        // The last segment is coloured by the level-complete sequence.
        ++currentCheckpoint;
    }
}

// Gives the car a fresh list of the scene's clients and points the next one at the car.
// clientIndex survives a revive, so the car carries on with the same client number.
void GameController::CheckForClients() {
    CarController* car = CurrentCarController();
    if (!car) return;
    car->nextClientIndex = clientIndex;
    // The list is rebuilt from nothing, so calling this again adds no client twice.
    car->clientControllers.clear();
    for (ClientController* client : Platform::FindObjectsOfType<ClientController>()) {
        car->clientControllers.emplace_back(client);
    }
    if (hasClient) {
        if (ClientController* aboard = car->currentClient.Get()) aboard->isMoving = true;
    }
    // Once the last client has been served the index may equal the size of the list, and then no
    // next client is set.
    if (clientIndex >= 0 && clientIndex < static_cast<int>(car->clientControllers.size())) {
        if (ClientController* next = car->clientControllers[static_cast<std::size_t>(clientIndex)].Get()) {
            next->carController = car;
        }
    }
}

void GameController::NextLevel() {
    UIManager* ui = uIManager.Get();
    // These counts span all attempts at a level and are cleared only on moving on. Crashes before
    // a restart therefore still count towards the skip-level button and against the no-crash
    // challenge.
    crashesPerLevel = 0;
    perfectRidesPerLevel = 0;
    if (ui) {
        SetShown(ui->rewardAnimator, false);
        SetShown(ui->levelCompleteCanvas, false);
    }
    // Reported before the number goes up, so the event names the level just finished.
    AnalyticsEvents::LevelCompleted(level, coins);

    ++level;
    // Past the last level the game starts over: with 100 levels, 101 becomes 1 and
    // gameFinishedCount rises by one.
    if (level > static_cast<int>(levels.size())) {
        level = 1;
        ++gameFinishedCount;
    }
    // Saved after the wrap and before any listener or scene change, so the stored level is a valid
    // one.
    SaveProgress();
    OnNextLevel.Raise();
    // Ended here so the block-change branch is covered too. RestartSequence calls it again, but by
    // then isInTryMode is false and it does nothing.
    EndTestDrive();

    // The level has already been raised. Level 12 gives 11 % 10 = 1 and restarts in this scene,
    // while level 11, or level 1 after the wrap, gives 0 and goes through the loading scene.
    if ((level - 1) % 10 != 0) {
        StartSequence(RestartSequence(false));
        CheckForDeal();
    } else {
        // A new block of ten may live in the other game scene: the loading scene picks it.
        ResetRunProgress();
        DropCar();
        Platform::Engine::Current().scenes().LoadSceneAsync(kLoadingSceneIndex);
    }
}

void GameController::PreviousLevel() {
    --level;
    // Going back from level 1 leads to the last one. A step into the other block of ten needs no
    // test here, because InitializeScene makes it.
    if (level < 1) level = static_cast<int>(levels.size());
    ClampLevelIntoRange();
    SaveProgress();
    StartSequence(RestartSequence(false));
}

void GameController::Restart(bool showTestdrive) { StartSequence(RestartSequence(showTestdrive)); }

void GameController::EndTestDrive() {
    // The offer is raised only by the call that actually ends a drive, so calling this twice shows
    // it once.
    if (!isInTryMode) return;
    // A test drive lasts one attempt: the next one is in the player's own car, after the offer to buy this one.
    isInTryMode = false;
    testDriveRequested = false;
    CheckForTestdriveOffer.Raise();
}

// Replaces the whole attempt behind the loading panel: the old objects go, one frame passes, then
// the progress is cleared and the scene is built again.
Platform::TimedSequence GameController::RestartSequence(bool showTestdrive) {
    EndTestDrive();
    if (UIManager* ui = uIManager.Get()) SetShown(ui->loadingCanvas, true);
    // The previous attempt's objects go while the loading panel is up, before the new ones are built.
    Platform::Engine::Current().CollectGarbage();
    if (SceneObject* levelObject = currentLevel.Get()) Platform::Destroy(levelObject);
    DropCar();
    // Destroyed objects last until the end of the frame. Building in the same frame would let
    // searches such as CheckForClients find the old level's objects.
    co_await Platform::EndOfFrame();

    // Has to come before InitializeScene, which reports the start of currentCheckpoint and would
    // otherwise name the old one.
    ResetRunProgress();
    // A revive does not pass through here, so its drop-offs go on counting for the same level.
    dropoffsPerLevel = 0;
    if (UIManager* ui = uIManager.Get()) {
        SetShown(ui->dailyChallengesCanvas, false);
        SetShown(ui->gameplayCanvas, false);
        SetShown(ui->revivePanel, false);
        SetShown(ui->startButton, true);
    }
    InitializeScene();
    // Asked for only after the rebuild, because the start menu it appears on has just been reset.
    if (showTestdrive) {
        if (UIManager* ui = uIManager.Get()) ui->WinCarRewardedButton();
    }
}

// Takes the run back to the first checkpoint and first client with nobody aboard. Revive avoids
// this call, since it continues from the values at the crash.
void GameController::ResetRunProgress() {
    currentCheckpoint = 0;
    hasClient = false;
    clientIndex = 0;
    currentReviveCheckpoint = 0;
}

void GameController::DropCar() {
    // The old car's route stays until the end of the frame (or of the old scene): the checkpoints of the next
    // level must not be measured along it.
    if (SceneObject* car = currentCar.Get()) Platform::Destroy(car);
    currentCar.Reset();
    PlayerTrs.Reset();
}

// Swaps the car inside the present level, leaving the level, its progress and its coins alone.
// With no car to replace it does nothing.
void GameController::ReloadCar() {
    if (!currentCar) return;
    // The old car is dropped before the new index is checked, so after the error below the level
    // stands without a car.
    DropCar();
    // A test drive uses currentTryCar and leaves currentCarIndex alone, so the player's own car is
    // still known when the drive ends.
    const int index = isInTryMode ? currentTryCar : currentCarIndex;
    SceneObject* levelObject = currentLevel.Get();
    if (index < 0 || index >= static_cast<int>(cars.size()) || !cars[static_cast<std::size_t>(index)].carTemplate ||
        !levelObject) {
        Platform::Log::Error("car ", index, " cannot be built (no such car or no level)");
        return;
    }
    SceneObject& car = Platform::Instantiate(*cars[static_cast<std::size_t>(index)].carTemplate, levelObject);
    currentCar = &car;
    // DropCar emptied the route, so it is taken from the new car at once for the code that
    // measures distance along it.
    if (CarController* controller = car.GetComponent<CarController>()) PlayerTrs = controller->trs;
    PaintCar(car, index);
}

void GameController::TryCar() {
    // Set before ReloadCar, which reads this flag to choose between the tried car and the player's
    // own.
    isInTryMode = true;
    ReloadCar();
    if (UIManager* ui = uIManager.Get()) {
        SetShown(ui->testDriveCanvas, false);
        SetShown(ui->carsCanvas, false);
        SetShown(ui->startMenuCanvas, true);
        SetShown(ui->gameplayCanvas, true);
        SetShown(ui->carsButtonPanel, false);
        SetShown(ui->tryButtonPanel, false);
    }
    TestdriveController* testdrive = GetComponent<TestdriveController>();
    if (!testdrive) return;
    // Must run before the try is counted: on a new day it resets the test drives, which would wipe
    // out this one.
    CheckDayChange();
    testdrive->DisableTestDrive();
    testdrive->triesCount += 1;
    const int selected = testdrive->selectedCarIndex;
    // A negative index means no car is selected. The try has been counted, but there is no slot to
    // mark.
    if (selected < 0) return;
    const auto slot = static_cast<std::size_t>(selected);
    // The lists grow on demand: slot 3 in a list of 2 makes it 4 long, with the new entries false.
    if (testdrive->currentBatchCarsUsed.size() <= slot) testdrive->currentBatchCarsUsed.resize(slot + 1, false);
    // The first try of a car in a batch only marks it as used. The second marks it as disabled and
    // refreshes the garage to show that.
    if (testdrive->currentBatchCarsUsed[slot]) {
        if (testdrive->currentBatchCarsDisabled.size() <= slot) {
            testdrive->currentBatchCarsDisabled.resize(slot + 1, false);
        }
        testdrive->currentBatchCarsDisabled[slot] = true;
        testdrive->UpdateGarage();
    } else {
        testdrive->currentBatchCarsUsed[slot] = true;
    }
}

void GameController::CheckDayChange() {
    const int today = Platform::Clock::DayOfMonth();
    if (currentDay == today) return;
    // Saved with the next SaveProgress; until then a relaunch on the same day only resets the count again.
    currentDay = today;
    if (TestdriveController* testdrive = GetComponent<TestdriveController>()) testdrive->ResetDay();
}

// Gives the car's body the colour chosen for this index. A car without a stored choice takes
// colour 0, and one without materials silently keeps its own look.
void GameController::PaintCar(SceneObject& car, int index) {
    if (index < 0 || index >= static_cast<int>(cars.size())) return;
    const Car& data = cars[static_cast<std::size_t>(index)];
    const int colour = index < static_cast<int>(carsCurrentColorIndex.size())
                           ? carsCurrentColorIndex[static_cast<std::size_t>(index)]
                           : 0;
    // A stored colour may not fit this car's materials, so it is checked before use. Only a car
    // that has paints at all logs the mismatch.
    if (colour < 0 || colour >= static_cast<int>(data.materials.size())) {
        if (!data.materials.empty()) {
            Platform::Log::Error("car ", index, " has no paint colour ", colour, "; it keeps its own look");
        }
        return;
    }
    if (car.transform().childCount() == 0) return;
    const std::shared_ptr<Platform::Material>& paint = data.materials[static_cast<std::size_t>(colour)];
    // Only the first child and what hangs below it is painted; the car's other children keep their
    // materials. Car templates therefore need the body as their first child.
    SceneObject& body = car.transform().GetChild(0)->gameObject();
    for (Platform::Renderer* renderer : body.GetComponentsInChildren<Platform::Renderer>(true)) {
        // Every material slot gets the same shared paint, so a body part with several materials
        // ends up in one colour.
        for (auto& slot : renderer->materials) slot = paint;
    }
}

}  // namespace Tavrix
