// The shipped content files load and keep the rules the game relies on; broken files are refused with a message
// that names the file and the field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "content/CharacterLooks.h"
#include "content/ContentCatalog.h"

using namespace Tavrix::Content;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The path is fixed at build time by the macro. Wrapping it in a std::string lets callers append
// "/" and a file name with plus.
std::string AssetsDir() { return TAVRIX_SOURCE_ASSETS; }

// Loads the shipped content once per process, on the first call, and hands out the same catalog
// afterwards. The expectation sits outside the static initialisers and so runs on each call: a
// content error fails every test that asks for the catalog, not just the first one.
const ContentCatalog& Shipped() {
    // Must be declared before the catalog, whose initialiser fills it.
    static ContentErrors errors;
    static ContentCatalog catalog = LoadContentCatalog(AssetsDir(), errors);
    EXPECT_TRUE(errors.Empty()) << errors.Text();
    return catalog;
}

}  // namespace

TEST(ShippedContent, EveryLevelKeepsTheLayoutRules) {
    const auto& catalog = Shipped();
    // Fatal, so a catalog that loaded nothing stops here instead of passing a loop with no rounds.
    ASSERT_GE(catalog.levels.size(), 30u);
    // Three blocks of ten, so both game scenes and the loading scene between them are crossed.
    EXPECT_EQ(catalog.levels.size() % 10, 0u);
    for (const auto& level : catalog.levels) {
        SCOPED_TRACE(level.file);
        // Everything positioned along the road below, checkpoints and revive checkpoints alike, is
        // a distance measured in the same units as this length.
        const float length = level.route().length();
        EXPECT_GE(length, 600.f);
        EXPECT_LE(length, 1500.f);
        EXPECT_GE(level.clients.size(), 3u);
        EXPECT_LE(level.clients.size(), 8u);
        // Checkpoint i belongs to client i, so the two lists must have equal length. A mismatch
        // ends the test before the checkpoints are walked.
        ASSERT_EQ(level.checkpoints.size(), level.clients.size());
        for (std::size_t i = 0; i < level.checkpoints.size(); ++i) {
            EXPECT_LT(level.checkpoints[i].startPoint, level.checkpoints[i].endPoint);
            if (i > 0) {
                // Equality is allowed: a checkpoint may start exactly where the one before it
                // ends, but not earlier.
                EXPECT_GE(level.checkpoints[i].startPoint, level.checkpoints[i - 1].endPoint);
            }
        }
        // Two units of road must remain behind the last checkpoint. On a road of 700 units, an end
        // at 698 passes and one at 699 fails.
        EXPECT_LE(level.checkpoints.back().endPoint + 2.f, length) << "the finish line must stand on the road";
        // Strictly increasing, so two revive checkpoints can't share an end point. Starting at 1
        // also means that an empty list or a single entry has nothing to compare.
        for (std::size_t i = 1; i < level.reviveCheckpoints.size(); ++i) {
            EXPECT_GT(level.reviveCheckpoints[i].endPoint, level.reviveCheckpoints[i - 1].endPoint);
        }
    }
}

TEST(ShippedContent, HazardsGrowWithTheLevelAndTheFirstLevelTeaches) {
    const auto& levels = Shipped().levels;
    ASSERT_GE(levels.size(), 30u);
    // Counts single hazards rather than groups: a level with two groups of three hazards counts as
    // 6.
    auto hazards = [](const LevelData& l) {
        std::size_t n = 0;
        for (const auto& g : l.obstacleGroups) n += g.hazards.size();
        return n;
    };
    std::size_t firstBlock = 0, lastBlock = 0;
    // Sums the first ten and the last ten levels. With 30 levels the second index runs from 20 to
    // 29; the size check above keeps the subtraction from wrapping and the two blocks from
    // overlapping.
    for (int i = 0; i < 10; ++i) {
        firstBlock += hazards(levels[i]);
        lastBlock += hazards(levels[levels.size() - 10 + i]);
    }
    // Strictly more than double: if the first ten levels hold 20 hazards, the last ten need at
    // least 41. Comparing sums lets a single level be easier than the one before it.
    EXPECT_GT(lastBlock, 2 * firstBlock);

    const auto& first = levels[0];
    // Fatal because both stops are indexed below. Their order matters too: the police stop comes
    // first, the pedestrian stop second.
    ASSERT_EQ(first.tutorial.size(), 2u);
    EXPECT_EQ(first.tutorial[0].kind, TutorialStopData::Kind::Police);
    EXPECT_EQ(first.tutorial[1].kind, TutorialStopData::Kind::Pedestrians);
    // The tutorial volumes only react before the second revive checkpoint.
    ASSERT_GE(first.reviveCheckpoints.size(), 2u);
    EXPECT_LT(first.tutorial[1].position, first.reviveCheckpoints[1].endPoint);
    // The group number is signed and serves as an index on the next line, so a negative one has to
    // end the test here.
    ASSERT_GE(first.tutorial[0].obstacleGroup, 0);
    // Each stop must point at a group whose hazards match its lesson: cars for the police stop,
    // pedestrians for the other.
    EXPECT_EQ(first.obstacleGroups[first.tutorial[0].obstacleGroup].watches(), HazardKind::TrafficCar);
    EXPECT_EQ(first.obstacleGroups[first.tutorial[1].obstacleGroup].watches(), HazardKind::Pedestrian);
}

