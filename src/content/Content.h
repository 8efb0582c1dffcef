#pragma once
// The game's content, installed into an engine: reads and checks the content files of `assetsDir`, makes the
// shared assets and every named template (levels "Level NN", cars, characters, traffic models, effects, interface
// pieces) and registers the three scenes: 0 the loading scene, 1 and 2 the game scenes.
//
// Returns an empty text on success. On bad content nothing is registered and the text names every problem, one per
// line, with the file and the field ("assets/levels/07.json: clients[2].callMessage: expected a string"); the
// caller stops start-up with it.
#include <memory>
#include <string>

#include "content/ContentCatalog.h"

namespace Tavrix::Platform {
class Engine;
}

namespace Tavrix::Content {

std::string Install(Platform::Engine& engine, const std::string& assetsDir);

// What Install read, for the tools and tests that want the data behind the templates. Null before Install.
const ContentCatalog* InstalledCatalog(Platform::Engine& engine);

}  // namespace Tavrix::Content
