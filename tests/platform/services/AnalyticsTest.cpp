// Analytics lines in analytics.jsonl, the progression submission switch, and the thin social SDK and haptics.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "platform/services/SocialSdk.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;
namespace fs = std::filesystem;

namespace {

// Drives the shared Analytics, SocialSdk and Haptics instances and checks what they write, count
// or pass on. The fixture points Analytics at a directory of its own, so a test logs events and
// then compares the JSON lines on disk with the events kept in memory and the suppressed count.
// Switches and hooks sit on shared or static state, so a test that changes one puts it back before
// it ends.
class AnalyticsTest : public Tavrix::Testing::TestWorld {
protected:
    // The process id keeps test programs running side by side apart, and clearing the directory
    // first drops lines left by an earlier run that had the same id.
    AnalyticsTest() : dir(fs::temp_directory_path() / ("tavrix-analytics-" + std::to_string(getpid()))) {
        fs::remove_all(dir);
        Analytics::SetDefaultDataDirectory(dir.string());
    }
    ~AnalyticsTest() override {
        // Analytics lets go of the directory before it is deleted, so nothing that runs later is
        // pointed at a removed path.
        Analytics::SetDefaultDataDirectory("");
        fs::remove_all(dir);
    }

    // Reads the file afresh on each call. A file that was never written gives an empty list,
    // because the first getline fails.
    std::vector<std::string> Lines() const {
        std::ifstream in(dir / Analytics::fileName);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir;
};

}  // namespace

TEST_F(AnalyticsTest, EveryEventIsOneJsonLineOfItsShape) {
    Analytics& analytics = Analytics::Instance();
    analytics.InitializeProgression();
    // Moves the clock once, before the first event. No frame runs between the events, so all nine
    // lines carry the same "t" of 1.5.
    RunSeconds(1.5f);
    analytics.NewProgressionEvent(ProgressionStatus::Start, "Level 4");
    analytics.NewProgressionEvent(ProgressionStatus::Complete, "Level 4", 120);
    // A score of 0 must still be written, while the Start event, which was given no score, must
    // have no "score" field: absent and zero are different.
    analytics.NewProgressionEvent(ProgressionStatus::Fail, "Level 5", 0);
    analytics.NewDesignEvent("LevelStart: Level:4:0");
    analytics.LogEvent("rating_3");
    analytics.LogEvent("trycar_event", {{"car", "12"}});
    analytics.LogLevelStart(4);
    analytics.LogLevelUp(4);
    analytics.LogLevelEnd(5);

    const std::vector<std::string> expected = {
        R"({"t":1.5,"service":"progression","kind":"progression","status":"start","name":"Level 4"})",
        R"({"t":1.5,"service":"progression","kind":"progression","status":"complete","name":"Level 4","score":120})",
        R"({"t":1.5,"service":"progression","kind":"progression","status":"fail","name":"Level 5","score":0})",
        R"({"t":1.5,"service":"progression","kind":"design","name":"LevelStart: Level:4:0"})",
        R"({"t":1.5,"service":"events","kind":"named","name":"rating_3"})",
        R"({"t":1.5,"service":"events","kind":"named","name":"trycar_event","params":{"car":"12"}})",
        R"({"t":1.5,"service":"events","kind":"level","event":"start","level":4})",
        R"({"t":1.5,"service":"events","kind":"level","event":"up","level":4})",
        R"({"t":1.5,"service":"events","kind":"level","event":"end","level":5})",
    };
    auto lines = Lines();
    // Compares whole lines as text, so field order and number format are pinned too, not just the
    // values.
    EXPECT_EQ(lines, expected);
    for (const auto& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line;

    ASSERT_EQ(analytics.Events().size(), expected.size());
    EXPECT_EQ(analytics.Events()[1].score, std::optional<int>(120));
    EXPECT_EQ(analytics.Events()[8].level, 5);
    EXPECT_EQ(analytics.CountNamed("named", "rating_3"), 1);
}

TEST_F(AnalyticsTest, TheSwitchSuppressesOnlyTheProgressionService) {
    Analytics& analytics = Analytics::Instance();
    // Two of the next four calls, the progression and the design event, are dropped. With the
    // design event sent after switching on again, three lines remain: named, level and design.
    analytics.SetEnabledEventSubmission(false);
    analytics.NewProgressionEvent(ProgressionStatus::Start, "Level 1");
    analytics.NewDesignEvent("UI:Shop:Clicked");
    analytics.LogEvent("interstitial_event");
    analytics.LogLevelStart(1);
    analytics.SetEnabledEventSubmission(true);
    analytics.NewDesignEvent("UI:Settings:Clicked");

    auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // LogLevelStart(1) still writes its line, but as "level":1 in lower case, so this search finds
    // only a leaked progression event.
    for (const auto& line : lines) EXPECT_EQ(line.find("Level 1"), std::string::npos);
    EXPECT_EQ(lines[0].find("\"service\":\"events\""), lines[0].find("\"service\""));
    EXPECT_NE(lines[2].find("UI:Settings:Clicked"), std::string::npos);
    EXPECT_EQ(analytics.Events().size(), 3u);
    EXPECT_EQ(analytics.suppressedCount(), 2);
}

TEST_F(AnalyticsTest, EventsAppendAcrossLaunchesAndAnUnwritableFileKeepsThemInMemory) {
    Analytics::Instance().LogEvent("activation_event");
    {
        // A separate instance with the same default directory stands for the next launch; two
        // lines in the end prove it appended and did not truncate.
        Analytics second;
        second.LogEvent("rewarded_event");
    }
    EXPECT_EQ(Lines().size(), 2u);

    ScopedLogCapture log;
    Analytics blocked;
    // No directory can be created under /proc, not even by root, so the write fails on every
    // machine that runs this.
    blocked.SetOutputPath("/proc/tavrix-none/analytics.jsonl");
    blocked.LogEvent("a");
    blocked.LogEvent("b");
    EXPECT_EQ(blocked.Events().size(), 2u);
    EXPECT_EQ(log.ErrorCount(), 1) << "logged once, not once per event";
}

TEST_F(AnalyticsTest, SocialSdkInitialisesOnTheNextFrameAndCountsActivations) {
    SocialSdk& sdk = SocialSdk::Instance();
    int initialised = 0;
    sdk.ActivateApp();  // too early: the SDK drops it
    sdk.Initialize([&] {
        ++initialised;
        // The SDK must already accept activations while its callback runs; otherwise this call
        // would be dropped like the early one.
        SocialSdk::Instance().ActivateApp();
    });
    EXPECT_FALSE(sdk.IsInitialized());
    Step(1);
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(initialised, 1);
    sdk.ActivateApp();  // a resume
    // Three calls were made outside or inside the callback, but the first came before Initialize,
    // which leaves two.
    EXPECT_EQ(sdk.activationCount(), 2);
    EXPECT_EQ(sdk.initializeCount(), 1);
}

TEST_F(AnalyticsTest, HapticsAreRecordedAndReachARumbleHookUnlessDisabled) {
    Haptics& haptics = Haptics::Instance();
    haptics.Light();
    std::vector<HapticKind> rumbled;
    // The hook refers to the local vector, so it has to be removed before this test returns.
    Haptics::SetRumbleHook([&](HapticKind k) {
        rumbled.push_back(k);
        return true;
    });
    haptics.Success();
    haptics.SetEnabled(false);
    for (HapticKind kind : {HapticKind::Light, HapticKind::Success, HapticKind::Failure}) haptics.Play(kind);
    haptics.SetEnabled(true);
    haptics.Failure();
    Haptics::SetRumbleHook({});

    // Light, Success and Failure are recorded; the three plays made while disabled leave no record
    // and never reach the hook. Light came before the hook was set, hence not rumbled.
    ASSERT_EQ(haptics.PlayedHaptics().size(), 3u);
    EXPECT_FALSE(haptics.PlayedHaptics()[0].rumbled);
    EXPECT_TRUE(haptics.PlayedHaptics()[2].rumbled);
    EXPECT_EQ(rumbled, (std::vector<HapticKind>{HapticKind::Success, HapticKind::Failure}));
    EXPECT_EQ(haptics.Count(HapticKind::Light), 1);

    // A long run keeps only the recent ones: the oldest go first.
    for (std::size_t i = 0; i < Haptics::kRecentHaptics; ++i) haptics.Failure();
    // Three older entries plus kRecentHaptics new ones exceed the limit by three, so exactly the
    // older three have been pushed out.
    ASSERT_EQ(haptics.PlayedHaptics().size(), Haptics::kRecentHaptics);
    EXPECT_EQ(haptics.Count(HapticKind::Light), 0);
    EXPECT_EQ(haptics.Count(HapticKind::Success), 0);
}
