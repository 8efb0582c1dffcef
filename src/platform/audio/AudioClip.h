#pragma once
// A sound: mono float samples at a sample rate, made in code (the game ships no sound files). The generators give the
// building blocks of the game's effects; Append and MixIn put them together (a coin is two quick tones).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tavrix::Platform {

enum class Waveform { Sine, Square, Triangle, Saw };

class AudioClip {
public:
    static constexpr int kDefaultSampleRate = 44100;

    AudioClip() = default;
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    std::string name;
    int sampleRate = kDefaultSampleRate;
    std::vector<float> samples;  // mono, −1 … 1

    int samplesCount() const { return static_cast<int>(samples.size()); }
    float length() const;  // seconds
    // Linearly interpolated; 0 outside the clip.
    float SampleAt(double position) const;

    // Puts `other` after this clip (resampled to this clip's rate).
    void Append(const AudioClip& other);
    // Adds `other` × gain starting `offsetSeconds` in, lengthening this clip if needed.
    void MixIn(const AudioClip& other, float offsetSeconds, float gain = 1.f);

    // A steady tone with 5 ms fades at both ends, so it starts and stops without a click.
    static std::shared_ptr<AudioClip> Tone(std::string name, float frequency, float seconds, float amplitude = 0.5f,
                                           Waveform waveform = Waveform::Sine, int sampleRate = kDefaultSampleRate);
    // White noise that dies away by `decayPerSecond` (an exponential rate); the same seed gives the same noise.
    static std::shared_ptr<AudioClip> NoiseBurst(std::string name, float seconds, float amplitude = 0.5f,
                                                 float decayPerSecond = 8.f, std::uint32_t seed = 1,
                                                 int sampleRate = kDefaultSampleRate);
    // A sine sweeping from `fromHz` to `toHz` (linearly in frequency).
    static std::shared_ptr<AudioClip> Chirp(std::string name, float fromHz, float toHz, float seconds,
                                            float amplitude = 0.5f, int sampleRate = kDefaultSampleRate);
    // A very short decaying tick (buttons).
    static std::shared_ptr<AudioClip> Click(std::string name, float amplitude = 0.6f,
                                            int sampleRate = kDefaultSampleRate);
    static std::shared_ptr<AudioClip> Silence(std::string name, float seconds, int sampleRate = kDefaultSampleRate);
};

}  // namespace Tavrix::Platform
