/*
 * Turns the assets directory into one ContentCatalog and collects problems in a shared error list
 * instead of stopping at the first. LoadContentCatalog reads the single files first, since the
 * interface needs the texts and tuning and the level checks need the tuning, then finds the levels
 * by file name and loads them in order. Each file loader compares the error count before and after
 * its own work, so its result speaks for that file alone even when earlier files already failed.
 */
#include "content/ContentCatalog.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "content/CharacterLooks.h"
#include "content/CrossingReach.h"

namespace Tavrix::Content {

namespace fs = std::filesystem;

namespace {

// The member pointer picks the stat, so the three speed strings share one loop and one car order.
// Numbers use the stream's default format: 10, 12.5 and 15 give "10_12.5_15". No cars give an
// empty text.
std::string JoinStats(const CarCatalog& cars, float CarData::*stat) {
    std::ostringstream out;
    for (std::size_t i = 0; i < cars.cars.size(); ++i) {
        if (i) out << '_';
        out << cars.cars[i].*stat;
    }
    return out.str();
}

// Pads to at least two digits: 7 gives "07.json", 100 gives "100.json". The level scan also uses
// it to test whether a file's name is in the expected form.
std::string LevelFileName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.json", number);
    return name;
}

}  // namespace

std::string ContentCatalog::CarSpeedMaxString() const { return JoinStats(cars, &CarData::speed); }
std::string ContentCatalog::CarSpeedAccelerationString() const { return JoinStats(cars, &CarData::acceleration); }
std::string ContentCatalog::CarSpeedDecelerationString() const { return JoinStats(cars, &CarData::brake); }

std::string ContentCatalog::AdUnlockableCarsString() const {
    std::string out;
    for (std::size_t i = 0; i < cars.cars.size(); ++i)
        out += (i ? "_" : "") + std::string(cars.cars[i].adsToUnlock > 0 ? "1" : "0");
    return out;
}

// Raises the count to at least 1, so a car with no videos to watch also reads "1" here and only
// the "0"/"1" string tells it apart. Counts of 0, 3, 0 give "1_3_1" here and "0_1_0" there.
std::string ContentCatalog::AdUnlockableCarsIndexString() const {
    std::string out;
    for (std::size_t i = 0; i < cars.cars.size(); ++i) {
        out += (i ? "_" : "") + std::to_string(std::max(1, cars.cars[i].adsToUnlock));
    }
    return out;
}

// `out` keeps its old value if the document cannot be loaded, but is overwritten once it is, even
// when the result is false. Use it only after true.
bool LoadLevelFile(const std::string& path, int number, const TuningData& tuning, LevelData& out,
                   ContentErrors& errors) {
    std::size_t before = errors.Count();
    auto doc = LoadJsonFile(path, errors);
    if (!doc) return false;
    LevelContext context;
    // The reader gets the known look names and the car count up front, so it can check a level's
    // references without loading other files.
    for (const auto& name : ClientLookNames()) context.characterLooks.insert(name);
    context.carCount = kCarCount;
    out = ReadLevel(JsonValue(*doc, errors), context);
    out.number = number;
    // Each check runs only if nothing new was reported so far. Judging a half-read level would add
    // follow-on errors that hide the real one.
    if (errors.Count() == before) ValidateLevel(out, path, errors);
    if (errors.Count() == before) ValidateCrossingReach(out, tuning, path, errors);
    return errors.Count() == before;
}

// This loader and the ones below share one pattern: no document means false with `out` untouched;
// otherwise `out` is replaced and the result tells whether reading added errors. With 3 errors
// already listed, one more makes it 4 and the result false.
bool LoadCarsFile(const std::string& path, CarCatalog& out, ContentErrors& errors) {
    std::size_t before = errors.Count();
    auto doc = LoadJsonFile(path, errors);
    if (!doc) return false;
    out = ReadCars(JsonValue(*doc, errors));
    return errors.Count() == before;
}

bool LoadTuningFile(const std::string& path, TuningData& out, ContentErrors& errors) {
    std::size_t before = errors.Count();
    auto doc = LoadJsonFile(path, errors);
    if (!doc) return false;
    out = ReadTuning(JsonValue(*doc, errors));
    return errors.Count() == before;
}

