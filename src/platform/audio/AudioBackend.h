#pragma once
// What an audio device backend implements. The audio system mixes every playing source (and the engine synthesiser)
// on the main thread, a frame's worth of mono samples at a time, and queues them here; a backend without a device
// says it wants no samples, and then the sources only advance their playback positions.
namespace Tavrix::Platform {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual int sampleRate() const = 0;
    virtual bool WantsSamples() const = 0;
    // `count` mono samples in −1 … 1, to be played after those queued before.
    virtual void QueueSamples(const float* samples, int count) = 0;
    // Samples queued but not yet played (a device's backlog), so the mixer can keep it short.
    virtual int QueuedSamples() const { return 0; }
    virtual void SetPaused(bool paused) { (void)paused; }
};

}  // namespace Tavrix::Platform
