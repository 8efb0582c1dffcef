// What a whole headless run reports to the analytics services: every line of analytics.jsonl is one JSON object
// whose event is one the game's catalogue of events names, with the fields its kind carries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"

namespace fs = std::filesystem;
using namespace Tavrix::App;

namespace {

// The catalogue of events, by kind: design event names as patterns (numbers vary), named events exactly.
const std::vector<std::regex>& DesignPatterns() {
    // The patterns are compiled once, on the first call, and kept for the whole program, since
    // Problem tries them on every design event it reads.
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> p;
        // Each pattern has to match the whole name, so none needs anchors. Spaces count:
        // "LevelStart: Level:4:2" fits and "LevelStart:Level:4:2" does not. The last number of
        // LevelFail may be negative. Neighbouring literals without a comma between them join into
        // one pattern, so the list of rewards is a single entry spread over three lines.
        for (const char* exact :
             {"LevelStart: Level:[0-9]+:[0-9]+", "LevelComplete:Level:[0-9]+:[0-9]+",
              "LevelFail:Level:[0-9]+:[0-9]+:-?[0-9]+", "Rewarded:SessionFirstWatched:[A-Za-z]* [0-9.e+-]+",
              "Rewarded:(Revive Reward|Money Reward|Blower Reward|Money Try Offer Reward|ResetChallenges Reward|"
              "Paint Reward|Unlock Car|Deal|Skip Level|Multiply Reward|Random Car Reward|Alternative Car Reward|"
              "Brake Upgrade Reward|speed Upgrade Reward|acceleration Upgrade Reward):Watched",
              "UI:FirstButtonClicked:.+", "UI:Shop:(Clicked|BuyCar|BuyRandom|BuyPaint)", "UI:Settings:Clicked"}) {
            p.emplace_back(exact);
        }
        return p;
    }();
    return patterns;
}

const std::set<std::string>& NamedEvents() {
    // Looked up by exact name, so a near miss such as "rating_4" is refused. An event added to the
    // game has to be added here as well, or the run below fails on it.
    static const std::set<std::string> names = {"rewarded_event",
                                                "revive_rewarded",
                                                "money_shop_rewarded",
                                                "blower_rewarded",
                                                "money_tryoffer_rewarded",
                                                "reset_challenges_rewarded",
                                                "paint_rewarded",
                                                "unlock_car_rewarded",
                                                "deal_rewarded",
                                                "skip_level_rewarded",
                                                "level_complete_rewarded",
                                                "random_car_rewarded",
                                                "alternative_car_rewarded",
                                                "brake_upgrade_rewarded",
                                                "speed_upgrade_rewarded",
                                                "acceleration_upgrade_rewarded",
                                                "InterstitialLevelComplete",
                                                "InterstitialGameOver",
                                                "interstitial_event",
                                                "activation_event",
                                                "trycar_event",
                                                "complete_all_challenges",
                                                "rating_1",
                                                "rating_2",
                                                "rating_3"};
    return names;
}

// Empty when the line is a catalogue event with its kind's fields; else what is wrong with it.
std::string Problem(const std::string& line) {
    // With the last argument false, a line that does not parse yields a discarded value instead of
    // an exception, so a broken line becomes an ordinary answer. The object check comes before any
    // field is read, because value() throws on anything but an object.
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.is_object()) return "not a JSON object";
    if (!e.contains("t") || !e["t"].is_number()) return "no time";
    // A missing text field reads as "" and is then refused by the check of its kind. A missing
    // kind matches no branch and ends at the last return.
    const std::string kind = e.value("kind", "");
    const std::string service = e.value("service", "");
    const std::string name = e.value("name", "");
    if (kind == "progression") {
        static const std::regex level("Level [0-9]+");
        const std::string status = e.value("status", "");
        if (service != "progression") return "a progression event from the " + service + " service";
        if (!std::regex_match(name, level)) return "progression of '" + name + "'";
        if (status != "start" && status != "complete" && status != "fail") return "progression status " + status;
        // A start carries no score and needs none. Complete and fail need a whole number: 120
        // passes, while 120.0 is parsed as a floating-point value and is refused.
        if (status != "start" && !(e.contains("score") && e["score"].is_number_integer())) return "no score";
        return "";
    }
    if (kind == "design") {
        if (service != "progression") return "a design event from the " + service + " service";
        // One matching pattern is enough. The refusal is returned only after all of them have
        // failed, so the order of the list does not matter.
        for (const std::regex& pattern : DesignPatterns()) {
            if (std::regex_match(name, pattern)) return "";
        }
        return "design event '" + name + "' is not in the catalogue";
    }
    if (kind == "named") {
        if (service != "events") return "a named event from the " + service + " service";
        return NamedEvents().count(name) ? "" : "named event '" + name + "' is not in the catalogue";
    }
    // These events carry their action in "event" and not in "name", and the level has to be a
    // whole number: "end" with level 4 passes, while "end" without a level does not.
    if (kind == "level") {
        const std::string event = e.value("event", "");
        if (event != "start" && event != "up" && event != "end") return "level event '" + event + "'";
        if (!e.contains("level") || !e["level"].is_number_integer()) return "a level event without its level";
        return "";
    }
    return "kind '" + kind + "'";
}

}  // namespace

