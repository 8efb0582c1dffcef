/*
 * Collects timings in milliseconds and boils them down to percentiles, maximum and mean. Add and
 * AddRender fill separate lists that are not matched by index, so the render figures can cover
 * fewer frames than the frame times. Summaries are worked out from the whole lists on request, and
 * samples pile up until Clear.
 */
#include "platform/backend/sdl/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <numeric>
#include <ostream>

namespace Tavrix::Platform {

void FrameStats::Add(double frameSeconds, double cpuSeconds) {
    frameMs.push_back(frameSeconds * 1000.0);
    cpuMs.push_back(cpuSeconds * 1000.0);
}

// Times arrive in milliseconds here, whereas Add takes seconds. Draw calls and triangles are kept
// only as sums, enough for a mean but not for percentiles.
void FrameStats::AddRender(double drawCpuMs, double presentCpuMs, int drawCalls, long long triangles) {
    drawMs.push_back(drawCpuMs);
    presentMs.push_back(presentCpuMs);
    drawCallSum += drawCalls;
    triangleSum += static_cast<double>(triangles);
}

void FrameStats::Clear() {
    frameMs.clear();
    cpuMs.clear();
    drawMs.clear();
    presentMs.clear();
    drawCallSum = triangleSum = 0;
}

// Takes its own copy because nth_element reorders it, and the stored samples must keep their
// order.
double FrameStats::Percentile(std::vector<double> values, double percent) {
    if (values.empty()) return 0.0;
    percent = std::clamp(percent, 0.0, 100.0);
    // Nearest rank: the smallest value with at least `percent` % of the values at or below it.
    auto rank = static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(values.size())));
    // Ranks count from 1: 50 % of four values is rank 2, index 1. At 0 % the rank is 0, and
    // subtracting 1 would wrap around.
    std::size_t index = rank == 0 ? 0 : rank - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

FrameStats::Summary FrameStats::Summarise(const std::vector<double>& values) {
    Summary s;
    s.frames = values.size();
    // With no samples the figures stay zero; the maximum and mean below need at least one value.
    if (values.empty()) return s;
    s.p50 = Percentile(values, 50);
    s.p90 = Percentile(values, 90);
    s.p99 = Percentile(values, 99);
    s.max = *std::max_element(values.begin(), values.end());
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    return s;
}

void FrameStats::Print(std::ostream& out) const {
    auto line = [&](const char* label, const Summary& s) {
        out << label << std::fixed << std::setprecision(2) << "p50 " << s.p50 << " p90 " << s.p90 << " p99 " << s.p99
            << " max " << s.max << " mean " << s.mean << " (" << s.frames << " frames)\n";
    };
    line("frame time ms: ", FrameTimes());
    line("render-thread CPU ms per frame: ", CpuTimes());
    // Also keeps the per-frame averages from dividing by zero.
    if (drawMs.empty()) return;
    const Summary draw = DrawCpuTimes(), present = PresentCpuTimes();
    const double n = static_cast<double>(drawMs.size());
    out << "of it drawing: p50 " << draw.p50 << " p90 " << draw.p90 << " mean " << draw.mean << ", presenting: p50 "
        << present.p50 << " p90 " << present.p90 << " mean " << present.mean << "; per frame "
        << std::setprecision(0) << drawCallSum / n << " draw calls, " << triangleSum / n << " triangles\n";
}

}  // namespace Tavrix::Platform
