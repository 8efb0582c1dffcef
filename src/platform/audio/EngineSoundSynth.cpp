/*
 * Builds a tone sample by sample from a phase that runs at the firing rate. The setters only store
 * a target RPM; Generate glides towards it and keeps phase, glide and noise state between calls,
 * so consecutive blocks join up. OnEnable and OnDisable add it to and take it from the audio
 * system.
 */
#include "platform/audio/EngineSoundSynth.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {
namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kGlideSeconds = 0.02;
}  // namespace

// Phase, glide and noise state are not copied.
EngineSoundSynth::EngineSoundSynth(const EngineSoundSynth& other)
    : ComponentOf<EngineSoundSynth>(other),
      masterVolume(other.masterVolume),
      cylinders(other.cylinders),
      rpm(other.rpm),
      limit(other.limit) {}  // a copy starts its own waveform

void EngineSoundSynth::SetCurrentRPM(float value) { rpm = std::isfinite(value) ? Clamp(value, 0.f, limit) : 0.f; }

void EngineSoundSynth::SetRPMLimit(float value) {
    limit = std::isfinite(value) ? std::max(0.f, value) : 0.f;
    rpm = std::min(rpm, limit);
}

float EngineSoundSynth::firingFrequency() const {
    // At 3000 RPM with 4 cylinders: 3000 / 60 × 4 / 2 = 100 firings a second.
    return rpm / 60.f * static_cast<float>(std::max(1, cylinders)) / 2.f;
}

void EngineSoundSynth::Generate(float* out, int frames, int sampleRate) {
    if (!out || frames <= 0) return;
    if (sampleRate <= 0) sampleRate = AudioClip::kDefaultSampleRate;
    // The share of the remaining gap closed by each sample; after 0.02 s about 63% of a jump is
    // covered, whatever the sample rate.
    const double glide = 1.0 - std::exp(-1.0 / (kGlideSeconds * sampleRate));
    const float volume = Clamp01(masterVolume);
    const double firingsPerRev = static_cast<double>(std::max(1, cylinders)) / 2.0;
    // The first call starts at the current RPM instead of gliding up from the −1 marker.
    if (voicedRPM < 0.f) voicedRPM = rpm;
    for (int i = 0; i < frames; ++i) {
        voicedRPM += static_cast<float>((rpm - voicedRPM) * glide);
        double f = voicedRPM / 60.0 * firingsPerRev;
        phase += f / sampleRate;
        if (phase >= 2.0) phase -= 2.0;  // two firing cycles, so the half-rate rumble stays continuous
        float load = limit > 0.f ? Clamp01(voicedRPM / limit) : 0.f;
        float gate = Clamp01(voicedRPM / 100.f);  // a stopped engine is silent, not a frozen waveform
        double harmonics = 0.0;
        for (int k = 1; k <= 5; ++k) harmonics += std::sin(kTwoPi * k * phase) / k;
        double rumble = 0.35 * std::sin(kTwoPi * 0.5 * phase);
        // A xorshift step: its state must never be 0, or it would stay 0. From a nonzero start it
        // cannot get there.
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        double hiss = (static_cast<double>(noise) / 4294967295.0 * 2.0 - 1.0) * 0.08 * load;
        double sample = 0.35 * (0.55 + 0.45 * load) * (0.6 * harmonics + rumble + hiss);
        out[i] = static_cast<float>(sample) * gate * volume;
    }
}

void EngineSoundSynth::OnEnable() { Engine::Current().System<AudioSystem>().Register(*this); }

void EngineSoundSynth::OnDisable() {
    if (auto* system = Engine::Current().FindSystem<AudioSystem>()) system->Unregister(*this);
}

}  // namespace Tavrix::Platform
