#pragma once
// The interface of the game scenes: every screen, panel, button and label the interface manager works with, laid
// out for a portrait phone (1080 × 1920 canvas units), as one widget tree.
#include <string>
#include <vector>

#include "content/TextsData.h"
#include "content/TuningData.h"
#include "content/WidgetTree.h"

namespace Tavrix::Content {

WidgetNode GameInterfaceLayout(const TextsData& texts, const TuningData& tuning);

// The interface manager's fields that name an element of the tree (list fields by their base name).
const std::vector<std::string>& InterfaceFieldNames();

// Sprites the interface refers to by name (registered by the content when it installs).
void RegisterInterfaceSprites(const TextsData& texts);

}  // namespace Tavrix::Content
