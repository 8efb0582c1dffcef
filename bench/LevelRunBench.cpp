// A whole level played headless by the autopilot, as `tavrix --headless --autoplay --levels 1` plays it: how many
// times faster than real time it runs at a simulated 60 fps, and the resident memory the run needs.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "app/Application.h"
#include "app/CommandLine.h"

namespace fs = std::filesystem;
using namespace Tavrix::App;

static void BM_WholeLevelHeadless(benchmark::State& state) {
    const fs::path dataDir = fs::temp_directory_path() / "tavrix-bench-level";
    double simulatedSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dataDir);
        state.ResumeTiming();
        ParseResult parsed = ParseCommandLine(
            {"--headless", "--autoplay", "--levels", "1", "--data-dir", dataDir.string(), "--log-level", "off"});
        std::ostringstream out, err;
        Application(parsed.options).Run(out, err);
        std::smatch m;
        const std::string text = out.str();
        if (std::regex_search(text, m, std::regex("frames, ([0-9.]+) s at"))) simulatedSeconds += std::stod(m[1]);
    }
    fs::remove_all(dataDir);
    state.counters["simulated_s"] = benchmark::Counter(simulatedSeconds, benchmark::Counter::kAvgIterations);
    state.counters["x_real_time"] = benchmark::Counter(simulatedSeconds, benchmark::Counter::kIsRate);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
// Real time (a multiple of real time, with the save files written as a player's are), the median of five runs.
BENCHMARK(BM_WholeLevelHeadless)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
