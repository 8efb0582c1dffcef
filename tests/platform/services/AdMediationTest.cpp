// The house-ad service: rewarded videos watched to the end or closed early, both callback orders, fill, the
// countdown panel on unscaled time, interstitials, and the --ads settings text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/services/AdMediation.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {

class AdMediationTest : public Tavrix::Testing::TestWorld {
protected:
    // The service is a shared instance and every call here subscribes again. A test that calls
    // this twice must clear the events in between, or each callback is recorded twice.
    AdMediation& Ads(const std::string& spec) {
        std::string error;
        // The second argument selects the headless defaults, where a video lasts 0.5 seconds
        // unless the text sets another length.
        auto settings = AdSettings::Parse(spec, true, error);
        EXPECT_TRUE(settings) << error;
        AdMediation& ads = AdMediation::Instance();
        ads.SetSettings(*settings);
        ads.Init("85460dcd");
        ads.onRewardedVideoRewarded.Subscribe(
            [this](std::string placement) { calls.push_back("reward:" + placement); });
        ads.onRewardedVideoClosed.Subscribe([this] { calls.push_back("closed"); });
        ads.onInterstitialReady.Subscribe([this] { calls.push_back("interstitial-ready"); });
        ads.onInterstitialLoadFailed.Subscribe([this](std::string) { calls.push_back("interstitial-failed"); });
        ads.onInterstitialClosed.Subscribe([this] { calls.push_back("interstitial-closed"); });
        return ads;
    }

