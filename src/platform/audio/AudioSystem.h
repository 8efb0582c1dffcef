#pragma once
// The audio facility's part of the frame loop (the Update phase, after tweens). Every frame it moves the enabled
// audio sources on by the frame's real time; when the backend has a device playing, it also mixes them and the
// engine synthesisers into mono samples, applies the listener volume, and queues the result. Without a backend, or
// with one that wants no samples (headless), playback positions still advance, so "has the sound finished?" reads
// the same in a test as on a phone.
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/ListSnapshot.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {

class AudioSource;
class EngineSoundSynth;
class AudioBackend;

class AudioSystem : public EngineSystem {
public:
    static constexpr int kOrder = 950;
    int Order() const override { return kOrder; }
    void Update(float dt, float unscaledDt) override;

    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void Register(EngineSoundSynth& synth);
    void Unregister(EngineSoundSynth& synth);
    const std::vector<Ref<AudioSource>>& sources() const { return sources_; }
    const std::vector<Ref<EngineSoundSynth>>& synths() const { return synths_; }

    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float v);
    bool listenerPaused() const { return paused_; }
    void SetListenerPaused(bool paused);

    void SetBackend(std::shared_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }
    int sampleRate() const;

    // Mixes `frames` samples of everything playing into `out` (overwriting it), advancing playback.
    void Mix(float* out, int frames);
    // Advances playback by `frames` samples without mixing.
    void Advance(int frames);

private:
    std::vector<Ref<AudioSource>> sources_;
    ListSnapshot<Ref<AudioSource>> sourceWalk_;
    std::vector<Ref<EngineSoundSynth>> synths_;
    std::shared_ptr<AudioBackend> backend_;
    float listenerVolume_ = 1.f;
    bool paused_ = false;
    double pendingFrames_ = 0.0;
    std::vector<float> buffer_, synthBuffer_;
};

}  // namespace Tavrix::Platform
