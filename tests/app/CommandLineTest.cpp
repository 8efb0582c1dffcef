/*
 * Checks how argument lists become options or a single error message, without starting the
 * application. Each test passes a list to ParseCommandLine and reads the ParseResult: ok() tells
 * whether the options can be used, and error holds the text for the user. Accepted lists are
 * checked option by option, including settings that one argument implies for another. Refused
 * lists are checked by a fragment of the message, covering malformed values as well as options
 * that need or exclude each other.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using namespace Tavrix::App;

// Mixes both ways of giving a value, --data-dir=/tmp/d and --seed 7, with flags that take none.
// The ads setting is kept as plain text at this stage, while 960x540 is already split into a pair
// of numbers.
TEST(CommandLineTest, GoodOptionsAreParsed) {
    auto r = ParseCommandLine({"--headless", "--frames", "600", "--data-dir=/tmp/d", "--seed", "7", "--autoplay",
                               "--levels", "3", "--ads", "fill=0.5,seconds=1", "--log-level", "error", "--size",
                               "960x540", "--gallery", "out"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.frames, 600);
    EXPECT_EQ(r.options.levels, 3);
    EXPECT_EQ(r.options.seed, 7u);
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_EQ(r.options.ads, "fill=0.5,seconds=1");
    EXPECT_EQ(r.options.logLevel, "error");
    EXPECT_EQ(r.options.windowSize, (std::pair{960, 540}));
    EXPECT_EQ(r.options.galleryDir, "out");
}

TEST(CommandLineTest, TheBalanceReportTakesItsFolderLevelsAndSeed) {
    auto r = ParseCommandLine({"--balance", "out", "--levels", "10", "--seed", "7"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.balanceDir, "out");
    EXPECT_EQ(r.options.levels, 10);
    EXPECT_EQ(r.options.seed, 7u);
}

TEST(CommandLineTest, AutopilotStylesTurnTheAutopilotOn) {
    struct Case {
        std::string value;
        AutopilotStyle style;
        bool videos;
        // Defaults to false, so only the some-videos case has to state it.
        bool declinesSomeRevives = false;
    };
    // A style may be followed by a comma and a word about videos. With some-videos two settings go
    // on together: videos are taken, and the first revive of a level is declined.
    const Case cases[] = {{"careful", AutopilotStyle::Careful, false},
                          {"average", AutopilotStyle::Average, false},
                          {"reckless,videos", AutopilotStyle::Reckless, true},
                          {"reckless,some-videos", AutopilotStyle::Reckless, true, true}};
    for (const auto& c : cases) {
        auto r = ParseCommandLine({"--autopilot", c.value});
        ASSERT_TRUE(r.ok()) << r.error;
        // No --autoplay is passed, so the style alone must have switched it on.
        EXPECT_TRUE(r.options.autoplay) << c.value;
        EXPECT_EQ(r.options.autopilot.style, c.style) << c.value;
        EXPECT_EQ(r.options.autopilot.takesVideos, c.videos) << c.value;
        EXPECT_EQ(r.options.autopilot.declinesFirstReviveOfLevel, c.declinesSomeRevives) << c.value;
    }
}

TEST(CommandLineTest, BadOptionsGetAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string fragment;
    };
    // A missing value and an empty one get different messages: "needs a value" against "got ''".
    // Numbers must be used up to their last character, so 12x is refused despite its valid start,
    // as is 960x54o, which ends in a letter. Being readable as a number is not enough either: nan
    // is refused for seconds, and 40000 lies above the frame rate limit of 1000. The last three
    // cases use sound values and fail on the combination.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames got 'ten'"},
        {{"--frames", "-5"}, "--frames got '-5'"},
        {{"--frames", "12x"}, "--frames got '12x'"},
        {{"--seconds", "nan"}, "--seconds got 'nan'"},
        {{"--fps", "0"}, "--fps got '0'"},
        {{"--fps", "40000"}, "--fps got '40000'; expected a whole number from 1 to 1000"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--log-level", "loud"}, "info, error or off"},
        {{"--autopilot", "wild"}, "careful, average or reckless"},
        {{"--autopilot", "careful,ads"}, "--autopilot got 'careful,ads'"},
        {{"--data-dir", ""}, "--data-dir got ''"},
        {{"--size", "960"}, "--size got '960'"},
        {{"--size", "0x540"}, "--size got '0x540'"},
        {{"--size", "960x54o"}, "--size got '960x54o'"},
        {{"--balance", "out"}, "--balance needs --levels N"},
        {{"--balance", "out", "--levels", "3", "--autopilot", "careful"},
         "--autopilot cannot be combined with --balance"},
        {{"--balance", "out", "--levels", "3", "--data-dir", "d"}, "--data-dir cannot be combined with --balance"},
    };
    for (const auto& c : cases) {
        auto r = ParseCommandLine(c.args);
        EXPECT_FALSE(r.ok()) << c.args[0];
        // Looks for the fragment anywhere in the message, so the wording around it may change
        // freely.
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
    }
}