    // Callbacks in the order they fired. Tests compare the whole list, so an extra or repeated
    // call fails as surely as a missing one.
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(AdMediationTest, WatchedToTheEndGrantsInTheConfiguredOrder) {
    struct Case {
        const char* spec;
        std::vector<std::string> expected;
    };
    // The first text names no order and so also checks that reward-first is the default.
    const Case cases[] = {
        {"seconds=1", {"reward:Revive", "closed"}},
        {"seconds=1,order=close-first", {"closed", "reward:Revive"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        calls.clear();
        AdMediation& ads = Ads(c.spec);
        ASSERT_TRUE(ads.IsRewardedVideoAvailable());
        ads.ShowRewardedVideo("Revive");
        EXPECT_TRUE(ads.Panel().visible);
        EXPECT_EQ(ads.Panel().placement, "Revive");
        EXPECT_TRUE(calls.empty());

        // 0.9 of the 1 second leaves 0.1, and the tolerance is roughly one frame at 60 Hz. The
        // further 0.2 below carries the video past its end with no call to Close().
        RunSeconds(0.9f);
        EXPECT_TRUE(ads.Panel().visible);
        EXPECT_NEAR(ads.Panel().secondsLeft, 0.1f, 0.02f);
        EXPECT_TRUE(calls.empty());
        RunSeconds(0.2f);
        EXPECT_FALSE(ads.Panel().visible);
        EXPECT_EQ(calls, c.expected);
        // Listeners of the next case start from a clean slate.
        ads.onRewardedVideoRewarded.Clear();
        ads.onRewardedVideoClosed.Clear();
        ads.onInterstitialReady.Clear();
        ads.onInterstitialLoadFailed.Clear();
        ads.onInterstitialClosed.Clear();
    }
}

TEST_F(AdMediationTest, ClosedEarlyGrantsNothingAndTheCountdownIgnoresTimeScale) {
    AdMediation& ads = Ads("seconds=5");
    Time::SetTimeScale(0.f);  // the game pauses behind the ad
    ads.ShowRewardedVideo("Money");
    Step(1);
    EXPECT_FALSE(ads.Panel().closeButtonEnabled) << "the tap that asked for the ad must not close it";
    // A refused Close() returns false and leaves the video running, as the countdown below
    // confirms.
    EXPECT_FALSE(ads.Close());
    // Game time stands still at scale 0, yet the countdown must drop from 5 to 3. The tolerance
    // also absorbs the single frame stepped earlier.
    RunSeconds(2.f);
    EXPECT_NEAR(ads.Panel().secondsLeft, 3.f, 0.05f);
    ASSERT_TRUE(ads.Panel().closeButtonEnabled);
    EXPECT_TRUE(ads.Close());
    Step(1);
    EXPECT_FALSE(ads.Panel().visible);
    EXPECT_EQ(calls, std::vector<std::string>{"closed"});
    // The time scale is global state, so it is put back before the second video is played.
    Time::SetTimeScale(1.f);

    // The next video is there at once and plays normally.
    calls.clear();
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
    ads.ShowRewardedVideo("Money");
    RunSeconds(5.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"reward:Money", "closed"}));
    // The video closed early counts as shown too, although it granted nothing.
    EXPECT_EQ(ads.rewardedShown(), 2);
}

TEST_F(AdMediationTest, NoFillMeansNoVideoAndNoCallback) {
    AdMediation& ads = Ads("fill=0");
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    ads.ShowRewardedVideo("Revive");
    EXPECT_FALSE(ads.Panel().visible);
    // Long enough for several retries at the 2-second interval used in the partial-fill test. With
    // a fill of 0 none of them may succeed.
    RunSeconds(10.f);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    EXPECT_TRUE(calls.empty());

    ads.LoadInterstitial();
    Step(1);
    EXPECT_FALSE(ads.IsInterstitialReady());
    // A failed interstitial load is reported through a callback, whereas a rewarded video without
    // fill stays silent.
    EXPECT_EQ(calls, std::vector<std::string>{"interstitial-failed"});
}

TEST_F(AdMediationTest, PartialFillIsAShareOfRequestsAndRepeatsWithTheSeed) {
    auto run = [] {
        // The seed is set before the service exists, so every fill draw in this run comes from the
        // same sequence. That is what makes the second run comparable.
        Random::InitState(99);
        AdMediation ads;  // a service of its own, driven here frame by frame
        std::string error;
        ads.SetSettings(*AdSettings::Parse("fill=0.3,seconds=0", true, error));
        ads.Init("85460dcd");
        std::vector<bool> available;
        for (int i = 0; i < 200; ++i) {
            available.push_back(ads.IsRewardedVideoAvailable());
            // Showing uses up the available video, so a later round depends on a new request. With
            // seconds=0 the video has no length to wait out.
            if (available.back()) ads.ShowRewardedVideo("Money");
            // The first argument is 0 in both updates, so the service has to advance on the second
            // alone.
            ads.Update(0.f, 1.f / 60.f);
            ads.Update(0.f, 2.f);  // the retry interval of a video that found no fill
        }
        return available;
    };
    std::vector<bool> first = run();
    int filled = static_cast<int>(std::count(first.begin(), first.end(), true));
    // With about one request a round, 200 rounds at 0.3 give some 60 fills with a spread of about
    // 6.5. The limits of 30 and 90 are more than four spreads away, yet still rule out a service
    // that fills always or never.
    EXPECT_GT(filled, 30);
    EXPECT_LT(filled, 90);
    EXPECT_EQ(run(), first);
}

TEST_F(AdMediationTest, InterstitialLoadReadyShowClose) {
    AdMediation& ads = Ads("seconds=1");
    EXPECT_FALSE(ads.IsInterstitialReady());
    ads.ShowInterstitial();
    EXPECT_FALSE(ads.Panel().visible) << "nothing is shown before a load";
    ads.LoadInterstitial();
    // The result of a load is checked a frame after the request, not straight after the call.
    Step(1);
    ASSERT_TRUE(ads.IsInterstitialReady());
    ads.ShowInterstitial();
    EXPECT_TRUE(ads.Panel().visible);
    EXPECT_EQ(ads.Panel().kind, AdKind::Interstitial);
    EXPECT_FALSE(ads.IsInterstitialReady()) << "one load, one show";
    // A rewarded video cannot start over it.
    ads.ShowRewardedVideo("Revive");
    EXPECT_EQ(ads.Panel().kind, AdKind::Interstitial);
    RunSeconds(1.1f);
    EXPECT_FALSE(ads.Panel().visible);
    // Neither a reward nor a rewarded close appears, so the refused video left no trace and was
    // not queued behind the interstitial.
    EXPECT_EQ(calls, (std::vector<std::string>{"interstitial-ready", "interstitial-closed"}));
    EXPECT_EQ(ads.interstitialsShown(), 1);
}

TEST_F(AdMediationTest, WithoutAKeyNothingStarts) {
    ScopedLogCapture log;
    AdMediation& ads = AdMediation::Instance();
    // A key made only of blanks counts as no key. The log capture is created first so that it
    // catches the message from this call.
    ads.Init("  ");
    EXPECT_FALSE(ads.IsInitialized());
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    ads.ShowRewardedVideo("Revive");
    EXPECT_FALSE(ads.Panel().visible);
    EXPECT_TRUE(log.Contains("no application key"));

    // Consent can be recorded without initialisation. It is held as an optional, which keeps a
    // refusal distinct from no answer yet.
    ads.SetConsent(false);
    EXPECT_EQ(ads.Consent(), std::optional<bool>(false));
}

TEST(AdSettingsTest, ParsesTheSettingsText) {
    std::string error;
    auto window = AdSettings::Parse("", false, error);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->ToString(), "fill=1,seconds=5,order=reward-first");
    auto headless = AdSettings::Parse("", true, error);
    EXPECT_EQ(headless->ToString(), "fill=1,seconds=0.5,order=reward-first");
    // Blanks around entries are ignored and the entries may come in any order, while ToString()
    // writes them back in a fixed one.
    auto full = AdSettings::Parse(" order=close-first , fill=0.25,seconds=2 ", true, error);
    ASSERT_TRUE(full) << error;
    EXPECT_EQ(full->ToString(), "fill=0.25,seconds=2,order=close-first");

    struct Bad {
        const char* text;
        const char* message;
    };
    // Common number parsers accept "nan", so it needs its own case: it must be refused as a
    // duration just like a negative value.
    const Bad bad[] = {
        {"fill=2", "fill must be a number from 0 to 1"},
        {"fill=lots", "fill must be a number from 0 to 1"},
        {"seconds=-1", "seconds must be a number of seconds"},
        {"seconds=nan", "seconds must be a number of seconds"},
        {"order=sometimes", "order must be reward-first or close-first"},
        {"volume=3", "unknown ads setting \"volume\""},
        {"fill", "is not name=value"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_FALSE(AdSettings::Parse(b.text, false, error));
        // Only part of the message is compared, so the parser may add context such as the
        // offending entry.
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}
