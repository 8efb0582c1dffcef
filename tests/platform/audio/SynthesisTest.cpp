// Sounds made in code: the clip generators and the engine-sound synthesiser, checked by listening to their samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {

// Measures generated samples to check clips and engine sound without playing them. Rising zero
// crossings give the frequency, PowerAt the strength of one note, and Rms the loudness. Clip tests
// read the sample arrays directly, and synth tests mostly pull samples through Listen; the last
// one goes through the audio system and the headless capture. This function looks at pairs of
// neighbouring samples between from and to, so a signal that starts at zero gets no crossing for
// its start, and the tolerances allow for that.
int UpwardZeroCrossings(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int n = 0;
    to = std::min(to, s.size());
    for (std::size_t i = from + 1; i < to; ++i) {
        // Strict on one side only, so a sample of exactly zero between a negative and a positive
        // one is counted once.
        if (s[i - 1] < 0.f && s[i] >= 0.f) ++n;
    }
    return n;
}

// Power of one frequency in the samples (Goertzel).
double PowerAt(const std::vector<float>& s, double hz, int rate) {
    // The recurrence keeps just its last two values, s1 and s2, so no full spectrum is computed.
    double k = 2.0 * std::cos(2.0 * 3.141592653589793 * hz / rate), s1 = 0, s2 = 0;
    for (float v : s) {
        double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Dividing by the squared sample count makes the result independent of length: a steady sine
    // of amplitude A gives about A² / 4. The samples must not be empty.
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / static_cast<double>(s.size() * s.size());
}

float Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += v * v;
    return s.empty() ? 0.f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

}  // namespace

TEST(AudioClipTest, GeneratorsProduceTheAskedSound) {
    auto tone = AudioClip::Tone("coin", 880.f, 0.5f, 0.4f);
    // Half a second at the default rate of 44100 gives 22050 samples, and 880 Hz over that time
    // gives about 440 crossings.
    EXPECT_EQ(tone->samplesCount(), 22050);
    EXPECT_NEAR(tone->length(), 0.5f, 1e-6f);
    EXPECT_NEAR(UpwardZeroCrossings(tone->samples), 440, 2);
    float peak = 0;
    for (float v : tone->samples) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.4f, 1e-3f);
    EXPECT_NEAR(tone->samples.front(), 0.f, 1e-6f) << "faded in: no click";
    EXPECT_NEAR(tone->samples.back(), 0.f, 1e-3f) << "faded out";

    auto square = AudioClip::Tone("buzz", 100.f, 1.f, 0.5f, Waveform::Square);
    EXPECT_NEAR(UpwardZeroCrossings(square->samples), 100, 2);

    // A rising sweep: more crossings in its second half than in its first.
    auto chirp = AudioClip::Chirp("blower", 200.f, 1000.f, 1.f);
    // A linear sweep from 200 to 1000 Hz averages 600 Hz: about 200 crossings in the first half
    // and 400 in the second. The pair of samples across the split is counted in neither half. The
    // expected ratio is close to 2, so the check below has little slack.
    int first = UpwardZeroCrossings(chirp->samples, 0, 22050), second = UpwardZeroCrossings(chirp->samples, 22050);
    EXPECT_NEAR(first + second, 600, 3);
    EXPECT_GT(second, first * 2);

    auto burst = AudioClip::NoiseBurst("impact", 0.5f, 0.5f, 8.f, 7);
    // The first and last 2000 samples are each about 45 ms, short enough to compare the start of
    // the decay with its end.
    std::vector<float> start(burst->samples.begin(), burst->samples.begin() + 2000);
    std::vector<float> end(burst->samples.end() - 2000, burst->samples.end());
    EXPECT_GT(Rms(start), Rms(end) * 10.f) << "dies away";
    EXPECT_EQ(AudioClip::NoiseBurst("impact", 0.5f, 0.5f, 8.f, 7)->samples, burst->samples) << "same seed, same noise";

    auto click = AudioClip::Click("button");
    EXPECT_LT(click->length(), 0.05f);
    // A sample rate of 0 falls back to 44100.
    EXPECT_EQ(AudioClip::Tone("odd rate", 440.f, 1.f, 0.5f, Waveform::Sine, 0)->sampleRate, 44100);
}

TEST(AudioClipTest, AppendAndMixInBuildCompositeSounds) {
    auto money = AudioClip::Tone("money", 1200.f, 0.08f);
    money->Append(*AudioClip::Tone("high", 1800.f, 0.12f));
    EXPECT_NEAR(money->length(), 0.2f, 1e-3f);
    // 2205 samples at 22050 Hz last 0.1 s. Mixed in at 0.15 s they end at 0.25 s, beyond the 0.2 s
    // clip, and the length comes out right only if the lower rate is converted.
    auto half = std::make_shared<AudioClip>("low rate", 22050, std::vector<float>(2205, 0.25f));
    money->MixIn(*half, 0.15f, 2.f);
    EXPECT_NEAR(money->length(), 0.25f, 1e-3f) << "lengthened to fit";
    // At 0.22 s the original clip is over, so only the mixed-in part is heard: 0.25 times the gain
    // of 2 is 0.5.
    EXPECT_NEAR(money->samples[static_cast<std::size_t>(0.22f * 44100)], 0.5f, 1e-3f);
}

