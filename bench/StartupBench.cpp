// How long a player waits for the game's first window frame: the window, the GL context and the interface atlas,
// the game's content installed and the loading scene drawn once (offscreen where there is no display). The atlas
// build alone is measured beside it, since its glyphs are most of the wait.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "content/Content.h"
#include "platform/backend/sdl/DesktopRunner.h"
#include "platform/backend/sdl/FontLocator.h"
#include "platform/backend/sdl/UiAtlas.h"
#include "platform/core/Core.h"

using namespace Tavrix::Platform;

namespace {

void BM_StartToFirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (auto _ : state) {
        Engine engine;
        DesktopOptions options;
        options.hidden = true;
        options.audio = false;
        options.fixedFps = 60;
        options.maxFps = -1;
        options.assetDirs = {TAVRIX_SOURCE_ASSETS};
        DesktopRunner runner(options);
        std::string error;
        if (!runner.Open(engine, &error)) {
            state.SkipWithError(("no GL context: " + error).c_str());
            return;
        }
        const std::string problems = Tavrix::Content::Install(engine, TAVRIX_SOURCE_ASSETS);
        if (!problems.empty()) {
            state.SkipWithError(problems.c_str());
            return;
        }
        engine.scenes().LoadScene(0);
        runner.Step();
        state.PauseTiming();
        runner.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_InterfaceAtlasBuild(benchmark::State& state) {
    const std::string font = FindFontFile({TAVRIX_SOURCE_ASSETS});
    for (auto _ : state) {
        UiAtlas atlas;
        std::string error;
        if (!atlas.Build(font, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(atlas.image().rgba.data());
    }
}
BENCHMARK(BM_InterfaceAtlasBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
