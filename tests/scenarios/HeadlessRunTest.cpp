// Whole-game headless runs through the application, as a player's `tavrix --headless ...` would make them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "content/ContentCatalog.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;
using namespace Tavrix::App;

namespace {

// What one run leaves behind: the exit code, and the two output streams as text for the tests to
// search.
struct RunResult {
    int code;
    std::string out, err;
};

// Every Run and Save of one test works on the same data directory, so a second Run goes on from
// what the first one saved. gtest builds a new fixture for each test, so no progress carries over
// between tests.
class HeadlessRunTest : public ::testing::Test {
protected:
    // The process id and the test name together keep test processes running side by side out of
    // each other's directories. Clearing the path first matters because a process id can come
    // round again; a missing path is no error to remove_all.
    HeadlessRunTest() {
        dataDir = fs::temp_directory_path() / ("tavrix-scenario-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
    }
    ~HeadlessRunTest() override { fs::remove_all(dataDir); }

    // The fixed options go behind the test's own, and the seed is the same for each run. A command
    // line that does not parse is reported by EXPECT_TRUE without ending the call. The application
    // lives only inside this call, so later runs see just what it wrote to disk.
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--headless", "--data-dir", dataDir.string(), "--log-level", "off", "--seed", "3"});
        ParseResult parsed = ParseCommandLine(args);
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        std::ostringstream out, err;
        Application app(parsed.options);
        int code = app.Run(out, err);
        return {code, out.str(), err.str()};
    }

    // Starts a second application on the same directory to print the save, one tab-separated line
    // a value: store, key, type, value. The exit code is dropped, so a failed print shows up as a
    // line the caller cannot find.
    std::string Save() {
        ParseResult parsed = ParseCommandLine({"--print-save", "--data-dir", dataDir.string()});
        std::ostringstream out, err;
        Application(parsed.options).Run(out, err);
        return out.str();
    }

    // A file that cannot be opened reads as an empty string, so a search in it finds nothing and
    // the test fails there.
    std::string ReadFile(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static std::vector<int> Fares(const std::string& out) {
        std::vector<int> fares;
        // The regex iterator keeps a pointer to its regex, so the regex has to be a named object
        // that outlives the loop.
        std::regex fare("fare ([0-9]+)");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), fare); it != std::sregex_iterator(); ++it) {
            fares.push_back(std::stoi((*it)[1]));
        }
        return fares;
    }

    // Tests may point this elsewhere for a while, but must put it back: the destructor removes
    // whatever path it holds at the end.
    fs::path dataDir;
};

}  // namespace

