#pragma once
// The backends of a run without a window or an audio device: they draw and play nothing, and keep what a test or a
// benchmark may want to know about what would have been drawn or played.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/render/RenderBackend.h"

namespace Tavrix::Platform {

class Engine;

class HeadlessRenderBackend : public RenderBackend {
public:
    struct FrameSummary {
        bool hasCamera = false;
        std::size_t meshes = 0, sprites = 0, lines = 0, trails = 0, particleEffects = 0, particles = 0, lights = 0;
        std::size_t triangles = 0;
    };

    bool BeginFrame() override;
    // A summary of each frame's scene is kept unless switched off (a run that only plays the game reads none).
    void KeepSummaries(bool keep) { summaries = keep; }
    bool WantsScene() const override { return summaries; }
    void DrawScene(const RenderWorld& world) override;
    void EndFrame() override;
    // There are no pixels to save: says so in the log and fails.
    bool SaveScreenshot(const std::string& pngPath) override;

    long long framesBegun() const { return begun; }
    long long framesEnded() const { return ended; }
    const FrameSummary& lastFrame() const { return last; }
    bool inFrame() const { return frameOpen; }

private:
    long long begun = 0, ended = 0;
    bool frameOpen = false;
    bool summaries = true;
    FrameSummary last;
};

class HeadlessAudioBackend : public AudioBackend {
public:
    explicit HeadlessAudioBackend(int rate = 44100) : rate_(rate > 0 ? rate : 44100) {}

    int sampleRate() const override { return rate_; }
    // Only when capturing: then the audio system mixes for real and the samples are kept here.
    bool WantsSamples() const override { return capturing; }
    void QueueSamples(const float* samples, int count) override;
    void SetPaused(bool paused) override { paused_ = paused; }

    // Keeps up to `maxSamples` of the most recent mixed output (tests listen to the mix this way).
    void StartCapture(std::size_t maxSamples);
    void StopCapture() { capturing = false; }
    const std::vector<float>& captured() const { return capture; }
    long long samplesQueued() const { return queued; }
    bool paused() const { return paused_; }

private:
    int rate_;
    bool capturing = false;
    bool paused_ = false;
    std::size_t captureLimit = 0;
    std::vector<float> capture;
    long long queued = 0;
};

// Gives the engine's render and audio systems the headless backends; returns them for inspection.
struct HeadlessBackends {
    std::shared_ptr<HeadlessRenderBackend> render;
    std::shared_ptr<HeadlessAudioBackend> audio;
};
HeadlessBackends InstallHeadlessBackends(Engine& engine);

}  // namespace Tavrix::Platform