TEST(ShippedContent, ThirtySixCarsInFourCategoriesOfNine) {
    const auto& cars = Shipped().cars.cars;
    ASSERT_EQ(cars.size(), 36u);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE(cars[i].name);
        // Whole-number division turns the position into the category: cars 0 to 8 give 0, cars 9
        // to 17 give 1, and cars 27 to 35 give 3. Moving a car in the list can therefore break
        // this even if the car itself is unchanged.
        EXPECT_EQ(cars[i].category, static_cast<int>(i / 9));
        EXPECT_GE(cars[i].paints.size(), 12u);
    }
    EXPECT_FALSE(cars[0].locked);
    const auto& catalog = Shipped();
    const std::string speeds = catalog.CarSpeedMaxString();
    // 36 values joined by "_" need 35 separators. A car left out, or a separator at either end,
    // would change the count.
    EXPECT_EQ(std::count(speeds.begin(), speeds.end(), '_'), 35);
}

// ---- broken files ----

namespace {

// The base that the level cases spoil. Its numbers matter to them: legs of 400 and 300 units with
// the bend around 400, a crossing at 300 on the first leg, and three clients with three
// checkpoints, the smallest number allowed. Changing a value here can shift which rule a case
// below breaks. Parsing anew on each call gives each case its own copy.
json ValidLevel() {
    return json::parse(R"({
      "name": "Fixture", "weather": 0, "sceneryseed": 3,
      "route": {"waypoints": [[0, 0], [0, 400], [300, 400]], "cornerRadius": 10},
      "checkpoints": [{"startPoint": 30, "endPoint": 200}, {"startPoint": 230, "endPoint": 380},
                      {"startPoint": 450, "endPoint": 650}],
      "reviveCheckpoints": [{"endPoint": 60}, {"endPoint": 120}, {"endPoint": 180}],
      "clients": [{"look": "chef", "callMessage": "Taxi!", "greetMessage": "Hi", "side": "right"},
                  {"look": "nurse", "callMessage": "Taxi!", "greetMessage": "Hi", "side": "left"},
                  {"look": "student", "callMessage": "Taxi!", "greetMessage": "Hi", "side": "right"}],
      "obstacleGroups": [{"position": 300, "checkpoint": 2, "startCheckpoint": 2,
                          "hazards": [{"kind": "car", "from": "left"}]}]
    })");
}

// One row of the table. The file name chooses both the document to start from and the loader to
// run, and spoil then edits that document in place.
struct BadCase {
    const char* what;
    const char* file;  // under the fixture's assets directory
    std::function<void(json&)> spoil;
    const char* expected;  // the message, after the file's path
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.what; }

// GoogleTest builds a new fixture object for each row, so no folder or document carries over from
// one case to the next.
class BrokenContent : public ::testing::TestWithParam<BadCase> {
protected:
    void SetUp() override {
        // Each case runs in a process of its own under ctest -j: the folder must be unique across processes.
        dir = fs::temp_directory_path() / ("tavrix-content-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        // Creates the parent folder as well. The levels folder must exist beforehand because
        // opening an output stream doesn't create directories.
        fs::create_directories(dir / "levels");
    }
    // Runs even when a fatal assertion has left the test body early, so the folder goes away in
    // that case too.
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary that is flushed and closed at the end of its statement, so the
    // file is complete before a loader opens it. The returned string is the exact path that the
    // expected message must begin with.
    std::string Write(const std::string& name, const json& doc) {
        std::string path = (dir / name).string();
        std::ofstream(path) << doc.dump(1);
        return path;
    }
    // Inside the fixture's tests this hides the free function of the same name. It returns the raw
    // JSON of one shipped file, read anew each time, so a case can spoil it freely. A file that
    // can't be read or parsed throws, which fails the test.
    static json Shipped(const std::string& name) {
        std::ifstream in(AssetsDir() + "/" + name);
        return json::parse(in);
    }

    fs::path dir;
};

}  // namespace

