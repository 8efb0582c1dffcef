#pragma once
// The car's engine note, made from its RPM rather than played from a recording. The car drives `currentRPM` every
// frame; the note's pitch follows the firing rate of a four-stroke engine (RPM ÷ 60 × cylinders ÷ 2 firings a
// second) with a few harmonics, a half-rate rumble and some intake noise that grows with the revs. The RPM is held
// within [0, rpmLimit]. The audio system asks for samples each frame when a device is playing; Generate can be
// called directly too.
#include <cstdint>

#include "platform/core/Component.h"

namespace Tavrix::Platform {

class EngineSoundSynth : public ComponentOf<EngineSoundSynth> {
public:
    EngineSoundSynth() = default;
    EngineSoundSynth(const EngineSoundSynth& other);

    float masterVolume = 1.f;  // 0 … 1
    int cylinders = 4;

    float currentRPM() const { return rpm; }
    void SetCurrentRPM(float value);
    float rpmLimit() const { return limit; }
    // Also pulls the current RPM down under a lowered limit.
    void SetRPMLimit(float value);

    // Firings per second at the current RPM: the note's fundamental.
    float firingFrequency() const;
    // Writes `frames` mono samples at `sampleRate` (scaled by masterVolume); the sound carries on smoothly from one
    // call to the next, gliding to a new RPM over a few milliseconds instead of jumping.
    void Generate(float* out, int frames, int sampleRate);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float rpm = 0.f;
    float limit = 7000.f;
    double phase = 0.0;      // in firing cycles
    float voicedRPM = -1.f;  // the RPM the last sample was made at (−1: not yet)
    std::uint32_t noise = 0x9E3779B9u;
};

}  // namespace Tavrix::Platform
