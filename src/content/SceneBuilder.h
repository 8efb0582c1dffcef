#pragma once
// The three scenes as build steps for the scene manager:
//   0 "Loading"  the remote-configuration loader, LoadGame with its progress slider and a loading panel with tips;
//   1 "Town", 2 "Harbor"  the game scenes: the controller's root ("GameRoot": the GameController object with its
//                sibling components, and the interface with its manager), the main camera "Camera" (camera,
//                camera brain and the main chase camera), the sun, the ground, the distant town and the weather.
// A scene loads one build step per frame, so the loading slider moves while a game scene is built.
#include <memory>
#include <vector>

#include "content/ContentAssets.h"
#include "content/ContentCatalog.h"
#include "content/InterfaceBindings.h"
#include "game/Level.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Mesh.h"
#include "ui/Car.h"

namespace Tavrix {
class GameController;
class UIManager;
}  // namespace Tavrix

namespace Tavrix::Content {

struct SceneContent {
    const ContentCatalog* catalog = nullptr;
    ContentAssets* assets = nullptr;
    std::vector<Level> levels;
    std::vector<Car> cars;
};

void RegisterScenes(Platform::SceneManager& scenes, const SceneContent& content);
// The distant town of game scene `sceneIndex` (1 or 2): blocks of houses clear of the road of every level.
std::vector<std::shared_ptr<Platform::Mesh>> TownMeshes(const SceneContent& content, int sceneIndex);

// Fills the controller's editor fields from the content: levels, cars, tuning, texts, colours and sounds.
void ApplyControllerContent(GameController& controller, const SceneContent& content);
// Binds the interface manager's fields to the elements of the interface.
void BindInterfaceManager(UIManager& manager, const InterfaceBindings& bindings, const SceneContent& content);

}  // namespace Tavrix::Content
