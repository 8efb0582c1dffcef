/*
 * Reads the designer's settings through one table that ties a JSON name to a function storing the
 * value in a TuningData field. Helpers such as Int, Colour and IntList build the rows from a name,
 * a member pointer and limits, and Settings() assembles them on first use. ReadTuning walks the
 * table over the JSON root, then goes through the root's own member names to find those the table
 * lacks. TuningSettingNames lists the same rows, so a new setting needs its field and one row
 * here.
 */
#include "content/TuningData.h"

#include <functional>
#include <set>

#include "content/CarData.h"

namespace Tavrix::Content {

using Platform::Color;

namespace {

// One row of the table. The type of the field is hidden inside `read`, which lets rows for
// numbers, colours and lists share one vector.
struct Setting {
    const char* name;
    std::function<void(TuningData&, const JsonValue&)> read;
};

// The row captures a member pointer rather than a reference to a field, so it can fill whichever
// TuningData it is handed. The limits travel with it and are passed to the JSON reader at each
// read.
template <class T>
Setting Int(const char* name, T TuningData::*field, int min, int max) {
    return {name, [field, min, max](TuningData& t, const JsonValue& v) { t.*field = v.Int(min, max); }};
}
Setting Float(const char* name, float TuningData::*field, float min, float max) {
    return {name, [field, min, max](TuningData& t, const JsonValue& v) { t.*field = v.Float(min, max); }};
}
Setting Bool(const char* name, bool TuningData::*field) {
    return {name, [field](TuningData& t, const JsonValue& v) { t.*field = v.Bool(); }};
}
Setting Colour(const char* name, Color TuningData::*field) {
    return {name, [field](TuningData& t, const JsonValue& v) { t.*field = ReadColor(v); }};
}
// The list has a fixed length: `count` is passed to Elements as both the least and the greatest
// number of entries. Clearing first keeps a second read into the same object from appending to the
// earlier colours.
Setting Colours(const char* name, std::vector<Color> TuningData::*field, std::size_t count) {
    return {name, [field, count](TuningData& t, const JsonValue& v) {
                (t.*field).clear();
                for (const auto& c : v.Elements(count, count)) (t.*field).push_back(ReadColor(c));
            }};
}
Setting Decal(const char* name, DecalColorPair TuningData::*field) {
    return {name, [field](TuningData& t, const JsonValue& v) {
                (t.*field).activeColor = ReadColor(v["activeColor"]);
                (t.*field).inactiveColor = ReadColor(v["inactiveColor"]);
            }};
}

// A list setting: entries separated by "_", the parts of one entry by "."; every part a whole number.
Setting IntList(const char* name, std::string TuningData::*field, std::size_t parts, std::size_t minEntries) {
    // `parts` is the exact number of parts in an entry, with 0 meaning that the number is free;
    // `minEntries` is the fewest entries the list may have.
    return {name, [field, parts, minEntries](TuningData& t, const JsonValue& v) {
                std::string s = v.String();
                // The field keeps the text as written, not the numbers in it. The parsing below
                // only checks the format and leaves the field alone.
                t.*field = s;
                // The entry checks make sense for a JSON string only; for another kind of value
                // they would judge whatever String() handed back.
                if (!v.IsString()) return;
                std::size_t entries = 0;
                std::size_t start = 0;
                // `<=` rather than `<` catches a trailing separator: for "3_" the second round
                // starts at 2, the size of the string, and finds an empty entry there. An empty
                // string also gives one empty entry, so it fails on that and not on the minimum
                // count.
                while (start <= s.size()) {
                    std::size_t end = s.find('_', start);
                    std::string entry = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
                    std::size_t count = 0;
                    std::size_t p = 0;
                    bool ok = !entry.empty();
                    // The same bound catches a trailing dot: "1.2." has size 4, and its third part
                    // starts at 4 and is empty. The loop also ends at the first bad part.
                    while (ok && p <= entry.size()) {
                        std::size_t dot = entry.find('.', p);
                        std::string part = entry.substr(p, dot == std::string::npos ? std::string::npos : dot - p);
                        // Digits only, so a minus sign or a space makes the part fail.
                        ok = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
                        ++count;
                        if (dot == std::string::npos) break;
                        p = dot + 1;
                    }
                    if (!ok || (parts != 0 && count != parts)) {
                        // The entry number in the message counts from 0. Returning right after it
                        // means these checks give one error at most for a list, about its first
                        // bad entry.
                        v.Error("entry " + std::to_string(entries) + " (\"" + entry + "\") must be " +
                                (parts == 0 ? std::string("whole numbers joined by \".\"")
                                            : std::to_string(parts) + " whole numbers joined by \".\""));
                        return;
                    }
                    ++entries;
                    if (end == std::string::npos) break;
                    start = end + 1;
                }
                // Reached only when the entries are all well formed. With a minimum of 4, as for
                // shopSkinUnlockCosts, "10_20_30" is reported with a count of 3.
                if (entries < minEntries) {
                    v.Error("expected at least " + std::to_string(minEntries) + " entries separated by \"_\", got " +
                            std::to_string(entries));
                }
            }};
}

// The static table is built on the first call and shared after that, which is why a reference can
// be returned. The order of the rows is the order in which values are read and names are listed.
const std::vector<Setting>& Settings() {
    static const std::vector<Setting> settings = {
        Int("brakingMode", &TuningData::brakingMode, 0, 2),
        Int("cameraVariant", &TuningData::cameraVariant, 0, 2),
        Float("cameraDistanceBase", &TuningData::cameraDistanceBase, 1.f, 50.f),
        // The camera height divides the speed by this factor, so it must stay away from 0.
        Float("cameraDistanceFactor", &TuningData::cameraDistanceFactor, 1.f, 1000.f),
        Float("speedBaseValue", &TuningData::speedBaseValue, 1.f, 200.f),
        Float("speedValuePerLevel", &TuningData::speedValuePerLevel, 0.f, 10.f),
        Float("accelerationBaseValue", &TuningData::accelerationBaseValue, 0.05f, 20.f),
        Float("accelerationValuePerLevel", &TuningData::accelerationValuePerLevel, 0.f, 2.f),
        Float("brakeBaseValue", &TuningData::brakeBaseValue, 0.1f, 40.f),
        Float("brakeValuePerLevel", &TuningData::brakeValuePerLevel, 0.f, 4.f),
        Int("baseSpeedPrice", &TuningData::baseSpeedPrice, 0, 1000000),
        Int("speedPricePerLevel", &TuningData::speedPricePerLevel, 0, 1000000),
        Int("baseBrakePrice", &TuningData::baseBrakePrice, 0, 1000000),
        Int("brakePricePerLevel", &TuningData::brakePricePerLevel, 0, 1000000),
        Int("baseAccelerationPrice", &TuningData::baseAccelerationPrice, 0, 1000000),
        Int("accelerationPricePerLevel", &TuningData::accelerationPricePerLevel, 0, 1000000),
        Int("cashEarnedBadRide", &TuningData::cashEarnedBadRide, 0, 1000000),
        Int("cashEarnedOkRide", &TuningData::cashEarnedOkRide, 0, 1000000),
        Int("cashEarnedGoodRide", &TuningData::cashEarnedGoodRide, 0, 1000000),
        Float("clientTimerFactor", &TuningData::clientTimerFactor, 0.1f, 100.f),
        Float("clientTimerLevelFactor", &TuningData::clientTimerLevelFactor, 0.f, 100.f),
        Int("rewardedVideoLevelEndCashMultiplierLowValue", &TuningData::rewardedVideoLevelEndCashMultiplierLowValue, 1,
            20),
        Int("rewardedVideoLevelEndCashMultiplierHighValue", &TuningData::rewardedVideoLevelEndCashMultiplierHighValue,
            1, 20),
        Int("rewardedVideoLevelEndCashMultiplierHighChance", &TuningData::rewardedVideoLevelEndCashMultiplierHighChance,
            0, 100),
        Int("crashesSkipLevel", &TuningData::crashesSkipLevel, 1, 100),
        Float("carDetectDistance", &TuningData::carDetectDistance, 0.f, 200.f),
        Float("obstacleCarSpeed", &TuningData::obstacleCarSpeed, 0.1f, 100.f),
        Float("obstaclePedestrianSpeed", &TuningData::obstaclePedestrianSpeed, 0.1f, 20.f),
        Float("pedestrianJumpChance", &TuningData::pedestrianJumpChance, 0.f, 100.f),
        Bool("enablePedestrians", &TuningData::enablePedestrians),
        Bool("enableMoreThanOneCar", &TuningData::enableMoreThanOneCar),
        Bool("autoStartAI", &TuningData::autoStartAI),
        Int("adFrequencyLevels", &TuningData::adFrequencyLevels, 1, 100),
        Int("adFirstLevelAppear", &TuningData::adFirstLevelAppear, 1, 1000),
        IntList("levelsOrder", &TuningData::levelsOrder, 1, 1),
        IntList("testDriveString", &TuningData::testDriveString, 0, 1),
        IntList("giftRewardsString", &TuningData::giftRewardsString, 5, 1),
        IntList("dealRewardsString", &TuningData::dealRewardsString, 3, 1),
        IntList("shopSkinUnlockCosts", &TuningData::shopSkinUnlockCosts, 1, 4),
        IntList("shopSkinCostIncreases", &TuningData::shopSkinCostIncreases, 1, 4),
        IntList("shopSkinUnlockDirectCosts", &TuningData::shopSkinUnlockDirectCosts, 1, 4),
        Int("shopPaintUnlockDirectCost", &TuningData::shopPaintUnlockDirectCost, 0, 1000000),
        Int("carPanelLayout", &TuningData::carPanelLayout, 0, 2),
        Bool("buySpecificCar", &TuningData::buySpecificCar),
        Bool("showLevelName", &TuningData::showLevelName),
        Bool("showLevelButtons", &TuningData::showLevelButtons),
        Colour("lineColorEmpty", &TuningData::lineColorEmpty),
        Colour("lineColorClient", &TuningData::lineColorClient),
        Colour("starActiveColor", &TuningData::starActiveColor),
        Colour("starInactiveColor", &TuningData::starInactiveColor),
        Colours("progressColors", &TuningData::progressColors, 3),
        Decal("carsDecalColors", &TuningData::carsDecalColors),
        Decal("pedestriansDecalColors", &TuningData::pedestriansDecalColors),
        Colour("goodRideColor", &TuningData::goodRideColor),
        Colour("okRideColor", &TuningData::okRideColor),
        Colour("badRideColor", &TuningData::badRideColor),
        Colour("levelFinnishedColor", &TuningData::levelFinnishedColor),
        Colour("levelCurrentColor", &TuningData::levelCurrentColor),
        Colour("levelUpcomingColor", &TuningData::levelUpcomingColor),
        Colour("color3x", &TuningData::color3x),
        Colour("color2x", &TuningData::color2x),
        Colour("categoryButtonsColorOn", &TuningData::categoryButtonsColorOn),
        Colour("categoryButtonsColorOff", &TuningData::categoryButtonsColorOff),
        Colour("unlockBuyColor", &TuningData::unlockBuyColor),
        Colour("unlockAdColor", &TuningData::unlockAdColor),
        Colours("performanceSliderColors", &TuningData::performanceSliderColors, 5),
        {"dailyRewards",
         [](TuningData& t, const JsonValue& v) {
             t.dailyRewards.clear();
             // A calendar holds 1 to 31 days, stored in the order of the file, so index 0 is day
             // 1.
             for (const auto& day : v.Elements(1, 31)) {
                 DailyRewardData r;
                 r.unit = day.String("unit", "");
                 r.getMoney = day["getMoney"].Bool();
                 r.rewardMoney = day["rewardMoney"].Int(0, 1000000);
                 r.getCar = day["getCar"].Bool();
                 // The index is read whatever getCar says, and its upper limit follows kCarCount,
                 // so adding a car widens the range by itself.
                 r.rewardCarIndex = day["rewardCarIndex"].Int(0, kCarCount - 1);
                 // Both flags may be true together; only a day with neither is reported.
                 if (!r.getMoney && !r.getCar) day.Error("a day's reward gives cash, a car, or both");
                 t.dailyRewards.push_back(r);
             }
         }},
    };
    return settings;
}

}  // namespace

std::vector<std::string> TuningSettingNames() {
    std::vector<std::string> out;
    for (const auto& s : Settings()) out.emplace_back(s.name);
    return out;
}

// Starts from the defaults of the struct and lets each row overwrite its own field. Names are
// collected in the same pass, so the check that follows cannot drift from what was read.
TuningData ReadTuning(const JsonValue& root) {
    TuningData t;
    std::set<std::string> known;
    for (const auto& s : Settings()) {
        known.insert(s.name);
        s.read(t, root[s.name]);
    }
    // The loop above asks only for names in the table, so an extra member in the JSON would go
    // unnoticed without this walk over what the root really holds.
    for (const auto& name : root.MemberNames()) {
        if (!known.count(name)) root[name].Error("not a setting of the game (misspelt?)");
    }
    return t;
}

}  // namespace Tavrix::Content