TEST_P(BrokenContent, IsRefusedWithTheFileAndTheField) {
    const BadCase& c = GetParam();
    const std::string name = c.file;
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // name begins with "levels/". Level cases start from the small fixture, the others from the
    // real shipped file.
    json doc = name.rfind("levels/", 0) == 0 ? ValidLevel() : Shipped(name);
    c.spoil(doc);
    const std::string path = Write(name, doc);

    ContentErrors errors;
    bool ok = false;
    if (name.rfind("levels/", 0) == 0) {
        LevelData level;
        // The 7 agrees with the file name 07.json used by the level cases. Default tuning keeps
        // them independent of the shipped settings.
        ok = LoadLevelFile(path, 7, TuningData{}, level, errors);
    } else if (name == "cars.json") {
        CarCatalog cars;
        ok = LoadCarsFile(path, cars, errors);
    } else if (name == "tuning.json") {
        TuningData tuning;
        ok = LoadTuningFile(path, tuning, errors);
    } else if (name == "particles.json") {
        std::map<std::string, ParticlePreset> presets;
        ok = LoadParticlesFile(path, presets, errors);
    } else if (name == "interface.json") {
        // The interface draws on the shipped texts and tuning: only its own file is spoilt.
        TextsData texts;
        TuningData tuning;
        // Fatal, because with broken texts or tuning the interface loader could fail for reasons
        // that have nothing to do with the spoilt file.
        ASSERT_TRUE(LoadTextsFile(AssetsDir() + "/texts.json", texts, errors)) << errors.Text();
        ASSERT_TRUE(LoadTuningFile(AssetsDir() + "/tuning.json", tuning, errors)) << errors.Text();
        InterfaceData interface;
        ok = LoadInterfaceFile(path, texts, tuning, interface, errors);
    } else {
        // Every name not matched above ends up here, which in the table means texts.json. A row
        // for a new kind of file needs its own branch before this one.
        TextsData texts;
        ok = LoadTextsFile(path, texts, errors);
    }
    EXPECT_FALSE(ok);
    // Only the start of a message is compared, so a row may cut its text short, as the one ending
    // in "group", "canvas" does without listing the remaining kinds.
    const std::string expected = path + ": " + c.expected;
    bool found = false;
    // One matching line anywhere is enough, since a single spoilt value can break several rules
    // and the order of the messages is not part of the check.
    for (const auto& line : errors.Lines()) found = found || line.rfind(expected, 0) == 0;
    EXPECT_TRUE(found) << "expected a line starting with\n  " << expected << "\ngot\n" << errors.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenContent,
    ::testing::Values(
        BadCase{"call message of the wrong type", "levels/07.json",
                [](json& d) { d["clients"][2]["callMessage"] = 42; },
                "clients[2].callMessage: expected a string, got 42"},
        BadCase{"name missing", "levels/07.json", [](json& d) { d.erase("name"); }, "name: missing, expected a string"},
        BadCase{"weather out of range", "levels/07.json", [](json& d) { d["weather"] = 3; },
                "weather: expected a whole number from 0 to 1, got 3"},
        BadCase{"a diagonal run", "levels/07.json",
                [](json& d) {
                    // The previous waypoint is (0, 400), so this run changes both coordinates and
                    // follows neither axis.
                    d["route"]["waypoints"][2] = {300, 500};
                },
                "route.waypoints: waypoint 2: the run from the previous waypoint must follow the x or the z axis"},
        BadCase{"a road too short", "levels/07.json",
                [](json& d) {
                    // Nested lists of numbers stay arrays here; nlohmann turns a brace list into
                    // an object only if each element is a pair starting with a string. The single
                    // straight run makes the length exactly 500, with no corner to account for.
                    d["route"]["waypoints"] = {{0, 0}, {0, 500}};
                    d["obstacleGroups"] = json::array();
                    // These pairs start with strings, so this becomes an object. The checkpoint
                    // moves from 450-650 to 400-480 to fit on the 500-unit road while still
                    // starting after the previous one, which ends at 380.
                    d["checkpoints"][2] = {{"startPoint", 400}, {"endPoint", 480}};
                },
                "route: the road is 500 units long; a level must be 600 to 1500"},
        BadCase{"overlapping checkpoints", "levels/07.json", [](json& d) { d["checkpoints"][1]["startPoint"] = 150; },
                "checkpoints[1].startPoint: overlaps the previous checkpoint, which ends at 200"},
        BadCase{"a drop-off past the road", "levels/07.json", [](json& d) { d["checkpoints"][2]["endPoint"] = 695; },
                "checkpoints[2].endPoint: lies past the end of the road"},
        BadCase{"fewer checkpoints than clients", "levels/07.json", [](json& d) { d["checkpoints"].erase(2); },
                "checkpoints: one checkpoint per client: 2 checkpoints for 3 clients"},
        BadCase{"too few clients", "levels/07.json",
                [](json& d) {
                    // A client and a checkpoint go together, leaving two of each. Removing only
                    // the client would also break the rule of one checkpoint per client.
                    d["clients"].erase(2);
                    d["checkpoints"].erase(2);
                },
                "clients: a level has 3 to 8 clients, this one 2"},
        BadCase{"an unknown look", "levels/07.json", [](json& d) { d["clients"][0]["look"] = "alien"; },
                "clients[0].look: no character look named \"alien\""},
        BadCase{"a bad side of the road", "levels/07.json", [](json& d) { d["clients"][1]["side"] = "middle"; },
                "clients[1].side: expected one of \"left\", \"right\", got \"middle\""},
        BadCase{"a crossing on a bend", "levels/07.json", [](json& d) { d["obstacleGroups"][0]["position"] = 396; },
                "obstacleGroups[0].position: lies on a bend of the road"},
        BadCase{"a group of cars and pedestrians", "levels/07.json",
                [](json& d) {
                    // Pushed onto an array, the brace list is appended as one object with two
                    // keys. It becomes hazard 1, next to the car at 0, which is why the message
                    // points at index 1.
                    d["obstacleGroups"][0]["hazards"].push_back({{"kind", "pedestrian"}, {"from", "right"}});
                },
                "obstacleGroups[0].hazards[1].kind: a group holds only cars or only pedestrians"},
        BadCase{"hazards that appear behind the car", "levels/07.json",
                [](json& d) {
                    // The last revive checkpoint moves from 180 to 320, beyond the crossing at
                    // 300, and the group is tied to it by the next line. The order 60, 120, 320
                    // still rises, so the ordering rule is not what fails.
                    d["reviveCheckpoints"][2]["endPoint"] = 320;
                    d["obstacleGroups"][0]["checkpoint"] = 3;
                },
                "obstacleGroups[0].checkpoint: its hazards would appear only after the car has passed the crossing"},
        BadCase{"hazards cleared before the car comes", "levels/07.json",
                [](json& d) {
                    // The crossing stays at 300 while the group moves from checkpoint 2 to 0, so
                    // its hazards belong to a stretch that is over before the car arrives.
                    d["obstacleGroups"][0]["checkpoint"] = 0;
                    d["obstacleGroups"][0]["startCheckpoint"] = 0;
                },
                "obstacleGroups[0].checkpoint: its hazards would be cleared away before the car reaches"},
        BadCase{"revive checkpoints out of order", "levels/07.json",
                [](json& d) { d["reviveCheckpoints"][2]["endPoint"] = 90; },
                "reviveCheckpoints[2].endPoint: must lie after the previous revive checkpoint"},
        BadCase{"a document that is no object", "levels/07.json", [](json& d) { d = "not an object"; },
                "name: missing, expected a string"},
        BadCase{"thirty-five cars", "cars.json", [](json& d) { d["cars"].erase(35); },
                "cars: expected 36 entries, got 35"},
        BadCase{"thirty-seven cars", "cars.json",
                [](json& d) {
                    // The copy lands at index 36, one past the last allowed car, and the next line
                    // gives it a name of its own so that it differs from car 35 in more than
                    // position.
                    d["cars"].push_back(d["cars"][35]);
                    d["cars"][36]["name"] = "Extra";
                },
                "cars: expected 36 entries, got 37"},
        BadCase{"a paint that is no colour", "cars.json", [](json& d) { d["cars"][4]["paints"][3] = "blue"; },
                "cars[4].paints[3]: expected a colour written as \"#rrggbb\", got \"blue\""},
        BadCase{"too few paints", "cars.json", [](json& d) { d["cars"][9]["paints"] = {"#ffffff"}; },
                "cars[9].paints: expected 12 to 64 entries, got 1"},
        BadCase{"a car in the wrong category", "cars.json", [](json& d) { d["cars"][3]["category"] = "Sport"; },
                "cars[3].category: car 3 belongs to Generic"},
        BadCase{"no traffic paints", "cars.json", [](json& d) { d["trafficPaints"] = json::array(); },
                "trafficPaints: expected 1 to 64 entries, got 0"},
        BadCase{"a locked first car", "cars.json", [](json& d) { d["cars"][0]["locked"] = true; },
                "cars[0].locked: the first car is the one a new player drives"},
        BadCase{"a missing setting", "tuning.json", [](json& d) { d.erase("obstacleCarSpeed"); },
                "obstacleCarSpeed: missing, expected a number"},
        BadCase{"a misspelt setting", "tuning.json", [](json& d) { d["obstacleCarSpeeed"] = 3; },
                "obstacleCarSpeeed: not a setting of the game"},
        BadCase{"a camera factor of zero", "tuning.json", [](json& d) { d["cameraDistanceFactor"] = 0; },
                "cameraDistanceFactor: expected a number from 1 to 1000, got 0"},
        BadCase{"a gift entry with four parts", "tuning.json", [](json& d) { d["giftRewardsString"] = "5.1.500.0"; },
                "giftRewardsString: entry 0 (\"5.1.500.0\") must be 5 whole numbers joined by \".\""},
        BadCase{"a daily reward that gives nothing", "tuning.json",
                [](json& d) {
                    // Both flags have to be off, since either cash or a car alone makes a complete
                    // reward.
                    d["dailyRewards"][2]["getMoney"] = false;
                    d["dailyRewards"][2]["getCar"] = false;
                },
                "dailyRewards[2]: a day's reward gives cash, a car, or both"},
        BadCase{"no ride messages", "texts.json", [](json& d) { d["goodMessages"] = json::array(); },
                "goodMessages: expected at least 1 entry, got 0"},
        BadCase{"a particle preset the game uses missing", "particles.json", [](json& d) { d.erase("Rain"); },
                "no preset \"Rain\", which the game uses"},
        BadCase{"a particle material that does not exist", "particles.json",
                [](json& d) { d["Confetti"]["material"] = "glitter"; },
                "Confetti.material: expected one of \"confetti\", \"spark\", \"dust\", \"rain\""},
        BadCase{"a misspelt particle field", "particles.json", [](json& d) { d["Rain"]["startSpeeed"] = 3; },
                "Rain.startSpeeed: not a field of a particle preset"},
        BadCase{"a particle preset that emits nothing", "particles.json",
                [](json& d) { d["ShieldPurple"]["emissionRate"] = 0; }, "ShieldPurple: a preset that emits nothing"},
        // root.children[0] is the start menu, its first child the level panel.
        BadCase{"a widget of an unknown kind", "interface.json",
                [](json& d) { d["root"]["children"][0]["kind"] = "window"; },
                "root.children[0].kind: expected one of \"group\", \"canvas\""},
        BadCase{"a misspelt widget field", "interface.json",
                [](json& d) { d["root"]["children"][0]["children"][0]["colour"] = "red"; },
                "root.children[0].children[0].colour: not a field of an interface node"},
        BadCase{"a colour missing from the palette", "interface.json",
                [](json& d) { d["root"]["children"][0]["children"][0]["color"] = "mauve"; },
                "root.children[0].children[0].color: expected \"#rrggbb\", a palette colour or \"tuning.<colour>\""},
        BadCase{"a tuning colour that does not exist", "interface.json",
                [](json& d) { d["root"]["children"][0]["children"][0]["color"] = "tuning.skyColor"; },
                "root.children[0].children[0].color: \"skyColor\" is not a tuning colour"},
        BadCase{"a widget placed twice", "interface.json",
                [](json& d) { d["root"]["children"][0]["children"][0]["fill"] = 0; },
                "root.children[0].children[0]: expected one of \"at\""},
        BadCase{"an element the interface manager needs renamed", "interface.json",
                [](json& d) { d["root"]["children"][0]["children"][0]["name"] = "LevelPanel"; },
                "root: no element for the interface manager's field \"levelPanel\""},
        BadCase{"an element named twice", "interface.json",
                [](json& d) { d["root"]["children"][0]["children"][0]["children"][0]["name"] = "levelPanel"; },
                "root: the element \"levelPanel\" is named 2 times"},
        BadCase{"a repeat of no count", "interface.json",
                [](json& d) { d["root"]["children"][0]["children"][1]["children"][1]["repeat"] = 0; },
                "root.children[0].children[1].children[1].repeat: expected a whole number from 1 to 100"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "thirty-five
        // cars" becomes thirty_five_cars. Names must also be unique within the suite: two
        // descriptions that differ only in punctuation would collide.
        std::string n = info.param.what;
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can hold.
        for (auto& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST(BrokenContentFiles, SyntaxErrorsAndMissingFilesNameTheFile) {
    ContentErrors errors;
    // The text is passed directly and the path serves only as a label in the message. The stray
    // word is on the third line, hence the line number expected below.
    EXPECT_FALSE(ParseJsonText("{\n  \"name\": \"x\",\n  oops\n}", "assets/levels/07.json", errors));
    // Fatal, so that the first line exists before it is read.
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.Lines()[0].rfind("assets/levels/07.json: line 3, column", 0), 0u) << errors.Text();

    // A separate collector, so that the whole text can be compared with exactly one message.
    ContentErrors missing;
    LevelData level;
    EXPECT_FALSE(LoadLevelFile("/nonexistent/levels/07.json", 7, TuningData{}, level, missing));
    EXPECT_EQ(missing.Text(), "/nonexistent/levels/07.json: cannot open the file");
}

// The nesting is far beyond the limit, and the loader must answer with one ordinary error that
// gives the spot where the limit is crossed.
TEST(BrokenContentFiles, ADocumentNestedTooDeepIsRefusedWhereItGoesTooDeep) {
    fs::path file = fs::temp_directory_path() / ("tavrix-content-deep-" + std::to_string(::getpid()) + ".json");
    {
        // The inner block closes the stream, so the whole document is on disk before it is loaded.
        std::ofstream out(file);
        out << "{\n  \"name\": " << std::string(100000, '[') << std::string(100000, ']') << "\n}";
    }
    ContentErrors errors;
    LevelData level;
    EXPECT_FALSE(LoadLevelFile(file.string(), 7, TuningData{}, level, errors));
    // Removed before the checks, so that a failing one leaves no file behind.
    fs::remove(file);
    ASSERT_EQ(errors.Count(), 1u) << errors.Text();
    EXPECT_NE(errors.Text().find(": line 2, column 138: nested deeper than 128 levels"), std::string::npos)
        << errors.Text();
}

TEST(BrokenContentFiles, AGapInTheLevelNumbersIsReported) {
    fs::path dir = fs::temp_directory_path() / ("tavrix-content-gap-" + std::to_string(::getpid()));
    // Process numbers are reused, so a folder from an interrupted run may still be there, and
    // copy_file throws if its target already exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "levels");
    // The files beside the levels are copied unchanged, so the level folder is the only part that
    // differs from the shipped content.
    for (const char* f : {"cars.json", "tuning.json", "texts.json", "particles.json", "interface.json"})
        fs::copy_file(AssetsDir() + "/" + f, dir / f);
    // Level 3 is left out on purpose. The format pads to two digits, giving 01.json, 02.json and
    // 04.json, as the shipped files are named.
    for (int n : {1, 2, 4}) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.json", n);
        fs::copy_file(AssetsDir() + "/levels/" + name, dir / "levels" / name);
    }
    ContentErrors errors;
    auto catalog = LoadContentCatalog(dir.string(), errors);
    fs::remove_all(dir);
    // The gap is reported against the file that follows it, and the message names the absent
    // number.
    EXPECT_NE(errors.Text().find("04.json: level 03 is missing"), std::string::npos) << errors.Text();
    // Three level files were copied but two are counted: level 4, behind the gap, is left out.
    EXPECT_NE(errors.Text().find("2 levels found; the game ships at least 30"), std::string::npos) << errors.Text();
}
