#pragma once
// A sound player on a scene object. Playback follows mainstream engines: Play starts the clip from the beginning,
// Stop ends it and rewinds, Pause holds the position, PlayOneShot layers a clip over whatever plays (without
// touching `clip` or isPlaying). With playOnAwake, each enabling plays `clip` (when there is one); disabling the
// source or deactivating its object stops it. Positions advance in real time, unaffected by the game's time scale,
// at pitch × the clip's rate; the audio system moves them on every frame, with or without a device.
#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace Tavrix::Platform {

class AudioClip;

class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);

    std::shared_ptr<AudioClip> clip;
    float volume = 1.f;  // 0 … 1
    float pitch = 1.f;   // 0 … 3; 2 plays twice as fast and an octave up
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.f);

    bool isPlaying() const { return playing && !paused; }
    bool isPaused() const { return playing && paused; }
    int oneShotCount() const { return static_cast<int>(oneShots.size()); }
    // Seconds into `clip`.
    float time() const;
    void SetTime(float seconds);

    // Advances by `frames` output samples at `outputRate`; adds the sound × `gain` into `mix` when it is not null.
    void Render(float* mix, int frames, int outputRate, float gain);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0.0;  // in the clip's samples
        float volume = 1.f;
    };
    // Plays `voice` on; false once it has run off the end of a clip that does not loop.
    bool RenderVoice(Voice& voice, bool looping, float* mix, int frames, int outputRate, float gain) const;

    Voice main;
    bool playing = false;
    bool paused = false;
    std::vector<Voice> oneShots;
};

// The listener's master volume (0 … 1) and pause, as the settings screen sets them; kept per engine.
class AudioListener {
public:
    static float volume();
    static void SetVolume(float value);
    static bool pause();
    static void SetPause(bool paused);
};

}  // namespace Tavrix::Platform
