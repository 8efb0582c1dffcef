/*
 * Splits a run into one record per level by comparing the game controller's state with what was
 * seen at the last frame. EndOfFrame drives it: a change of the controller's level index closes
 * the open record through Finish and opens the next through Begin in the same frame, and the rest
 * of the frame counts into the open one. The flags for the attempt in view belong to one level
 * object and are cleared when its handle changes, while the record adds up over the attempts at
 * the level.
 */
#include "app/LevelStatsRecorder.h"

#include "car/CarController.h"
#include "difficulty/DifficultyManager.h"
#include "game/GameController.h"
#include "passengers/ClientController.h"
#include "platform/core/Core.h"
#include "ui/UIManager.h"

namespace Tavrix::App {

using namespace Platform;

bool LevelStatsRecorder::Open(const std::string& path) {
    file.open(path, std::ios::out | std::ios::trunc);
    return static_cast<bool>(file);
}

// The wallet at the start becomes the baseline, so coins held before the level do not count as
// earned in it.
void LevelStatsRecorder::Begin(int level, int wallet) {
    recording = true;
    current = LevelRecord{};
    current.level = level;
    walletSeen = wallet;
    simulatedStart = Time::unscaledTime();
    wallStart = std::chrono::steady_clock::now();
}

// A rise since the last frame still belongs to the level being closed: with 100 seen and 150 now,
// 50 is added here, and Begin then starts from 150, so the next level does not count it again.
void LevelStatsRecorder::Finish(int wallet) {
    if (wallet > walletSeen) current.coinsEarned += wallet - walletSeen;
    walletSeen = wallet;
    recording = false;
    current.wallet = wallet;
    current.simulatedSeconds = Time::unscaledTime() - simulatedStart;
    current.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    written.push_back(current);
    if (file) file << current.ToJsonLine() << "\n" << std::flush;
}

void LevelStatsRecorder::EndOfFrame() {
    GameController* gc = GameController::Instance();
    if (!gc) return;

    if (recording && gc->level != recordedLevel) {
        // The controller moved on (NextLevel, a skip): the level's figures are complete.
        if (!current.completed) {
            Difficulty::DifficultyManager& model = gc->DifficultyManager();
            current.skill = model.PlayerSkill();
            current.skillInterval = model.PlayerSkillInterval();
            current.idleSeconds = model.SpeedTracker.LevelTotalIdleTime;
        }
        Finish(gc->coins);
    }
    if (!recording) {
        recordedLevel = gc->level;
        Begin(gc->DisplayLevel(), gc->coins);
    }
    // Earnings are the wallet's rises: what the player spends in the garage meanwhile is not taken off them.
    if (gc->coins > walletSeen) current.coinsEarned += gc->coins - walletSeen;
    walletSeen = gc->coins;

    SceneObject* levelObj = gc->currentLevel.Get();
    if (!levelObj) return;
    if (levelObj->handle() != levelObject) {
        levelObject = levelObj->handle();
        revived = riding = crashed = completedSeen = false;
        droppedOff.clear();
    }
    // A revive puts the rebuilt car back while its repositioning runs; its ride is not a fresh attempt.
    if (gc->setCarDistance) revived = true;

    CarController* car = gc->currentCar ? gc->currentCar->GetComponent<CarController>() : nullptr;
    if (!car) return;
    // riding stays set until the level object changes, so one level object counts as one attempt
    // or one revive at most, however often active flips.
    if (car->active && !riding) {
        riding = true;
        if (revived) {
            ++current.revives;
        } else {
            ++current.attempts;
        }
    }
    if (car->crashed && !crashed) {
        crashed = true;
        ++current.crashes;
    }
    droppedOff.resize(car->clientControllers.size(), false);
    for (std::size_t i = 0; i < car->clientControllers.size(); ++i) {
        ClientController* client = car->clientControllers[i].Get();
        if (client && !droppedOff[i] && client->isFinished) {
            droppedOff[i] = true;
            current.stars.push_back(client->rideStars);
        }
    }
    UIManager* ui = gc->uIManager.Get();
    if (!completedSeen && ui && ui->levelCompletePanel && ui->levelCompletePanel->activeInHierarchy()) {
        // The level-complete screen opens after the level end has sent its skill reports.
        completedSeen = true;
        current.completed = true;
        Difficulty::DifficultyManager& model = gc->DifficultyManager();
        current.skill = model.PlayerSkill();
        current.skillInterval = model.PlayerSkillInterval();
        current.idleSeconds = model.SpeedTracker.LastReportedIdleTime;
    }
}

}  // namespace Tavrix::App
