/*
 * Turns a level's figures into one line of JSON and back, with the same thirteen keys spelled out
 * in both directions, so a key renamed or added on one side must change on the other too.
 */
#include "app/LevelRecord.h"

#include <nlohmann/json.hpp>

namespace Tavrix::App {

std::string LevelRecord::ToJsonLine() const {
    nlohmann::json j = {
        {"level", level},
        {"completed", completed},
        {"attempts", attempts},
        {"crashes", crashes},
        {"revives", revives},
        {"stars", stars},
        {"coinsEarned", coinsEarned},
        {"wallet", wallet},
        {"skill", skill},
        {"skillInterval", skillInterval},
        {"idleSeconds", idleSeconds},
        {"simulatedSeconds", simulatedSeconds},
        {"wallSeconds", wallSeconds},
    };
    // Called without an indent, dump puts no line breaks in, which keeps one record to one line. A
    // NaN or infinite figure is written as null, and FromJsonLine then refuses that line.
    return j.dump();
}

std::optional<LevelRecord> LevelRecord::FromJsonLine(const std::string& line) {
    // The false turns off parse exceptions, so broken or empty text comes back as a discarded
    // value.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    LevelRecord r;
    try {
        // Throws when the key is absent or not a number; a fraction is cut, so 3.7 reads as 3.
        r.level = j.at("level").get<int>();
        r.completed = j.at("completed").get<bool>();
        r.attempts = j.at("attempts").get<int>();
        r.crashes = j.at("crashes").get<int>();
        r.revives = j.at("revives").get<int>();
        r.stars = j.at("stars").get<std::vector<int>>();
        r.coinsEarned = j.at("coinsEarned").get<int>();
        r.wallet = j.at("wallet").get<int>();
        r.skill = j.at("skill").get<float>();
        r.skillInterval = j.at("skillInterval").get<int>();
        r.idleSeconds = j.at("idleSeconds").get<float>();
        r.simulatedSeconds = j.at("simulatedSeconds").get<double>();
        r.wallSeconds = j.at("wallSeconds").get<double>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return r;
}

}  // namespace Tavrix::App