class EngineSynthTest : public Tavrix::Testing::TestWorld {
protected:
    EngineSoundSynth& MakeSynth() { return Create("car").AddComponent<EngineSoundSynth>(); }
    // Calls Generate directly, so no backend or running frame is needed. The synth keeps its state
    // between calls, and a second Listen continues where the first stopped.
    std::vector<float> Listen(EngineSoundSynth& synth, float seconds, int rate = 44100) {
        std::vector<float> out(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
        synth.Generate(out.data(), static_cast<int>(out.size()), rate);
        return out;
    }
};

TEST_F(EngineSynthTest, RpmIsHeldWithinTheLimit) {
    EngineSoundSynth& synth = MakeSynth();
    synth.SetRPMLimit(6000.f);
    synth.SetCurrentRPM(9000.f);
    EXPECT_EQ(synth.currentRPM(), 6000.f);
    synth.SetCurrentRPM(-50.f);
    EXPECT_EQ(synth.currentRPM(), 0.f);
    // NaN compares false with everything, so an ordinary range check can let it through; it has to
    // end up as 0.
    synth.SetCurrentRPM(std::nanf(""));
    EXPECT_EQ(synth.currentRPM(), 0.f);
    synth.SetCurrentRPM(5000.f);
    synth.SetRPMLimit(3500.f);
    EXPECT_EQ(synth.currentRPM(), 3500.f) << "a lowered limit pulls the revs down";

    // Asking for more than the limit sounds exactly like the limit.
    EngineSoundSynth& a = MakeSynth();
    EngineSoundSynth& b = MakeSynth();
    a.SetRPMLimit(6000.f);
    b.SetRPMLimit(6000.f);
    a.SetCurrentRPM(6000.f);
    b.SetCurrentRPM(20000.f);
    // Exact equality works because both synths are new and start from the same state.
    EXPECT_EQ(Listen(a, 0.2f), Listen(b, 0.2f));
}

TEST_F(EngineSynthTest, PitchFollowsTheRevsAndVolumeTheMasterVolume) {
    for (float rpm : {1200.f, 3000.f, 6000.f}) {
        EngineSoundSynth& synth = MakeSynth();
        synth.SetCurrentRPM(rpm);
        const float f = synth.firingFrequency();
        // At 3000 rpm that is 50 revolutions a second and 100 firings.
        EXPECT_NEAR(f, rpm / 60.f * 2.f, 1e-3f) << "four cylinders fire twice a revolution";
        std::vector<float> s = Listen(synth, 1.f);
        // One and a half times the note falls between it and its first overtone at twice the
        // frequency, where little power is expected.
        double atNote = PowerAt(s, f, 44100), offNote = PowerAt(s, f * 1.5, 44100);
        EXPECT_GT(atNote, offNote * 20.0) << rpm << " rpm sounds at " << f << " Hz";
    }

    EngineSoundSynth& loud = MakeSynth();
    EngineSoundSynth& quiet = MakeSynth();
    loud.SetCurrentRPM(3000.f);
    quiet.SetCurrentRPM(3000.f);
    quiet.masterVolume = 0.1f;  // as the car sets it up
    float loudRms = Rms(Listen(loud, 0.5f)), quietRms = Rms(Listen(quiet, 0.5f));
    EXPECT_GT(loudRms, 0.05f);
    // Volume scales the samples linearly, so a tenth of the volume gives a tenth of the RMS.
    EXPECT_NEAR(quietRms, loudRms * 0.1f, loudRms * 0.01f);
    quiet.masterVolume = 0.f;  // after a crash
    EXPECT_EQ(Rms(Listen(quiet, 0.2f)), 0.f);

    // No revs are set on this one, so it shows the state a new synth starts in.
    EngineSoundSynth& off = MakeSynth();
    EXPECT_EQ(Rms(Listen(off, 0.2f)), 0.f) << "a stopped engine is silent";
}

TEST_F(EngineSynthTest, ChangingRevsGlidesWithoutClicks) {
    EngineSoundSynth& synth = MakeSynth();
    synth.SetCurrentRPM(1500.f);
    std::vector<float> a = Listen(synth, 0.1f);
    synth.SetCurrentRPM(6500.f);
    // Taken from the same synth straight after a, so the two buffers form one continuous signal
    // across the jump in revs.
    std::vector<float> b = Listen(synth, 0.1f);
    // The sample after the change continues from the one before it.
    EXPECT_LT(std::fabs(b.front() - a.back()), 0.05f);
    float biggestStep = 0;
    // The largest jump between neighbouring samples; a click would show as a large one anywhere in
    // the buffer.
    for (std::size_t i = 1; i < b.size(); ++i) biggestStep = std::max(biggestStep, std::fabs(b[i] - b[i - 1]));
    EXPECT_LT(biggestStep, 0.2f);
}

TEST_F(EngineSynthTest, TheAudioSystemMixesEnabledSynthsIntoTheOutput) {
    HeadlessBackends backends = InstallHeadlessBackends(engine());
    EngineSoundSynth& synth = MakeSynth();
    synth.SetCurrentRPM(4000.f);
    backends.audio->StartCapture(44100);
    RunSeconds(0.5f);
    float on = Rms(backends.audio->captured());
    EXPECT_GT(on, 0.05f);
    synth.SetEnabled(false);
    // A new capture drops what was recorded while the synth was enabled, which would otherwise
    // keep the RMS above 0.
    backends.audio->StartCapture(44100);
    RunSeconds(0.2f);
    EXPECT_EQ(Rms(backends.audio->captured()), 0.f);
}