TEST_F(HeadlessRunTest, AFreshInstallBootsToTheStartMenuAndRecordsItsStart) {
    // No autopilot and no input script is given, so the start events and the tutorial flag checked
    // below must come from booting alone.
    RunResult r = Run({"--frames", "600"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("level 1 ready: "), std::string::npos) << r.out;
    const std::string analytics = ReadFile(dataDir / "analytics.jsonl");
    EXPECT_NE(analytics.find(R"("kind":"progression","status":"start","name":"Level 1")"), std::string::npos);
    EXPECT_NE(analytics.find(R"("kind":"level","event":"start","level":1)"), std::string::npos);
    EXPECT_NE(Save().find("save1\ttutorial\tbool\ttrue"), std::string::npos);
}

TEST_F(HeadlessRunTest, TheAutopilotFinishesLevelsAndTheNextRunGoesOnWithTheWalletKept) {
    RunResult first = Run({"--autoplay", "--levels", "2"});
    ASSERT_EQ(first.code, 0) << first.err << first.out;
    EXPECT_NE(first.out.find("level 1 complete: wallet "), std::string::npos);
    EXPECT_NE(first.out.find("level 2 complete: wallet "), std::string::npos);
    // Six fares over both levels together; how they divide between the two is left open.
    EXPECT_EQ(Fares(first.out).size(), 6u) << first.out;
    std::smatch wallet;
    // The match refers to the characters of first.out, so that string must stay unchanged until
    // wallet[1] is read below.
    ASSERT_TRUE(std::regex_search(first.out, wallet, std::regex("level 2 complete: wallet ([0-9]+)")));

    RunResult second = Run({"--frames", "300"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_NE(second.out.find("level 3 ready: "), std::string::npos) << second.out;
    // The closing newline pins the whole number: without it a wallet of 120 would also be found in
    // a saved 1205.
    EXPECT_NE(Save().find("save1\tcoins\tint\t" + wallet[1].str() + "\n"), std::string::npos);
}

TEST_F(HeadlessRunTest, TheAutopilotSpendsBetweenLevelsAndTheNextRunDrivesWhatItBought) {
    RunResult first = Run({"--autoplay", "--levels", "15"});
    ASSERT_EQ(first.code, 0) << first.err << first.out;
    std::smatch upgrade;
    ASSERT_TRUE(std::regex_search(first.out, upgrade, std::regex("bought (speed|brake|acceleration) upgrade level")))
        << first.out;
    // The last car it got is the one it drives next.
    std::string lastCar;
    // The name may hold letters and spaces only and ends at the comma; a car with a digit or a
    // hyphen in its name would not be matched.
    const std::regex newCar("new car ([A-Za-z ]+), wallet");
    for (auto it = std::sregex_iterator(first.out.begin(), first.out.end(), newCar); it != std::sregex_iterator();
         ++it) {
        lastCar = (*it)[1];
    }
    ASSERT_FALSE(lastCar.empty()) << first.out;

    RunResult second = Run({"--frames", "300"});
    ASSERT_EQ(second.code, 0) << second.err;
    std::smatch driving;
    ASSERT_TRUE(std::regex_search(
        second.out, driving,
        std::regex("level 16: driving ([A-Za-z ]+), upgrades speed ([0-9]+) brake ([0-9]+) acceleration ([0-9]+)")))
        << second.out;
    EXPECT_EQ(driving[1].str(), lastCar);
    // Three upgrades at level 1 add up to exactly 3, so a larger sum needs at least one of them to
    // be at level 2 or above.
    EXPECT_GT(std::stoi(driving[2]) + std::stoi(driving[3]) + std::stoi(driving[4]), 3);
    const std::string save = Save();
    EXPECT_NE(save.find("save1\tspeedUpgradeLevel\tint\t" + driving[2].str() + "\n"), std::string::npos) << save;
    EXPECT_NE(save.find("save1\tbrakeUpgradeLevel\tint\t" + driving[3].str() + "\n"), std::string::npos);
}

TEST_F(HeadlessRunTest, RemoteValuesAreUsedOnTheFirstLaunchOnlyAndRemembered) {
    // The directory must be there before the file is written, since an ofstream does not create
    // directories.
    fs::create_directories(dataDir);
    const fs::path remote = dataDir / "remote.json";
    // The unnamed stream closes at the end of this statement, so the file is complete before Run
    // reads it. All three rates are equal, so the comparison below does not hang on which of them
    // the ride earns.
    std::ofstream(remote) << R"({"CASH_EARNED_BAD_RIDE": 5000, "CASH_EARNED_OK_RIDE": 5000,
                                 "CASH_EARNED_GOOD_RIDE": 5000})";
    RunResult online = Run({"--autoplay", "--levels", "1", "--remote-config", remote.string()});
    ASSERT_EQ(online.code, 0) << online.err;
    EXPECT_NE(Save().find("save2\tremoteConfigs\tbool\ttrue"), std::string::npos);

    fs::path offlineDir = dataDir / "offline";
    // Run takes its directory from dataDir, so the swap gives the offline game a fresh one without
    // the online save. It is swapped back before any ASSERT can leave the test, and the offline
    // directory lies inside the outer one and is removed with it.
    std::swap(dataDir, offlineDir);
    RunResult offline = Run({"--autoplay", "--levels", "1"});
    std::swap(dataDir, offlineDir);
    ASSERT_EQ(offline.code, 0) << offline.err;
    ASSERT_FALSE(Fares(online.out).empty());
    ASSERT_FALSE(Fares(offline.out).empty());
    EXPECT_GT(Fares(online.out)[0], Fares(offline.out)[0]) << "the remote fare rates were used";

    // The second launch keeps its saved progress and does not fetch: the source is gone and nothing complains.
    fs::remove(remote);
    RunResult later = Run({"--frames", "300", "--remote-config", remote.string()});
    EXPECT_EQ(later.code, 0) << later.err;
    EXPECT_NE(later.out.find("level 2 ready: "), std::string::npos) << later.out;
}

TEST_F(HeadlessRunTest, EveryLevelOrderGivesLevelsTheAutopilotFinishes) {
    // The first positions of each order: the first level is built before the remote order arrives.
    std::string reversed;
    // Builds "30_29_" and so on down to "2_1", with no separator after the last number.
    for (int level = 30; level >= 1; --level) reversed += std::to_string(level) + (level > 1 ? "_" : "");
    const std::string orders[] = {"2_3_1", "5_4_3_2_1", "27_17_12_11_24", reversed};
    const fs::path base = dataDir;
    for (const std::string& order : orders) {
        // A directory for each order makes each run start at level 1. The name uses the first 12
        // characters, so "27_17_12_11_24" becomes "order-27_17_12_11_"; two orders that agree that
        // far would share a save.
        dataDir = base / ("order-" + order.substr(0, 12));
        fs::create_directories(dataDir);
        const fs::path remote = dataDir / "remote.json";
        // The raw strings close around the order, giving for instance {"LEVELS_ORDER": "2_3_1"}.
        std::ofstream(remote) << R"({"LEVELS_ORDER": ")" << order << R"("})";
        RunResult r = Run({"--autoplay", "--levels", "2", "--seconds", "600", "--remote-config", remote.string()});
        // EXPECT instead of ASSERT, so a failing order neither stops the others nor skips putting
        // dataDir back after the loop.
        EXPECT_EQ(r.code, 0) << order << "\n" << r.err << r.out;
        EXPECT_NE(r.out.find("level 2 complete: wallet "), std::string::npos) << order << "\n" << r.out;
    }
    dataDir = base;
}

// Every level's crossings lie close to a passenger's stop on some of them (the second and fourth have no other kind):
// a player who never brakes runs into their traffic and pedestrians all the same, at every crossing after the first
// level's tutorial, and each crash is a level fail.
TEST_F(HeadlessRunTest, APlayerWhoNeverBrakesRunsIntoTheCrossingHazardsOfEveryLevel) {
    constexpr int kLevels = 7;
    RunResult r = Run({"--autopilot", "reckless,videos", "--levels", std::to_string(kLevels)});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    Tavrix::Content::ContentErrors errors;
    // The crossing positions come from the source assets, to be compared with the metres the run
    // prints.
    const auto catalog = Tavrix::Content::LoadContentCatalog(TAVRIX_SOURCE_ASSETS, errors);
    ASSERT_TRUE(errors.Empty()) << errors.Text();
    const std::string analytics = ReadFile(dataDir / "analytics.jsonl");
    int crashes = 0;
    for (int level = 1; level <= kLevels; ++level) {
        const std::regex lines("level " + std::to_string(level) + ": crashed into a (car|pedestrian) at ([0-9]+) m");
        // Each crash is put down to the crossing nearest to where it happened.
        const auto& groups = catalog.levels[static_cast<std::size_t>(level - 1)].obstacleGroups;
        // A set, because several crashes at one crossing count once here, while found counts each
        // of them.
        std::set<std::size_t> crossingsHit;
        int found = 0;
        for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), lines); it != std::sregex_iterator(); ++it) {
            const float at = std::stof((*it)[2]);
            // With crossings at 100 and 180, a crash at 130 is 30 from the first and 50 from the
            // second, so it goes to index 0.
            const auto nearest = std::min_element(groups.begin(), groups.end(), [at](const auto& a, const auto& b) {
                return std::fabs(a.position - at) < std::fabs(b.position - at);
            });
            crossingsHit.insert(static_cast<std::size_t>(nearest - groups.begin()));
            ++found;
        }
        EXPECT_GE(found, 1) << "level " << level << "\n" << r.out;
        if (level > 1) {
            EXPECT_EQ(crossingsHit.size(), groups.size()) << "level " << level << "\n" << r.out;
        }
        // The colon after the number keeps level 1 from matching an event of level 10.
        const std::string fail = R"("name":"LevelFail:Level:)" + std::to_string(level) + ":";
        EXPECT_NE(analytics.find(fail), std::string::npos) << "level " << level;
        crashes += found;
    }
    // Counted over all levels, the fail events must equal the crash lines, so neither a doubled
    // event nor one for a level past the last goes unnoticed.
    const std::regex fails(R"("name":"LevelFail:Level:[0-9]+:)");
    EXPECT_EQ(std::distance(std::sregex_iterator(analytics.begin(), analytics.end(), fails), {}), crashes);
}

