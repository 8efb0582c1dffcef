// What a frame of the backend demo costs the render thread: with the GL renderer drawing offscreen (SDL's
// offscreen driver over EGL where there is no display), and headless for comparison. The CPU column is the
// benchmark thread's own time — the render thread's — so the driver's rasteriser threads are not in it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "content/demo/DemoTown.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/sdl/DesktopRunner.h"
#include "platform/backend/sdl/GlRenderBackend.h"
#include "platform/core/Core.h"

using namespace Tavrix::Platform;

namespace {

void BM_DemoFrameWindowed(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine engine;
    Tavrix::Content::Demo::BuildDemo();
    DesktopOptions options;
    options.hidden = true;
    options.audio = false;
    options.fixedFps = 60;
    options.maxFps = -1;
    options.msaaSamples = static_cast<int>(state.range(0));
    DesktopRunner runner(options);
    std::string error;
    if (!runner.Open(engine, &error)) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    for (int i = 0; i < 120; ++i) runner.Step();  // past the first frame's uploads and shader variants
    double draw = 0, present = 0;
    for (auto _ : state) {
        runner.Step();
        draw += runner.renderer()->counters().drawCpuMs;
        present += runner.renderer()->counters().presentCpuMs;
    }
    const auto& c = runner.renderer()->counters();
    state.counters["drawCalls"] = c.drawCalls;
    state.counters["triangles"] = static_cast<double>(c.triangles);
    state.counters["drawCpuMs"] = draw / static_cast<double>(state.iterations());
    state.counters["presentCpuMs"] = present / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DemoFrameWindowed)->Arg(4)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_DemoFrameHeadless(benchmark::State& state) {
    Engine engine;
    InstallHeadlessBackends(engine);
    Tavrix::Content::Demo::BuildDemo();
    for (int i = 0; i < 120; ++i) engine.RunFrame(1.f / 60.f);
    for (auto _ : state) engine.RunFrame(1.f / 60.f);
}
BENCHMARK(BM_DemoFrameHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
