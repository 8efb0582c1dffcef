#pragma once
// The audio device: the audio system mixes every playing source, clip and engine synthesiser on the main thread and
// queues the samples here; SDL plays them. The queue is kept between a small cushion (so a slow frame does not
// crackle) and a short ceiling (so sounds never lag behind what is on screen).
#include <cstdint>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace Tavrix::Platform {

class SdlAudioBackend final : public AudioBackend {
public:
    static constexpr float kCushionSeconds = 0.035f;
    static constexpr float kCeilingSeconds = 0.20f;

    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // Opens the default output device (mono float at 44.1 kHz, or what the device offers). False, with the reason,
    // when there is none: the game then runs silent.
    bool Open(std::string* error);
    void Close();
    bool isOpen() const { return device != 0; }

    int sampleRate() const override { return rate; }
    bool WantsSamples() const override { return device != 0 && !paused; }
    void QueueSamples(const float* samples, int count) override;
    int QueuedSamples() const override;
    // Paused by the game (the listener) or by the window losing focus; either holds the device.
    void SetPaused(bool value) override;
    void SetFocusPaused(bool value);

    long long samplesQueued() const { return queuedTotal; }
    int underruns() const { return underruns_; }

private:
    void ApplyPause();

    std::uint32_t device = 0;
    int rate = 44100;
    bool paused = false;
    bool gamePaused = false;
    bool focusPaused = false;
    long long queuedTotal = 0;
    int underruns_ = 0;
};

}  // namespace Tavrix::Platform