bool LoadTextsFile(const std::string& path, TextsData& out, ContentErrors& errors) {
    std::size_t before = errors.Count();
    auto doc = LoadJsonFile(path, errors);
    if (!doc) return false;
    out = ReadTexts(JsonValue(*doc, errors));
    return errors.Count() == before;
}

bool LoadParticlesFile(const std::string& path, std::map<std::string, ParticlePreset>& out, ContentErrors& errors) {
    std::size_t before = errors.Count();
    auto doc = LoadJsonFile(path, errors);
    if (!doc) return false;
    out = ReadParticlePresets(JsonValue(*doc, errors));
    return errors.Count() == before;
}

// Takes `texts` and `tuning` as finished input, so both files have to be loaded before this one.
bool LoadInterfaceFile(const std::string& path, const TextsData& texts, const TuningData& tuning, InterfaceData& out,
                       ContentErrors& errors) {
    std::size_t before = errors.Count();
    auto doc = LoadJsonFile(path, errors);
    if (!doc) return false;
    out = ReadInterface(JsonValue(*doc, errors), texts, tuning);
    return errors.Count() == before;
}

ContentCatalog LoadContentCatalog(const std::string& assetsDir, ContentErrors& errors) {
    ContentCatalog catalog;
    const std::string dir = assetsDir.empty() ? std::string(".") : assetsDir;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        errors.Add(dir + ": the assets directory does not exist");
        return catalog;
    }
    // The results are ignored on purpose of the flow: a failed file has already added its errors,
    // and going on lets one run report the problems of the others too.
    LoadCarsFile(dir + "/cars.json", catalog.cars, errors);
    LoadTuningFile(dir + "/tuning.json", catalog.tuning, errors);
    LoadTextsFile(dir + "/texts.json", catalog.texts, errors);
    LoadParticlesFile(dir + "/particles.json", catalog.particles, errors);
    LoadInterfaceFile(dir + "/interface.json", catalog.texts, catalog.tuning, catalog.interface, errors);

    // Levels are numbered by file name from 01; the first gap ends the list, and any later file is a mistake.
    const std::string levelsDir = dir + "/levels";
    // Counts upwards from 01 until a file is missing: with 01, 02 and 04 present it stops at 2.
    // The error code overload makes a failed lookup end the count instead of throwing.
    int count = 0;
    while (fs::exists(levelsDir + "/" + LevelFileName(count + 1), ec)) ++count;
    if (fs::is_directory(levelsDir, ec)) {
        for (const auto& entry : fs::directory_iterator(levelsDir, ec)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".json") continue;
            int n = 0;
            // Reading a number is not enough, since sscanf returns 1 even when the text after it
            // differs. Building the name back catches that: "7.json" reads as 7 but should be
            // "07.json".
            if (std::sscanf(name.c_str(), "%d.json", &n) != 1 || LevelFileName(n) != name) {
                errors.Add(levelsDir + "/" + name + ": a level file is named by its two-digit number, like 07.json");
            } else if (n > count) {
                // With 01, 02 and 04 the count is 2, so 04 is reported with "level 03 is missing".
                // The substr keeps the two digits of the file name.
                errors.Add(levelsDir + "/" + name + ": level " + LevelFileName(count + 1).substr(0, 2) +
                           " is missing, so the levels after it cannot be played");
            }
        }
    }
    if (count < kMinLevelCount) {
        errors.Add(levelsDir + ": " + std::to_string(count) + " levels found; the game ships at least " +
                   std::to_string(kMinLevelCount) + " (01.json to " + std::to_string(kMinLevelCount) + ".json)");
    }
    // Levels that fail are left out, so a level's index is its number minus one only when no
    // errors were reported.
    for (int n = 1; n <= count; ++n) {
        LevelData level;
        const std::string path = levelsDir + "/" + LevelFileName(n);
        if (LoadLevelFile(path, n, catalog.tuning, level, errors)) {
            // Checked here because the rule concerns level 1 alone, and LoadLevelFile applies the
            // same checks to every number.
            if (n == 1 && level.tutorial.size() != 2) {
                errors.Add(path, "tutorial", "the first level teaches the police stop and the pedestrian stop");
            }
            catalog.levels.push_back(std::move(level));
        }
    }
    return catalog;
}

}  // namespace Tavrix::Content
