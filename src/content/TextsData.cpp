/*
 * Turns the parsed JSON of the game's texts into a TextsData and answers lookups on it. ReadTexts
 * fills the struct field by field, with Lines handling the lists; Label and Find then search the
 * label map it filled.
 */
#include "content/TextsData.h"

#include <limits>

namespace Tavrix::Content {

namespace {

std::vector<std::string> Lines(const JsonValue& v, std::size_t minCount) {
    std::vector<std::string> out;
    for (const auto& e : v.Elements(minCount, std::numeric_limits<std::size_t>::max())) out.push_back(e.Text());
    return out;
}

}  // namespace

std::string TextsData::Label(const std::string& object, const std::string& fallback) const {
    auto it = labels.find(object);
    return it == labels.end() ? fallback : it->second;
}

// The map is searched first, so a label stored under "loadingTipFirstLevel" would be returned
// ahead of the field of that name.
std::optional<std::string> TextsData::Find(const std::string& key) const {
    if (auto it = labels.find(key); it != labels.end()) return it->second;
    if (key == "loadingTipFirstLevel") return loadingTipFirstLevel;
    return std::nullopt;
}

TextsData ReadTexts(const JsonValue& root) {
    TextsData t;
    t.goodMessages = Lines(root["goodMessages"], 1);
    t.okMessages = Lines(root["okMessages"], 1);
    t.badMessages = Lines(root["badMessages"], 1);
    t.loadingTipFirstLevel = root["loadingTipFirstLevel"].Text();
    t.loadingTips = Lines(root["loadingTips"], 1);
    t.loadingTipsIntemediate = Lines(root["loadingTipsIntemediate"], 1);
    t.loadingTipsAdvanced = Lines(root["loadingTipsAdvanced"], 1);
    t.gameOverQuotes = Lines(root["gameOverQuotes"], 1);
    // The minimum of two stands for one environment plus the entry that follows the last.
    t.environments = Lines(root["environments"], 2);
    JsonValue labels = root["labels"];
    for (const auto& name : labels.MemberNames()) t.labels[name] = labels[name].Text();
    return t;
}

}  // namespace Tavrix::Content
