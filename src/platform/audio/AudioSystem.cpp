/*
 * Turns the frame's real time into a whole number of samples, then either mixes and queues them or
 * just moves the sources on. Sources and synthesisers register themselves as they are enabled, and
 * both paths skip those not active. Volume and pause are kept here, and the pause is passed to
 * whichever backend is set.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {
namespace {

// A second entry for the same item would render it twice a frame, so a source would run at double
// speed.
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
    if (std::none_of(list.begin(), list.end(), [&](const Ref<T>& r) { return r.Get() == &item; }))
        list.emplace_back(&item);
}

template <class T>
void RemoveItem(std::vector<Ref<T>>& list, T& item) {
    // Also sweeps out references whose object is gone.
    std::erase_if(list, [&](const Ref<T>& r) { return r.Get() == &item || !r; });
}

}  // namespace

void AudioSystem::Register(AudioSource& source) { AddOnce(sources_, source); }
void AudioSystem::Unregister(AudioSource& source) { RemoveItem(sources_, source); }
void AudioSystem::Register(EngineSoundSynth& synth) { AddOnce(synths_, synth); }
void AudioSystem::Unregister(EngineSoundSynth& synth) { RemoveItem(synths_, synth); }

// NaN and infinity become 0, so a bad value gives silence instead of spreading through the mix.
void AudioSystem::SetListenerVolume(float v) { listenerVolume_ = std::isfinite(v) ? Clamp01(v) : 0.f; }

void AudioSystem::SetListenerPaused(bool paused) {
    paused_ = paused;
    if (backend_) backend_->SetPaused(paused);
}

void AudioSystem::SetBackend(std::shared_ptr<AudioBackend> backend) {
    backend_ = std::move(backend);
    // The leftover fraction was counted at the old backend's rate, so it is dropped.
    pendingFrames_ = 0.0;
    if (backend_) backend_->SetPaused(paused_);
}

int AudioSystem::sampleRate() const {
    int rate = backend_ ? backend_->sampleRate() : 0;
    return rate > 0 ? rate : AudioClip::kDefaultSampleRate;
}

void AudioSystem::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + frames, 0.f);
    const int rate = sampleRate();
    for (const Ref<AudioSource>& ref : sourceWalk_.Of(sources_)) {
        if (AudioSource* s = ref.Get(); s && s->isActiveAndEnabled()) s->Render(out, frames, rate, listenerVolume_);
    }
    synthBuffer_.resize(static_cast<std::size_t>(frames));
    for (const Ref<EngineSoundSynth>& ref : synths_) {
        EngineSoundSynth* synth = ref.Get();
        if (!synth || !synth->isActiveAndEnabled()) continue;
        synth->Generate(synthBuffer_.data(), frames, rate);
        // Sources take the listener volume as their gain, but Generate knows only its own master
        // volume, so it is applied here.
        for (int i = 0; i < frames; ++i) out[i] += synthBuffer_[static_cast<std::size_t>(i)] * listenerVolume_;
    }
    // Clamped once, after everything is summed: 0.8 + 0.6 comes out as 1, not 1.4.
    for (int i = 0; i < frames; ++i) out[i] = Clamp(out[i], -1.f, 1.f);
}

void AudioSystem::Advance(int frames) {
    if (frames <= 0) return;
    const int rate = sampleRate();
    // Synthesisers are left out: they have no clip position to move.
    for (const Ref<AudioSource>& ref : sourceWalk_.Of(sources_)) {
        if (AudioSource* s = ref.Get(); s && s->isActiveAndEnabled()) s->Render(nullptr, frames, rate, 0.f);
    }
}

void AudioSystem::Update(float /*dt*/, float unscaledDt) {
    if (paused_ || unscaledDt <= 0.f) return;
    // Whole samples only; the remainder waits for the next frame so no time is lost over a long run.
    pendingFrames_ += static_cast<double>(unscaledDt) * sampleRate();
    // At 44100 Hz a frame of 1/64 s is 689.0625 samples: 689 go out now, and the 0.0625 left over
    // adds one extra sample every 16 frames.
    auto frames = static_cast<int>(std::floor(pendingFrames_));
    if (frames <= 0) return;
    pendingFrames_ -= frames;
    if (backend_ && backend_->WantsSamples()) {
        buffer_.resize(static_cast<std::size_t>(frames));
        Mix(buffer_.data(), frames);
        backend_->QueueSamples(buffer_.data(), frames);
    } else {
        Advance(frames);
    }
}

}  // namespace Tavrix::Platform
