// GameController: a crash and what follows it — the game-over sequence with its reports, the revive offer or the
// first level's automatic revive, the game-over screen with its typed quote, and the revive itself: the level and
// the car rebuilt behind the loading cover and the new car driven to just before the crash.
#include <algorithm>
#include <string>

#include "ads/AnalyticsEvents.h"
#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "difficulty/DifficultyManager.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "passengers/ClientController.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/services/Analytics.h"
#include "platform/tween/Tween.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

using Platform::SceneObject;
using Platform::Vec3;

constexpr float kGameOverSeconds = 2.5f;
constexpr float kTimerPanelHideSeconds = 0.8f;
constexpr float kQuoteFirstWait = 1.3f;
constexpr float kQuoteSecondWait = 0.7f;
constexpr int kFramesPerQuoteCharacter = 3;
constexpr float kLateCrashOffset = -5.f;  // past the last drop-off the car comes back only this far before the crash
constexpr int kSetUpFrames = 5;           // the new level and car set themselves up meanwhile
constexpr int kSettleFrames = 10;         // the cameras settle on the placed car before the cover lifts
constexpr float kMainCameraLift = 7.f;

// The length in bytes of the UTF-8 character that starts at `text[at]`, so a quote is typed a whole letter at a time.
std::size_t CharacterLength(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return std::min(length, text.size() - at);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// The crash

void GameController::GameOver() {
    // Once the level is won, a crash is only something that happens to the car: the level-complete sequence runs
    // alone and no revive offer or game-over screen comes over it.
    if (levelCompleteCoroutine || levelFinished) {
        Platform::Log::Info("a crash after the level was won ends nothing");
        return;
    }
    CarController* car = CurrentCarController();
    Platform::RouteMover* mover = car ? car->trs.Get() : PlayerTrs.Get();
    const int distance = mover ? static_cast<int>(mover->distance) : 0;
    distancePerLevel = distance;
    reviveDistance = static_cast<float>(distance);
    CheckChallenges();
    // One sequence per attempt: a second crash of the same car (or a crash while the first one's sequence runs)
    // starts no second offer.
    if (!goCoroutine && !gameOver) goCoroutine = StartSequence(GameOverCoroutine());
}

Platform::TimedSequence GameController::GameOverCoroutine() {
    const Platform::Ref<SceneObject> crashedLevel = currentLevel;
    gameOver = true;
    crashesPerLevel += 1;
    UIManager* ui = uIManager.Get();
    if (ui) {
        // The attempt is over: a tutorial stop it was riding into asks for nothing any more.
        SetShown(ui->brakeText, false);
        if (Platform::RectTransform* timer = ui->timerPanel.Get()) {
            Platform::Tween::Scale(timer->transform(), Vec3(0.f), kTimerPanelHideSeconds)
                .SetEase(Platform::Ease::OutSine);
        }
    }
    DifficultyManager().HandlePlayerSkillReport(Difficulty::PlayerCarCrashReport{});

    const LevelManager* levelData = currentLevel ? currentLevel->GetComponent<LevelManager>() : nullptr;
    if (!levelData) levelData = CurrentLevelData();
    if (levelData) {
        const float distance = PlayerTrs ? PlayerTrs->distance : reviveDistance;
        const auto& positions = levelData->obstaclePositions;
        const auto ahead = std::find_if(positions.begin(), positions.end(), [&](float p) { return p > distance; });
        // Beyond the last obstacle group the previous value stays.
        if (ahead != positions.end()) currentObstacleID = static_cast<int>(ahead - positions.begin());
    }
    Platform::Analytics& analytics = Platform::Analytics::Instance();
    analytics.NewDesignEvent("LevelFail:Level:" + std::to_string(level) + ":" + std::to_string(currentCheckpoint) +
                             ":" + std::to_string(currentObstacleID));
    analytics.NewProgressionEvent(Platform::ProgressionStatus::Fail, "Level " + std::to_string(level), coins);
    analytics.LogLevelEnd(level);
    co_await Platform::WaitSeconds{kGameOverSeconds};

    ui = uIManager.Get();
    // A level left meanwhile (a level change from elsewhere) has nothing left to revive or end.
    const bool sameAttempt = currentLevel == crashedLevel;
    if (sameAttempt && level == 1) {
        // The first level forgives: the car comes back at once, with no offer.
        if (ui) SetShown(ui->brakeText, false);
        Revive();
    } else if (sameAttempt && ui) {
        SetShown(ui->revivePanel, true);
        ui->RevivePanel();
    }
    goCoroutine = {};
}

// ---------------------------------------------------------------------------------------------------------------
// The game-over screen

void GameController::SkipRevive() {
    if (gameOverQuotesCoroutine) StopSequence(gameOverQuotesCoroutine);
    gameOverQuotesCoroutine = StartSequence(ShowGameOverQuotes());
    if (UIManager* ui = uIManager.Get()) SetShown(ui->revivePanel, false);
}

Platform::TimedSequence GameController::ShowGameOverQuotes() {
    // No quotes to pick from: the screen shows none rather than reading past the list.
    gameOverQuote.clear();
    if (!gameOverQuotes.empty()) {
        gameOverQuote = gameOverQuotes[static_cast<std::size_t>(
            Platform::Random::Range(0, static_cast<int>(gameOverQuotes.size())))];
    }
    UIManager* ui = uIManager.Get();
    if (ui) {
        SetShown(ui->gameOverCanvas, true);
        if (Platform::Text* text = ui->quoteText.Get()) text->text.clear();
        SetShown(ui->gameplayCanvas, false);
        SetShown(ui->skipLevelButton, crashesPerLevel >= crashesSkipLevel);
    }
    if (DailyChallengesController* challenges = DailyChallenges()) challenges->CheckProgress();
    co_await Platform::WaitSeconds{kQuoteFirstWait};
    co_await Platform::WaitSeconds{kQuoteSecondWait};

    for (std::size_t at = 0; at < gameOverQuote.size();) {
        const std::size_t length = CharacterLength(gameOverQuote, at);
        ui = uIManager.Get();
        if (Platform::Text* text = ui ? ui->quoteText.Get() : nullptr) text->text += gameOverQuote.substr(at, length);
        at += length;
        for (int frame = 0; frame < kFramesPerQuoteCharacter; ++frame) co_await Platform::EndOfFrame();
    }
    gameOverQuotesCoroutine = {};
}

// ---------------------------------------------------------------------------------------------------------------
// The revive

Platform::TimedSequence GameController::RewardedRevive() {
    co_await Platform::EndOfFrame();
    rewardedReviveCoroutine = {};
    UIManager* ui = uIManager.Get();
    // The video may end after the offer did (the countdown ran out, the game-over screen is up): it no longer
    // revives, or the player would be pulled out of the game-over screen they were shown.
    if (!ui || !ui->ReviveOfferOpen()) {
        Platform::Log::Info("a revive video paid out after its offer had closed; nothing is revived");
        co_return;
    }
    ui->StartRevive();
}

void GameController::Revive() {
    // A revive placing its car already: a second one would tear down the level it is placing the car in.
    if (setCarDistance) {
        Platform::Log::Info("a revive is already placing its car; the second one starts nothing");
        return;
    }
    UIManager* ui = uIManager.Get();
    if (ui) SetShown(ui->loadingCanvas, true);

    CarController* crashed = CurrentCarController();
    clientIndex = crashed ? crashed->nextClientIndex : clientIndex;
    ClientController* aboard = crashed ? crashed->currentClient.Get() : nullptr;
    hasClient = aboard != nullptr;
    reviveCarry = {};
    if (aboard) {
        reviveCarry.remainingTime = aboard->remainingTime;
        reviveCarry.distance = aboard->distance;
        reviveCarry.bestTime = aboard->bestTime;
        reviveCarry.currentTime = aboard->currentTime;
        if (ui && ui->timerPanel) ui->timerPanel->transform().SetLocalScale(Vec3(1.f));
    }

    if (SceneObject* levelObject = currentLevel.Get()) Platform::Destroy(levelObject);
    if (SceneObject* car = currentCar.Get()) Platform::Destroy(car);
    currentLevel.Reset();
    currentCar.Reset();
    PlayerTrs.Reset();

    if (ui) {
        SetShown(ui->revivePanel, false);
        SetShown(ui->startMenuCanvas, true);
        SetShown(ui->startButton, true);
    }
    // currentCheckpoint keeps the value it had at the crash.
    setCarDistance = StartSequence(SetCarDistanceRevive());
    InitializeScene();

    if (ui) {
        if (SceneObject* start = ui->startButton.Get(); start && start->transform().childCount() > 0) {
            start->transform().GetChild(0)->gameObject().SetActive(false);
        }
    }
    if (hasClient) {
        const LevelManager* manager = currentLevel ? currentLevel->GetComponent<LevelManager>() : nullptr;
        Platform::Transform* container = manager ? manager->clientsContainer.Get() : nullptr;
        CarController* car = currentCar ? currentCar->GetComponent<CarController>() : nullptr;
        ClientController* client = nullptr;
        if (container && clientIndex >= 0 && clientIndex < container->childCount()) {
            client = container->GetChild(clientIndex)->gameObject().GetComponent<ClientController>();
        }
        if (car && client) {
            car->currentClient = client;
            client->remainingTime = reviveCarry.remainingTime;
            client->currentTime = reviveCarry.currentTime;
            client->bestTime = reviveCarry.bestTime;
            client->distance = reviveCarry.distance;
            // The client rides in the new car: it no longer waits at the roadside.
            if (Platform::Renderer* figure = client->renderer.Get()) figure->SetEnabled(false);
        } else {
            Platform::Log::Error("the client aboard (", clientIndex, ") is not in the rebuilt level; the ride is lost");
            hasClient = false;
        }
    }
    if (ui) {
        SetShown(ui->powerUpPanel, false);
        SetShown(ui->winCarButton, false);
        SetShown(ui->carsButtonPanel, false);
        SetShown(ui->tryButtonPanel, false);
        SetShown(ui->settingsButton, false);
    }
}

float GameController::ReviveTargetDistance() const {
    float offset = reviveDistanceOffset;
    const LevelManager* data = CurrentLevelData();
    if (data && !data->checkpoints.empty() && data->checkpoints.back().endPoint < reviveDistance + offset) {
        offset = kLateCrashOffset;
    }
    // An offset that points past the crash would put the car where it crashed or beyond: it comes back to the crash.
    return std::min(reviveDistance + offset, reviveDistance);
}

Platform::TimedSequence GameController::SetCarDistanceRevive() {
    for (int frame = 0; frame < kSetUpFrames; ++frame) co_await Platform::EndOfFrame();

    Platform::Ref<CarController> car = CurrentCarController();
    CarController* driver = car.Get();
    UIManager* ui = uIManager.Get();
    if (!driver || !driver->trs) {
        // Nothing to place: the cover lifts over whatever the level has, rather than staying up for good.
        Platform::Log::Error("the revived car has no route; it stays where the level put it");
        if (ui) SetShown(ui->loadingCanvas, false);
        setCarDistance = {};
        co_return;
    }
    PlayerTrs = driver->trs;
    currentReviveCheckpoint = 0;
    driver->triggerCheckEnemy = false;
    carIsRestarting = true;

    const float target = ReviveTargetDistance();
    // One route unit per physics step, until the car is there or can get no closer (the route's end, a route that
    // wraps, a route shorter than the crash distance).
    for (;;) {
        Platform::RouteMover* mover = car ? car->trs.Get() : nullptr;
        if (!mover || mover->distance >= target) break;
        const float before = mover->distance;
        mover->distance += 1.f;
        car->RotateTarget();
        co_await Platform::NextPhysicsStep();
        mover = car ? car->trs.Get() : nullptr;
        if (!mover || mover->distance <= before) {
            Platform::Log::Info("the revived car stops short of its place (", before, " of ", target, ")");
            break;
        }
    }
    driver = car.Get();
    if (!driver) {
        carIsRestarting = false;
        if (ui = uIManager.Get(); ui) SetShown(ui->loadingCanvas, false);
        setCarDistance = {};
        co_return;
    }

    if (progressColors.size() > 2) {
        for (int i = 0; i < currentCheckpoint && i < static_cast<int>(progressImages.size()); ++i) {
            if (Platform::Image* segment = progressImages[static_cast<std::size_t>(i)].Get()) {
                segment->color = progressColors[2].color;
                segment->SetFillAmount(1.f);
            }
        }
        if (driver->currentClient && currentCheckpoint >= 0 &&
            currentCheckpoint < static_cast<int>(progressImages.size())) {
            if (Platform::Image* segment = progressImages[static_cast<std::size_t>(currentCheckpoint)].Get()) {
                segment->color = progressColors[1].color;
            }
        }
    }

    driver->SetCurrentGpsLineIndexRevive();
    carIsRestarting = false;

    const Platform::Transform& carTransform = driver->transform();
    if (Platform::Camera* camera = Platform::Camera::main()) {
        camera->transform().SetPositionAndRotation(carTransform.position() + Vec3(0.f, kMainCameraLift, 0.f),
                                                   carTransform.rotation());
    }
    if (Platform::VirtualCamera* carCamera = virtualCameraCar.Get()) {
        carCamera->transform().SetPositionAndRotation(carTransform.position(), carTransform.rotation());
        if (Platform::VirtualCamera* chase = driver->virtualCamera.Get()) {
            chase->transform().SetPositionAndRotation(carCamera->transform().position(),
                                                      carCamera->transform().rotation());
        }
    }
    if (Platform::VirtualCamera* chase = driver->virtualCamera.Get()) {
        if (Platform::VirtualCamera* carCamera = driver->virtualCameraCar.Get()) {
            chase->priority = carCamera->priority + 1;
        }
    }
    for (int frame = 0; frame < kSettleFrames; ++frame) co_await Platform::EndOfFrame();

    // The ride goes on by itself: the player pressed nothing since the crash.
    setCarDistance = {};
    ui = uIManager.Get();
    if (ui) {
        SetShown(ui->loadingCanvas, false);
        ui->ResumeRevivedRide();
    }
}

}  // namespace Tavrix
