#pragma once
// The interface of the game scenes: every screen, panel, button and label the interface manager works with, laid
// out for a portrait phone (1080 × 1920 canvas units), as one widget tree read from assets/interface.json.
#include <string>
#include <vector>

#include "content/JsonReader.h"
#include "content/TextsData.h"
#include "content/TuningData.h"
#include "content/WidgetTree.h"

namespace Tavrix::Content {

// Reads the interface file into a widget tree. Texts named by key come from `texts` (the file's own text is the
// fallback), colours named "tuning.…" from `tuning`. Every problem is recorded against the file and the field,
// including an interface manager field the tree has no element for.
WidgetNode ReadInterfaceLayout(const JsonValue& root, const TextsData& texts, const TuningData& tuning);

// The interface manager's fields that name an element of the tree (list fields by their base name).
const std::vector<std::string>& InterfaceFieldNames();

// Sprites the interface refers to by name (registered by the content when it installs).
void RegisterInterfaceSprites(const TextsData& texts);

}  // namespace Tavrix::Content
