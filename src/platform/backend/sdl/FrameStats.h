#pragma once
// Frame-time figures for --fps-report: how long each frame took from one to the next, and how much CPU the render
// thread itself spent on it (waiting for vsync or for the GPU does not count).
#include <cstddef>
#include <iosfwd>
#include <vector>

namespace Tavrix::Platform {

class FrameStats {
public:
    struct Summary {
        std::size_t frames = 0;
        double p50 = 0, p90 = 0, p99 = 0, max = 0, mean = 0;  // milliseconds
    };

    void Add(double frameSeconds, double cpuSeconds);
    // Where a frame's render-thread CPU went in the renderer (drawing the scene and the interface, presenting) and
    // what it drew; printed as a third line once any frame has it.
    void AddRender(double drawCpuMs, double presentCpuMs, int drawCalls, long long triangles);
    void Clear();
    std::size_t count() const { return frameMs.size(); }

    Summary FrameTimes() const { return Summarise(frameMs); }
    Summary CpuTimes() const { return Summarise(cpuMs); }
    Summary DrawCpuTimes() const { return Summarise(drawMs); }
    Summary PresentCpuTimes() const { return Summarise(presentMs); }
    // Two lines a person can read, e.g. "frame time ms: p50 16.67 p90 16.90 p99 17.80 max 21.02 (600 frames)".
    void Print(std::ostream& out) const;

    // Nearest-rank percentile of `values` (any order), `percent` in [0, 100]; 0 for no values.
    static double Percentile(std::vector<double> values, double percent);

private:
    static Summary Summarise(const std::vector<double>& values);

    std::vector<double> frameMs;
    std::vector<double> cpuMs;
    std::vector<double> drawMs, presentMs;
    double drawCallSum = 0, triangleSum = 0;
};

}  // namespace Tavrix::Platform