TEST_F(HeadlessRunTest, ADefaultOfflineRunLogsNoErrorBeyondWhatIsNotBuiltYet) {
    // The capture has to exist before the run, or the lines logged at start-up would be missed.
    Tavrix::Platform::ScopedLogCapture log;
    RunResult r = Run({"--autoplay", "--levels", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const auto& line : log.Lines()) {
        // Subsystems not built yet say so; everything else a plain offline game does is no error.
        const bool notBuiltYet = line.text.find("cannot reach") != std::string::npos;
        // ADD_FAILURE does not end the test, so one run lists all the unexpected errors.
        if (line.level == Tavrix::Platform::LogLevel::Error && !notBuiltYet) ADD_FAILURE() << line.text;
    }
}

TEST_F(HeadlessRunTest, BadInputFromOutsideGetsAClearMessage) {
    fs::create_directories(dataDir);
    const fs::path script = dataDir / "bad.input";
    std::ofstream(script) << "hold 1.0 2.0\nhold soon\n";
    RunResult r = Run({"--input", script.string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("bad.input:2:"), std::string::npos) << r.err;

    // Run expects the parser to accept its arguments, so here and for the ads below the bad value
    // must be turned down by the application itself, with exit code 2.
    RunResult clock = Run({"--clock", "tomorrow"});
    EXPECT_EQ(clock.code, 2);
    EXPECT_NE(clock.err.find("--clock"), std::string::npos);

    RunResult ads = Run({"--ads", "fill=lots"});
    EXPECT_EQ(ads.code, 2);
    EXPECT_NE(ads.err.find("--ads"), std::string::npos);
}
