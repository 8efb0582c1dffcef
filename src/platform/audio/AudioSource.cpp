/*
 * Keeps one main voice and a list of one-shot voices, and turns them into samples. Play, Stop,
 * Pause and PlayOneShot only change that state; Render, called by the audio system, moves the
 * voices on and drops those that have ended. OnEnable registers the source and OnDisable stops and
 * unregisters it.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

// Only the settings are copied; the voices and the playing and paused flags keep their defaults.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      mute(other.mute) {}  // a copy starts silent

// The voice takes its own hold of the clip, so assigning another to `clip` later does not change
// the sound already running. Position goes back to 0, so a SetTime made before Play has no effect
// on it.
void AudioSource::Play() {
    main.clip = clip;
    main.position = 0.0;
    main.volume = 1.f;
    playing = clip != nullptr;
    paused = false;
}

void AudioSource::Stop() {
    playing = false;
    paused = false;
    main.position = 0.0;
    oneShots.clear();
}

void AudioSource::Pause() {
    if (playing) paused = true;
}

void AudioSource::UnPause() { paused = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || oneShot->samples.empty()) return;
    oneShots.push_back({std::move(oneShot), 0.0, std::max(0.f, volumeScale)});
}

float AudioSource::time() const {
    // While playing, the voice's clip sets the rate, since `clip` may have been replaced since
    // Play.
    const AudioClip* c = playing ? main.clip.get() : clip.get();
    if (!c || c->sampleRate <= 0) return 0.f;
    return static_cast<float>(main.position / c->sampleRate);
}

void AudioSource::SetTime(float seconds) {
    const AudioClip* c = playing ? main.clip.get() : clip.get();
    if (!c) return;
    main.position = Clamp(seconds, 0.f, c->length()) * static_cast<double>(c->sampleRate);
}

bool AudioSource::RenderVoice(Voice& voice, bool looping, float* mix, int frames, int outputRate, float gain) const {
    const AudioClip* c = voice.clip.get();
    if (!c || c->samples.empty() || outputRate <= 0) return false;
    const double count = static_cast<double>(c->samples.size());
    // Clip samples per output sample: at pitch 2 a 22050 Hz clip on a 44100 Hz output steps 2 ×
    // 22050 / 44100 = 1.
    const double step = Clamp(pitch, 0.f, 3.f) * static_cast<double>(c->sampleRate) / outputRate;
    if (!mix) {
        // No device: only the position moves, by the same arithmetic the mixing loop would use.
        voice.position += step * frames;
        if (voice.position < count) return true;
        if (!looping) return false;
        voice.position = std::fmod(voice.position, count);
        return true;
    }
    const float g = gain * voice.volume;
    for (int i = 0; i < frames; ++i) {
        if (voice.position >= count) {
            if (!looping) return false;
            // The remainder is kept, not reset to 0, so a loop does not drift: position 100.5 in a
            // 100-sample clip goes on from 0.5.
            voice.position = std::fmod(voice.position, count);
        }
        mix[i] += g * c->SampleAt(voice.position);
        voice.position += step;
    }
    return looping || voice.position < count;
}

void AudioSource::Render(float* mix, int frames, int outputRate, float gain) {
    if (frames <= 0) return;
    // A muted source still renders, with gain 0, so its position keeps moving and unmuting joins
    // the sound where it would have been.
    float g = mute ? 0.f : gain * Clamp01(volume);
    if (playing && !paused) {
        if (!RenderVoice(main, loop, mix, frames, outputRate, g)) {
            playing = false;
            main.position = 0.0;
        }
    }
    // Being paused holds the one-shots too; each is erased in the call where it runs out.
    if (!paused) {
        std::erase_if(oneShots, [&](Voice& v) { return !RenderVoice(v, false, mix, frames, outputRate, g); });
    }
}

void AudioSource::OnEnable() {
    Engine::Current().System<AudioSystem>().Register(*this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (auto* system = Engine::Current().FindSystem<AudioSystem>()) system->Unregister(*this);
}

float AudioListener::volume() { return Engine::Current().System<AudioSystem>().listenerVolume(); }
void AudioListener::SetVolume(float value) { Engine::Current().System<AudioSystem>().SetListenerVolume(value); }
bool AudioListener::pause() { return Engine::Current().System<AudioSystem>().listenerPaused(); }
void AudioListener::SetPause(bool paused) { Engine::Current().System<AudioSystem>().SetListenerPaused(paused); }

}  // namespace Tavrix::Platform
