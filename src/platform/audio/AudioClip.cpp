/*
 * Holds one channel of float samples, reads it at fractional positions and builds short sounds
 * from formulas. The generators first settle the sample rate, then size a buffer with SampleCount
 * and fill it; Tone, NoiseBurst and Chirp also pass it through Fade. Append is MixIn placed at the
 * clip's own end, and MixIn converts between sample rates by reading the other clip through
 * SampleAt. The noise comes from a seed, so equal arguments give equal clips.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace Tavrix::Platform {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Generators asked for a rate of 0 or less make clips at the default rate rather than divide by zero.
int Rate(int rate) { return rate > 0 ? rate : AudioClip::kDefaultSampleRate; }

// Rounds to the nearest sample, so 0.02 s at 48000 gives 960. A negative duration gives 0, which
// keeps the callers' casts to an unsigned size from wrapping.
int SampleCount(float seconds, int rate) { return std::max(0, static_cast<int>(std::lround(seconds * rate))); }

float Wave(Waveform w, double phase) {  // phase in cycles
    // Keeps the fraction of the cycle, also for negative phases: -0.25 becomes 0.75.
    double f = phase - std::floor(phase);
    switch (w) {
        case Waveform::Sine:
            return static_cast<float>(std::sin(kTwoPi * f));
        case Waveform::Square:
            return f < 0.5 ? 1.f : -1.f;
        case Waveform::Triangle:
            return static_cast<float>(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
        case Waveform::Saw:
            return static_cast<float>(2.0 * f - 1.0);
    }
    return 0.f;
}

// Ramps both ends linearly from zero, since a sudden start or stop is heard as a click. Each ramp
// covers at most half the clip, so the two never overlap. With fewer than two samples n is 0 and
// the division is not reached.
void Fade(std::vector<float>& s, int rate, float seconds) {
    int n = std::min(static_cast<int>(s.size()) / 2, SampleCount(seconds, rate));
    for (int i = 0; i < n; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(n);
        s[static_cast<std::size_t>(i)] *= k;
        s[s.size() - 1 - static_cast<std::size_t>(i)] *= k;
    }
}

}  // namespace

AudioClip::AudioClip(std::string n, int rate, std::vector<float> s)
    : name(std::move(n)), sampleRate(rate > 0 ? rate : kDefaultSampleRate), samples(std::move(s)) {}

float AudioClip::length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.f;
}

// The position counts samples, not seconds. Values between two samples are interpolated, and the
// last one fades toward 0: for {0.2, 0.6}, position 0.5 gives 0.4 and 1.5 gives 0.3. Negative
// positions leave before the unsigned cast.
float AudioClip::SampleAt(double position) const {
    if (position < 0.0 || samples.empty()) return 0.f;
    auto i = static_cast<std::size_t>(position);
    if (i >= samples.size()) return 0.f;
    float a = samples[i];
    float b = i + 1 < samples.size() ? samples[i + 1] : 0.f;
    float k = static_cast<float>(position - static_cast<double>(i));
    return a + (b - a) * k;
}

void AudioClip::Append(const AudioClip& other) { MixIn(other, length(), 1.f); }

void AudioClip::MixIn(const AudioClip& other, float offsetSeconds, float gain) {
    if (other.samples.empty()) return;
    // Source samples per sample of this clip: 22050 mixed into 44100 gives 0.5, so 100 source
    // samples fill 200 here.
    double step = static_cast<double>(other.sampleRate) / static_cast<double>(sampleRate);
    auto start = static_cast<std::size_t>(SampleCount(std::max(0.f, offsetSeconds), sampleRate));
    auto count = static_cast<std::size_t>(std::ceil(static_cast<double>(other.samples.size()) / step));
    // Grows the clip with silence when the mix runs past its end, which also fills a gap before
    // the start; it never shortens it.
    if (samples.size() < start + count) samples.resize(start + count, 0.f);
    for (std::size_t i = 0; i < count; ++i) samples[start + i] += gain * other.SampleAt(static_cast<double>(i) * step);
}

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float frequency, float seconds, float amplitude,
                                           Waveform waveform, int sampleRate) {
    sampleRate = Rate(sampleRate);
    std::vector<float> s(static_cast<std::size_t>(SampleCount(seconds, sampleRate)));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * Wave(waveform, static_cast<double>(frequency) * static_cast<double>(i) / sampleRate);
    Fade(s, sampleRate, 0.005f);
    return std::make_shared<AudioClip>(std::move(name), sampleRate, std::move(s));
}

std::shared_ptr<AudioClip> AudioClip::NoiseBurst(std::string name, float seconds, float amplitude, float decayPerSecond,
                                                 std::uint32_t seed, int sampleRate) {
    sampleRate = Rate(sampleRate);
    std::vector<float> s(static_cast<std::size_t>(SampleCount(seconds, sampleRate)));
    // Xorshift maps 0 to 0 for ever, so seed 0 is replaced and gives the same burst as seed 1.
    std::uint32_t state = seed ? seed : 1u;
    // The decay as one factor a sample: an exponential for every sample cost more than all the rest of the clip.
    const double step = std::exp(-static_cast<double>(decayPerSecond) / sampleRate);
    double envelope = amplitude;
    for (std::size_t i = 0; i < s.size(); ++i) {
        state ^= state << 13;  // xorshift: cheap, and the same burst every run
        state ^= state >> 17;
        state ^= state << 5;
        float white = static_cast<float>(state) / 4294967295.f * 2.f - 1.f;
        s[i] = static_cast<float>(envelope) * white;
        // After one second of samples the factors multiply to exp(-decayPerSecond): a decay of 3
        // leaves about 5% of the amplitude.
        envelope *= step;
    }
    Fade(s, sampleRate, 0.002f);
    return std::make_shared<AudioClip>(std::move(name), sampleRate, std::move(s));
}

std::shared_ptr<AudioClip> AudioClip::Chirp(std::string name, float fromHz, float toHz, float seconds, float amplitude,
                                            int sampleRate) {
    sampleRate = Rate(sampleRate);
    std::vector<float> s(static_cast<std::size_t>(SampleCount(seconds, sampleRate)));
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double k = s.size() > 1 ? static_cast<double>(i) / static_cast<double>(s.size() - 1) : 0.0;
        s[i] = amplitude * static_cast<float>(std::sin(kTwoPi * phase));
        // Adds up each sample's share of a cycle, so the pitch follows the sweep. Multiplying the
        // current frequency by the elapsed time would overshoot: a one-second sweep from 200 to
        // 800 Hz would end at 1400 Hz.
        phase += (fromHz + (toHz - fromHz) * k) / sampleRate;
    }
    Fade(s, sampleRate, 0.005f);
    return std::make_shared<AudioClip>(std::move(name), sampleRate, std::move(s));
}

std::shared_ptr<AudioClip> AudioClip::Click(std::string name, float amplitude, int sampleRate) {
    sampleRate = Rate(sampleRate);
    std::vector<float> s(static_cast<std::size_t>(SampleCount(0.02f, sampleRate)));
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / sampleRate;
        // Needs no Fade: the sine starts at 0, and after 0.02 s the envelope is down to exp(-6),
        // about 0.25% of the amplitude.
        s[i] = amplitude * static_cast<float>(std::sin(kTwoPi * 2000.0 * t) * std::exp(-t * 300.0));
    }
    return std::make_shared<AudioClip>(std::move(name), sampleRate, std::move(s));
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, float seconds, int sampleRate) {
    sampleRate = Rate(sampleRate);
    return std::make_shared<AudioClip>(std::move(name), sampleRate,
                                       std::vector<float>(static_cast<std::size_t>(SampleCount(seconds, sampleRate))));
}

}  // namespace Tavrix::Platform