TEST(AnalyticsCatalogueTest, ARecklessRunTakingEveryVideoReportsOnlyCatalogueEventsAsJsonLines) {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder. Anything left under that name is removed first, so only the lines of this run are
    // read.
    const fs::path dataDir = fs::temp_directory_path() / ("tavrix-analytics-" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    // Five levels of reckless driving with videos taken make the game report many kinds of event,
    // and the fixed seed gives each run the same starting point.
    ParseResult parsed = ParseCommandLine({"--headless", "--autopilot", "reckless,videos", "--levels", "5",
                                           "--data-dir", dataDir.string(), "--log-level", "off", "--seed", "3"});
    // The options are used only after this check, so a refused command line stops the test with
    // the parser's own message.
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    std::ostringstream out, err;
    // The Application is a temporary that is destroyed when this statement ends, before the file
    // is opened for reading. Both output streams are captured, and the error text is printed if
    // the exit code is not 0.
    ASSERT_EQ(Application(parsed.options).Run(out, err), 0) << err.str();

    std::ifstream file(dataDir / "analytics.jsonl");
    ASSERT_TRUE(file) << "no analytics.jsonl";
    std::string line;
    int lines = 0, levelStarts = 0, ratings = 0;
    while (std::getline(file, line)) {
        ++lines;
        // A failed line does not end the loop, so one run lists every line outside the catalogue
        // with its number and its reason.
        EXPECT_EQ(Problem(line), "") << "line " << lines << ": " << line;
        // The comparison adds 1 or 0. It searches the raw text, so it relies on JSON written
        // without a space after the colon. Progression events name their start under "status", so
        // they are not counted here as a second start.
        levelStarts += line.find("\"event\":\"start\"") != std::string::npos;
        // The opening quote is part of the search, so only a value that begins with "rating_"
        // counts, whatever the number after it.
        ratings += line.find("\"rating_") != std::string::npos;
    }
    // A lower bound and not an exact count, which leaves room for a level that is started more
    // than once.
    EXPECT_GE(levelStarts, 5) << "every level start is reported";
    EXPECT_GT(ratings, 0) << "rides are rated";
    fs::remove_all(dataDir);
}

// The checker itself: what it must refuse.
TEST(AnalyticsCatalogueTest, LinesOutsideTheCatalogueAreRefused) {
    struct Case {
        const char* line;
        bool accepted;
    };
    // The refused lines fail for five different reasons: an unlisted rating, a LevelStart without
    // its space, a design event that no pattern covers, a completed level without a score, and
    // JSON without its closing brace. The accepted ones show that a first-watched reward may carry
    // a decimal number and that a failed level needs its score.
    const Case cases[] = {
        {R"({"t":1,"service":"progression","kind":"design","name":"LevelFail:Level:4:2:7"})", true},
        {R"({"t":1,"service":"progression","kind":"design","name":"Rewarded:SessionFirstWatched:MultiplyReward 95.5"})",
         true},
        {R"({"t":1,"service":"progression","kind":"progression","status":"fail","name":"Level 4","score":120})", true},
        {R"({"t":1,"service":"events","kind":"level","event":"end","level":4})", true},
        {R"({"t":1,"service":"events","kind":"named","name":"rating_4"})", false},
        {R"({"t":1,"service":"progression","kind":"design","name":"LevelStart:Level:4:2"})", false},
        {R"({"t":1,"service":"progression","kind":"design","name":"Gift:Granted:Level:5"})", false},
        {R"({"t":1,"service":"progression","kind":"progression","status":"complete","name":"Level 4"})", false},
        {R"({"t":1,"service":"events","kind":"named","name":"rating_3")", false},
    };
    // Only whether there is a problem is compared, not its wording, so the messages can change
    // freely.
    for (const Case& c : cases) EXPECT_EQ(Problem(c.line).empty(), c.accepted) << c.line;
}
