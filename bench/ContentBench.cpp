// Building a level and its car from their templates, as every restart, revive and level change does: the copy of
// the level and the car, and the first frame in which they wake. Target: at most 5 ms per build in release.
// Reading the content files, as every start-up does before the first frame: the whole catalogue, and the
// interface file alone (its widget tree, checked).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/Content.h"
#include "content/ContentCatalog.h"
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

void LoadCatalog(benchmark::State& state) {
    for (auto _ : state) {
        Content::ContentErrors errors;
        Content::ContentCatalog catalog = Content::LoadContentCatalog(AssetsDir(), errors);
        if (!errors.Empty()) state.SkipWithError(errors.Text().c_str());
        benchmark::DoNotOptimize(catalog);
    }
}

void ReadInterfaceFile(benchmark::State& state) {
    Content::ContentErrors errors;
    Content::TextsData texts;
    Content::TuningData tuning;
    Content::LoadTextsFile(AssetsDir() + "/texts.json", texts, errors);
    Content::LoadTuningFile(AssetsDir() + "/tuning.json", tuning, errors);
    for (auto _ : state) {
        Content::InterfaceData data;
        Content::LoadInterfaceFile(AssetsDir() + "/interface.json", texts, tuning, data, errors);
        benchmark::DoNotOptimize(data);
    }
    if (!errors.Empty()) state.SkipWithError(errors.Text().c_str());
}

BENCHMARK(LoadCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadInterfaceFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildLevelAndCar)->Arg(1)->Arg(15)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
