#pragma once
// Expands a level description into the level object template the game instantiates ("Level NN"), when first used:
//   root            LevelManager, with the checkpoints, clients, weather and alternative car of the level;
//   child 0 Route   the main road's RouteSpline, two RouteMovers (the car's and its look-ahead's), the guide line
//                   (LineRenderer) and a PolylineSplitter;
//   child 1 AlternativeRoute, the same for the alternative car;
//   child 2 Clients one client object per checkpoint, in checkpoint order: a trigger volume on the road beside the
//                   spot where the client waits on the pavement;
//   child 3 ObstacleGroups, child 4 Tutorial (first level), then the road surface, the scenery and the alternative
//   car's display model.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/ContentAssets.h"
#include "content/LevelData.h"
#include "game/Client.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/render/Mesh.h"
#include "ui/Car.h"

namespace Tavrix::Content {

struct StreetPieces;

struct LevelBuildContext {
    ContentAssets* assets = nullptr;
    // Looks of the clients by name.
    std::map<std::string, std::shared_ptr<const ClientProperties>> clientLooks;
    // The garage's cars (display models for the alternative car).
    const std::vector<Car>* cars = nullptr;
    // Hazard models: traffic car models and pedestrian characters.
    std::vector<Platform::ObjectTemplate*> trafficModels;
    std::vector<Platform::ObjectTemplate*> pedestrianModels;
    Platform::ObjectTemplate* policeModel = nullptr;
    // The street's buildings and furniture shared by every level, made on first use.
    std::shared_ptr<const StreetPieces> streetPieces;
};

inline constexpr float kClientPavementOffset = 2.f;  // how far beyond the road's edge a client waits

std::string LevelTemplateName(int number);
// Declares the level's template; it is built the first time it is used. `level` and `context` must outlive it.
Platform::ObjectTemplate& DeclareLevelTemplate(const LevelData& level, LevelBuildContext& context);

}  // namespace Tavrix::Content
