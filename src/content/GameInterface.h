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

// A sprite the interface names, and the picture the interface atlas draws for it.
struct InterfaceSprite {
    std::string name;
    std::string picture;
    Platform::Vec2 size{128.f, 128.f};
    Platform::Color color = Platform::Color::White();
};

struct InterfaceData {
    WidgetNode layout;
    std::vector<InterfaceSprite> sprites;
};

// Reads the interface file. Texts named by key come from `texts` (the file's own text is the fallback), colours
// named "tuning.…" from `tuning`. Every problem is recorded against the file and the field, including an interface
// manager field the tree has no element for and an environment without its picture.
InterfaceData ReadInterface(const JsonValue& root, const TextsData& texts, const TuningData& tuning);

// The interface manager's fields that name an element of the tree (list fields by their base name).
const std::vector<std::string>& InterfaceFieldNames();

// Registers the interface's sprites (done by the content when it installs).
void RegisterInterfaceSprites(const InterfaceData& data);

}  // namespace Tavrix::Content
