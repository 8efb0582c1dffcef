#pragma once
// The game's own texts (assets/texts.json): what clients say after a ride, loading tips, game-over quotes,
// environment names and the labels of the interface.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/JsonReader.h"

namespace Tavrix::Content {

struct TextsData {
    std::vector<std::string> goodMessages, okMessages, badMessages;
    std::string loadingTipFirstLevel;
    std::vector<std::string> loadingTips, loadingTipsIntemediate, loadingTipsAdvanced;
    std::vector<std::string> gameOverQuotes;
    // One per environment of ten levels, plus the one after the last.
    std::vector<std::string> environments;
    // Fixed labels of the interface by the name of the object that shows them.
    std::map<std::string, std::string> labels;

    // The label for an object, or `fallback` when the file has none.
    std::string Label(const std::string& object, const std::string& fallback = "") const;
    // A text by key: a label, or one of the single texts above by its field name ("loadingTipFirstLevel").
    std::optional<std::string> Find(const std::string& key) const;
};

TextsData ReadTexts(const JsonValue& root);

}  // namespace Tavrix::Content
