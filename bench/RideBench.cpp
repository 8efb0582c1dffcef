// One frame of a level while the car rides: the speed model, corner check, camera and guide line of the car, the
// route movers and the physics step, the clients along the route, the game flow's checkpoint tracking.
#include <benchmark/benchmark.h>

#include "../tests/car/RideScene.h"
#include "platform/core/Log.h"

namespace {

namespace P = Tavrix::Platform;
using Tavrix::Testing::RideScene;
using Tavrix::Testing::RideSceneOptions;

void BM_RideFrame(benchmark::State& state) {
    P::ScopedLogCapture quiet;
    P::Engine engine;
    P::Random::InitState(7);

    RideSceneOptions options;
    options.routePoints = {{0.f, 0.f, 0.f}, {0.f, 0.f, 400.f}, {400.f, 0.f, 400.f}, {400.f, 0.f, 800.f}};
    options.checkpoints = {{60.f, 160.f}, {220.f, 330.f}, {420.f, 540.f}, {600.f, 720.f}, {800.f, 960.f}};
    RideScene scene;
    scene.Build(options);
    scene.SetUpCar();
    // The car rides on and on: no client stops it, and it starts over before the route's end.
    scene.controller->carIsRestarting = true;
    scene.car->clientControllers = scene.levelManager()->clientControllers;
    scene.car->StartRiding();
    RideScene::Hold(true);
    const float restartAt = scene.car->trs->length() - 40.f;
    for (int i = 0; i < 120; ++i) engine.RunFrame(1.f / 60.f);

    for (auto _ : state) {
        engine.RunFrame(1.f / 60.f);
        if (scene.car->trs->distance > restartAt) scene.car->trs->distance = 20.f;
    }
    state.counters["speed"] = scene.car->trs->speed;
}

BENCHMARK(BM_RideFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
