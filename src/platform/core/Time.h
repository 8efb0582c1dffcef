#pragma once
// Frame time as the game sees it. Values are set by the frame loop; in headless runs "real time" is simulated too,
// so a 4.5-second real-time countdown takes no wall time in a test.
namespace Tavrix::Platform {

class Time {
public:
    // Scaled frame time, clamped to maximumDeltaTime; inside a fixed step it is fixedDeltaTime.
    static float deltaTime() { return inFixedStep ? fixedDelta : delta; }
    static float unscaledDeltaTime() { return unscaledDelta; }
    static float fixedDeltaTime() { return fixedDelta; }
    static float timeScale() { return scale; }
    static void SetTimeScale(float s) { scale = s < 0.f ? 0.f : s; }
    // Scaled time since start; inside a fixed step, the time of that step.
    static double time() { return inFixedStep ? fixedTime : scaledTime; }
    static double unscaledTime() { return unscaledTotal; }
    static double realtimeSinceStartup() { return realtime; }
    static long long frameCount() { return frames; }
    static int targetFrameRate() { return targetFps; }
    static void SetTargetFrameRate(int fps) { targetFps = fps; }
    static bool InFixedStep() { return inFixedStep; }

    static constexpr float maximumDeltaTime = 1.f / 3.f;

private:
    friend class Engine;
    static void Reset();

    static inline float delta = 0.f;
    static inline float unscaledDelta = 0.f;
    static inline float fixedDelta = 0.02f;
    static inline float scale = 1.f;
    static inline double scaledTime = 0.0;
    static inline double fixedTime = 0.0;
    static inline double unscaledTotal = 0.0;
    static inline double realtime = 0.0;
    static inline long long frames = 0;
    static inline int targetFps = -1;
    static inline bool inFixedStep = false;
};

}  // namespace Tavrix::Platform
