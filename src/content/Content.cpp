/*
 * Loads the catalogue and turns it into the templates, sprites and scenes of one engine. Install
 * gathers everything in a single shared Installed object, because the templates declared here keep
 * references into it and may be filled much later. Handing that object to the engine's resources
 * at the end keeps those references valid.
 */
#include "content/Content.h"

#include <memory>

#include "content/CarBuilder.h"
#include "content/CharacterBuilder.h"
#include "content/ContentAssets.h"
#include "content/GameInterface.h"
#include "content/LevelBuilder.h"
#include "content/ResourceBuilder.h"
#include "content/SceneBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/widgets/Sprite.h"

namespace Tavrix::Content {

namespace {

// What an engine was given; kept in its resources, so it lives exactly as long as the templates made from it.
struct Installed {
    // Members are destroyed in reverse order, so levelContext goes before the assets and cars it
    // points to.
    ContentCatalog catalog;
    ContentAssets assets;
    std::vector<Car> cars;
    // The level templates are built from these when first used.
    LevelBuildContext levelContext;
};
constexpr const char* kInstalledName = "TavrixContent";

void RegisterSprites(const ContentCatalog& catalog) { RegisterInterfaceSprites(catalog.interface); }

}  // namespace

// Returns an empty string on success and the error text otherwise.
std::string Install(Platform::Engine& engine, const std::string& assetsDir) {
    if (!Platform::Engine::HasCurrent() || &Platform::Engine::Current() != &engine) {
        return "content: the engine to install into must be the current one";
    }
    ContentErrors errors;
    auto installed = std::make_shared<Installed>();
    installed->catalog = LoadContentCatalog(assetsDir, errors);
    // Leaves before anything is registered, so a catalogue with errors puts no content into the
    // engine.
    if (!errors.Empty()) {
        for (const auto& line : errors.Lines()) Platform::Log::Error(line);
        return errors.Text();
    }
    const ContentCatalog& catalog = installed->catalog;
    ContentAssets& assets = installed->assets;

    // Everything below registers into the engine's resources.
    assets.Create(catalog);
    RegisterSprites(catalog);
    RegisterCharacterAnimations();
    SceneContent scene;
    scene.catalog = &installed->catalog;
    scene.assets = &installed->assets;
    // Cars first: the garage's buttons and cards show their pictures.
    scene.cars = BuildCars(catalog, assets);
    BuildNamedResources(assets);
    CharacterTemplates people = BuildCharacters(assets);

    // Copied before its address goes into the context, which must not point at the local scene.
    installed->cars = scene.cars;
    LevelBuildContext& context = installed->levelContext;
    context.assets = &assets;
    context.clientLooks = people.clientLooks;
    context.cars = &installed->cars;
    context.trafficModels = BuildTrafficModels(assets);
    // The map is sorted by look name, so the models start with "artist" and not with the table's
    // first row.
    for (const auto& [name, tmpl] : people.pedestrians) context.pedestrianModels.push_back(tmpl);
    context.policeModel = people.police;
    for (const auto& level : catalog.levels) {
        Level record;
        record.index = LevelTemplateName(level.number);
        record.name = level.name;
        record.levelTemplate = &DeclareLevelTemplate(level, context);
        scene.levels.push_back(std::move(record));
    }
    RegisterScenes(engine.scenes(), scene);
    engine.resources().Add<Installed>(kInstalledName, installed);
    Platform::Log::Info("content: ", catalog.levels.size(), " levels, ", scene.cars.size(), " cars from ", assetsDir);
    return {};
}

// Gives null when nothing has been installed; otherwise the pointer lasts as long as the engine's
// resources hold the content.
const ContentCatalog* InstalledCatalog(Platform::Engine& engine) {
    const Installed* installed = engine.resources().Find<Installed>(kInstalledName);
    return installed ? &installed->catalog : nullptr;
}

}  // namespace Tavrix::Content
