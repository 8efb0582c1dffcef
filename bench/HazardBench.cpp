// One riding frame of the busiest level with every one of its hazards going: crossing cars cycling their routes and
// looking ahead, pedestrians walking, zones and decals watching, the car riding past them. The level, the car and
// the hazards are the game's own (the installed content), and the car rides the stretch where the hazards stand
// without ever being stopped by them (the blower lets it through) or by a client.
#include <benchmark/benchmark.h>

#include "car/CarController.h"
#include "content/Content.h"
#include "content/ContentCatalog.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/route/RouteMover.h"
#include "platform/storage/SaveStore.h"
#include "traffic/AICarController.h"
#include "traffic/ObstacleGroupController.h"
#include "traffic/PedestrianController.h"

namespace {

using namespace Tavrix;
using namespace Tavrix::Platform;

int BusiestLevel(const Content::ContentCatalog& catalog) {
    int best = 1;
    std::size_t most = 0;
    for (const auto& level : catalog.levels) {
        std::size_t hazards = 0;
        for (const auto& group : level.obstacleGroups) hazards += group.hazards.size();
        if (hazards > most) {
            most = hazards;
            best = level.number;
        }
    }
    return best;
}

CarController* RunUntilCarReady(Engine& engine, GameController*& controller, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        engine.RunFrame(1.f / 60.f);
        controller = GameController::Instance();
        SceneObject* car = controller ? controller->currentCar.Get() : nullptr;
        CarController* c = car ? car->GetComponent<CarController>() : nullptr;
        if (c && c->initialized) return c;
    }
    return nullptr;
}

void BM_BusiestLevelRidingFrame(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Off);
    Engine engine;
    Random::InitState(7);
    SaveStore::OpenInMemory();
    if (const std::string error = Content::Install(engine, TAVRIX_SOURCE_ASSETS); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int number = BusiestLevel(*Content::InstalledCatalog(engine));
    engine.scenes().LoadScene(number <= 10 || (number - 1) / 10 % 2 == 0 ? 1 : 2);
    GameController* controller = nullptr;
    if (!RunUntilCarReady(engine, controller, 600) || !controller) {
        state.SkipWithError("the game did not build its first level");
        return;
    }
    controller->level = number;
    controller->Restart(false);
    engine.RunFrame(1.f / 60.f);
    CarController* car = RunUntilCarReady(engine, controller, 600);
    const LevelManager* level = controller->CurrentLevelData();
    if (!car || !level || level->reviveCheckpoints.empty()) {
        state.SkipWithError("the busiest level did not build");
        return;
    }
    // Every group shows itself and sets off at once; the car rides the first stretch over and over.
    const bool hazards = state.range(0) != 0;
    for (ObstacleGroupController* group : FindObjectsOfType<ObstacleGroupController>()) {
        group->checkpoint = 0;
        group->startCheckpoint = 0;
        // Without hazards: the same level and ride, for comparison.
        if (!hazards) group->gameObject().SetActive(false);
    }
    // The hazards took their checkpoints from their groups on their first frame.
    for (AICarController* traffic : FindObjectsOfType<AICarController>())
        traffic->checkpoint = traffic->startCheckpoint = 0;
    for (PedestrianController* walker : FindObjectsOfType<PedestrianController>()) {
        walker->checkpoint = walker->startCheckpoint = 0;
    }
    controller->autoStartAI = true;
    controller->carIsRestarting = true;
    car->isInBlowerMode = true;
    car->StartRiding();
    engine.System<InputSystem>().KeyDown(32);
    const float lapEnd = level->reviveCheckpoints.front().endPoint - 5.f;
    auto ride = [&] {
        engine.RunFrame(1.f / 60.f);
        if (RouteMover* mover = car->trs.Get(); mover && mover->distance > lapEnd) mover->distance = 5.f;
    };
    for (int i = 0; i < 600; ++i) ride();

    for (auto _ : state) ride();

    int cars = 0, walkers = 0;
    for (AICarController* c : FindObjectsOfType<AICarController>()) cars += c->started ? 1 : 0;
    for (PedestrianController* p : FindObjectsOfType<PedestrianController>()) walkers += p->started ? 1 : 0;
    state.counters["level"] = number;
    state.counters["cars_driving"] = cars;
    state.counters["pedestrians_started"] = walkers;
}

// A fixed number of frames (50 s of riding after the 10 s that set everything going): the hazards' world changes as
// it runs (cars queue, pedestrians reach the far side), so a count chosen by the machine's speed would measure
// another moment of the ride on a faster build.
BENCHMARK(BM_BusiestLevelRidingFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
