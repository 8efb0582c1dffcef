#pragma once
// What lines a level's road: rows of building fronts along both pavements, a taller row behind them, trees, lamps,
// benches, bins, signs and parked cars, all drawn from the level's scenery seed; in the harbour one side of the road
// is a quay with water and moored boats instead. The road stays open where hazards cross (a side street), where
// clients wait and on the inside of corners. Everything is merged into a few meshes, one per stretch of road.
#include <memory>

#include "content/ContentAssets.h"
#include "content/LevelData.h"
#include "content/RouteGeometry.h"
#include "platform/core/Objects.h"

namespace Tavrix::Content {

// How far the street (road, pavements and what lines them) runs on before the start and past the finish, so the
// waiting car and the finish stand in town rather than at the road's rounded end.
inline constexpr float kStreetLead = 40.f;

// The meshes every level's street is made of, built once and shared.
struct StreetPieces;
std::shared_ptr<const StreetPieces> MakeStreetPieces();

// Vertex colours of the scenery that nothing else on a street uses: the building walls. A picture of the street
// shows the town where these colours are (the tests look for them).
const std::vector<Platform::Color>& StreetWallColors();

// Adds "Scenery" under `parent`: one child per stretch of road with its merged mesh, and "Water" in the harbour.
void BuildStreetScenery(Platform::SceneObject& parent, const LevelData& level, const RouteGeometry& road,
                        const StreetPieces& pieces, const ContentAssets& assets, bool harbour);

}  // namespace Tavrix::Content
