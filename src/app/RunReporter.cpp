#include "app/RunReporter.h"

#include "car/CarController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "passengers/ClientController.h"
#include "platform/core/Core.h"
#include "ui/UIManager.h"

namespace Tavrix::App {

using namespace Platform;

void RunReporter::EndOfFrame() {
    GameController* gc = GameController::Instance();
    if (!gc || !out) return;
    std::ostream& o = *out;
    const int level = gc->DisplayLevel();

    if (completed && gc->level != completedLevel) {
        // NextLevel has run: the finished level's progress is saved.
        completed = false;
        ++finished;
    }

    SceneObject* levelObj = gc->currentLevel.Get();
    if (!levelObj) return;
    if (levelObj->handle() != levelObject) {
        levelObject = levelObj->handle();
        announced = riding = crashed = false;
        clientState.clear();
    }
    CarController* car = gc->currentCar ? gc->currentCar->GetComponent<CarController>() : nullptr;
    UIManager* ui = gc->uIManager.Get();

    if (!announced && car && car->initialized && ui && ui->startButton && ui->startButton->activeInHierarchy()) {
        announced = true;
        std::string name;
        if (gc->level >= 1 && gc->level <= static_cast<int>(gc->levels.size())) {
            name = gc->levels[static_cast<std::size_t>(gc->level - 1)].name;
        }
        const LevelManager* manager = levelObj->GetComponent<LevelManager>();
        o << "level " << level << " ready: " << name << " (" << (manager ? manager->checkpoints.size() : 0)
          << " clients, wallet " << gc->coins << ")\n";
    }
    if (!car) return;
    if (car->active && !riding) {
        riding = true;
        o << "level " << level << ": ride started\n";
    }
    if (car->crashed && !crashed) {
        crashed = true;
        o << "level " << level << ": crashed into " << car->lastHitDescription() << " at "
          << static_cast<int>(car->crashDistance) << " m\n";
    }
    clientState.resize(car->clientControllers.size(), 0);
    for (std::size_t i = 0; i < car->clientControllers.size(); ++i) {
        ClientController* client = car->clientControllers[i].Get();
        if (!client) continue;
        if (clientState[i] == 0 && client->isMoving) {
            clientState[i] = 1;
            o << "level " << level << ": picked up client " << i + 1 << " of " << clientState.size() << "\n";
        }
        if (clientState[i] < 2 && client->isFinished) {
            clientState[i] = 2;
            o << "level " << level << ": dropped off client " << i + 1 << ": " << client->rideStars
              << (client->rideStars == 1 ? " star" : " stars") << ", fare " << client->rideFare << "\n";
        }
    }
    if (!completed && ui && ui->levelCompletePanel && ui->levelCompletePanel->activeInHierarchy()) {
        completed = true;
        completedLevel = gc->level;
        o << "level " << level << " complete: wallet " << gc->coins << "\n";
    }
}

}  // namespace Tavrix::App
