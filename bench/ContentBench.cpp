// Building a level and its car from their templates, as every restart, revive and level change does: the copy of
// the level and the car, and the first frame in which they wake. Target: at most 5 ms per build in release.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/Content.h"
#include "content/LevelBuilder.h"
#include "platform/core/Core.h"

namespace {

using namespace Tavrix;
using namespace Tavrix::Platform;

std::string AssetsDir() {
    return TAVRIX_SOURCE_ASSETS;
}

void BuildLevelAndCar(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Off);
    Engine engine;
    const std::string error = Content::Install(engine, AssetsDir());
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int number = static_cast<int>(state.range(0));
    ObjectTemplate* level = Resources::LoadTemplate(Content::LevelTemplateName(number));
    const auto* catalog = Content::InstalledCatalog(engine);
    ObjectTemplate* car = Resources::LoadTemplate(catalog->cars.cars.front().name);
    engine.scenes().LoadScene(1);
    engine.RunFrame(1.f / 60.f);
    for (auto _ : state) {
        SceneObject& instance = Instantiate(*level);
        Instantiate(*car, &instance);
        engine.RunFrame(1.f / 60.f);
        state.PauseTiming();
        Destroy(&instance);
        engine.RunFrame(1.f / 60.f);
        state.ResumeTiming();
    }
}

BENCHMARK(BuildLevelAndCar)->Arg(1)->Arg(15)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
