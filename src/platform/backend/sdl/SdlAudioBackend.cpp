/*
 * Runs a push-style SDL audio queue: Open starts the device, QueueSamples tops up its queue, and
 * Close releases it. Open must succeed before any samples are accepted; until then a zero device
 * handle turns queueing into a no-op. Two independent pause flags feed ApplyPause, which also
 * empties the queue so that stale sound is not heard on resume.
 */
#include "platform/backend/sdl/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"

namespace Tavrix::Platform {

SdlAudioBackend::~SdlAudioBackend() { Close(); }

bool SdlAudioBackend::Open(std::string* error) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio driver: ") + SDL_GetError();
        return false;
    }
    // Only the frequency may come back different; SDL converts from mono float itself if the
    // hardware wants another format.
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = nullptr;  // samples are queued from the main thread
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        if (error) *error = std::string("no audio device: ") + SDL_GetError();
        // Close does nothing while the device is 0, so the subsystem reference taken above has to
        // be given back here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate = have.freq > 0 ? have.freq : 44100;
    Log::Info("audio: ", SDL_GetCurrentAudioDriver(), " at ", rate, " Hz");
    // SDL opens devices paused, so this call is what starts playback, unless a pause flag was
    // already set.
    ApplyPause();
    return true;
}

void SdlAudioBackend::Close() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::QueueSamples(const float* samples, int count) {
    if (device == 0 || count <= 0) return;
    const int queued = QueuedSamples();
    // At 44100 Hz the cushion is 1543 samples and the ceiling 8820.
    if (queued == 0) {
        // Ran dry (a slow frame, or the first one): a little silence first, so the next frame has time to arrive.
        ++underruns_;
        std::vector<float> cushion(static_cast<std::size_t>(kCushionSeconds * static_cast<float>(rate)), 0.f);
        SDL_QueueAudio(device, cushion.data(), static_cast<Uint32>(cushion.size() * sizeof(float)));
    } else if (queued > static_cast<int>(kCeilingSeconds * static_cast<float>(rate))) {
        // Too far ahead of the picture: drop the backlog rather than let sounds lag.
        SDL_ClearQueuedAudio(device);
    }
    SDL_QueueAudio(device, samples, static_cast<Uint32>(count) * static_cast<Uint32>(sizeof(float)));
    queuedTotal += count;
}

int SdlAudioBackend::QueuedSamples() const {
    if (device == 0) return 0;
    return static_cast<int>(SDL_GetQueuedAudioSize(device) / sizeof(float));
}

void SdlAudioBackend::SetPaused(bool value) {
    gamePaused = value;
    ApplyPause();
}

void SdlAudioBackend::SetFocusPaused(bool value) {
    focusPaused = value;
    ApplyPause();
}

void SdlAudioBackend::ApplyPause() {
    paused = gamePaused || focusPaused;
    if (device == 0) return;
    if (paused) SDL_ClearQueuedAudio(device);
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

}  // namespace Tavrix::Platform
