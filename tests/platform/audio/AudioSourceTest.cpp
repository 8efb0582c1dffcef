// Audio sources as the game drives them: play/stop/pause state advanced by real time, one-shots, play on awake, the
// listener volume, and what actually reaches the mix.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {

// Plays generated clips through sources on scene objects, advances the world, and checks the state
// and the mixed samples that result. MakeSource builds a source, RunSeconds moves the playback on,
// and the source then reports its position, its flags and its one-shots. The mix test also
// installs the headless backends, captures their output and measures its loudness with Rms.
// Position checks allow a small tolerance because playback is advanced in steps.
class AudioSourceTest : public Tavrix::Testing::TestWorld {
protected:
    // The clip is assigned after the component is added to an active object, so the source stays
    // silent until a test calls Play. The scene object owns the source; the caller gets only a
    // reference.
    AudioSource& MakeSource(std::shared_ptr<AudioClip> c, bool playOnAwake = false) {
        SceneObject& o = Create("audio");
        auto& s = o.AddComponent<AudioSource>();
        s.playOnAwake = playOnAwake;
        s.clip = std::move(c);
        return s;
    }
};

// Root mean square, the measure of loudness used here. Empty input gives 0 and so avoids dividing
// by zero.
float Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += v * v;
    return s.empty() ? 0.f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

}  // namespace

TEST_F(AudioSourceTest, PlayRunsToTheEndOfTheClipInRealTime) {
    auto& source = MakeSource(AudioClip::Tone("finishLevel", 440.f, 0.5f));
    EXPECT_FALSE(source.isPlaying());
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    RunSeconds(0.25f);
    EXPECT_NEAR(source.time(), 0.25f, 0.02f);

    Time::SetTimeScale(0.f);  // a paused game does not freeze its sounds
    RunSeconds(0.2f);
    EXPECT_NEAR(source.time(), 0.45f, 0.02f);
    // Brings the total to 0.25 + 0.2 + 0.1 = 0.55 s, past the end of the 0.5 s clip; the position
    // then goes back to 0.
    RunSeconds(0.1f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.f);
    Time::SetTimeScale(1.f);

    source.pitch = 2.f;
    source.Play();
    // At double pitch the 0.5 s clip lasts 0.25 s, so 0.27 s is just enough.
    RunSeconds(0.27f);
    EXPECT_FALSE(source.isPlaying()) << "twice the pitch, half the time";
}

TEST_F(AudioSourceTest, StopPauseAndLoop) {
    auto& source = MakeSource(AudioClip::Tone("weather", 220.f, 0.3f));
    source.loop = true;
    source.Play();
    RunSeconds(1.f);
    EXPECT_TRUE(source.isPlaying()) << "a looping clip keeps going";
    // Three full rounds of 0.3 s take 0.9 s of the second, which leaves the position at 0.1 s.
    EXPECT_NEAR(source.time(), 0.1f, 0.02f);

    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    float held = source.time();
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(source.time(), held);
    source.UnPause();
    EXPECT_TRUE(source.isPlaying());

    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.f);
    source.Play();
    source.SetTime(0.2f);
    EXPECT_NEAR(source.time(), 0.2f, 1e-4f);

    auto& empty = MakeSource(nullptr);
    empty.Play();
    EXPECT_FALSE(empty.isPlaying()) << "nothing to play";
}

TEST_F(AudioSourceTest, OneShotsLayerWithoutTouchingTheSourcesClip) {
    auto& source = MakeSource(AudioClip::Tone("engineLoop", 100.f, 2.f));
    auto impact = AudioClip::NoiseBurst("carImpact", 0.2f);
    source.PlayOneShot(impact);
    source.PlayOneShot(impact, 0.5f);
    // isPlaying speaks for the source's own clip alone; running one-shots are seen through
    // oneShotCount.
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.oneShotCount(), 2);
    EXPECT_EQ(source.clip->name, "engineLoop");
    RunSeconds(0.1f);
    EXPECT_EQ(source.oneShotCount(), 2);
    // 0.1 + 0.15 = 0.25 s exceeds the 0.2 s of the impact, so both layers have ended and been
    // removed.
    RunSeconds(0.15f);
    EXPECT_EQ(source.oneShotCount(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledAndDisablingStops) {
    SceneObject& o = Create("weather");
    // Deactivated before the component is added, so the clip can be set before the object's first
    // activation. playOnAwake is left at its default, which the later checks show to be on.
    o.SetActive(false);
    auto& source = o.AddComponent<AudioSource>();
    source.clip = AudioClip::Tone("rain", 300.f, 5.f);
    source.loop = true;
    EXPECT_FALSE(source.isPlaying()) << "not on an inactive object";
    o.SetActive(true);
    EXPECT_TRUE(source.isPlaying());
    o.SetActive(false);
    EXPECT_FALSE(source.isPlaying());

    // Added at run time with the clip set afterwards (the car's audio set-up): stays silent until played.
    auto& added = Create("camera").AddComponent<AudioSource>();
    added.clip = AudioClip::Click("button");
    Step(1);
    EXPECT_FALSE(added.isPlaying());
}

TEST_F(AudioSourceTest, TheMixHonoursVolumeListenerAndMute) {
    HeadlessBackends backends = InstallHeadlessBackends(engine());
    const int rate = backends.audio->sampleRate();
    backends.audio->StartCapture(static_cast<std::size_t>(rate));
    // Ten seconds outlast the five half-second cases, so silence in a case comes from its settings
    // and not from the clip's end.
    auto& source = MakeSource(AudioClip::Tone("tone", 440.f, 10.f, 0.5f));
    source.Play();

    struct Case {
        float volume, listener;
        bool mute;
        float expectedRms;
    };
    // A sine of amplitude 0.5 has an RMS of 0.5 / √2, about 0.354.
    const float full = 0.5f / std::sqrt(2.f);
    const Case cases[] = {{1.f, 1.f, false, full},
                          {0.5f, 1.f, false, full * 0.5f},
                          {1.f, 0.25f, false, full * 0.25f},
                          {1.f, 0.f, false, 0.f},
                          {1.f, 1.f, true, 0.f}};
    for (const auto& c : cases) {
        source.volume = c.volume;
        source.mute = c.mute;
        AudioListener::SetVolume(c.listener);
        // Restarted after the settings change, so samples mixed under the previous case's settings
        // are not measured.
        backends.audio->StartCapture(static_cast<std::size_t>(rate));
        RunSeconds(0.5f);
        EXPECT_NEAR(backends.audio->captured().size(), rate / 2, rate / 100);
        EXPECT_NEAR(Rms(backends.audio->captured()), c.expectedRms, 0.01f)
            << "volume " << c.volume << " listener " << c.listener << " mute " << c.mute;
    }
    // A listener volume above 1 is held at 1.
    AudioListener::SetVolume(3.f);
    EXPECT_EQ(AudioListener::volume(), 1.f);
    // Five cases of half a second queue about 2.5 seconds of samples, and this total carries on
    // across the capture restarts.
    EXPECT_GT(backends.audio->samplesQueued(), rate * 2);
}

TEST_F(AudioSourceTest, ListenerPauseHoldsEverything) {
    auto& source = MakeSource(AudioClip::Tone("t", 200.f, 1.f));
    source.Play();
    RunSeconds(0.2f);
    AudioListener::SetPause(true);
    // Read with no frame run since the pause, so any advance during the next half second would
    // show.
    float held = source.time();
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(source.time(), held);
    AudioListener::SetPause(false);
    RunSeconds(0.1f);
    EXPECT_GT(source.time(), held);
}
