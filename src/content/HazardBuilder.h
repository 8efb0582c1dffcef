#pragma once
// The hazards of a level: obstacle groups (the crossing cars or pedestrians of one crossing, the warning decal on
// the road before it and the notification zone over it) and the police officer of the first level's tutorial.
//
// An obstacle group stands on the road at its crossing, turned along the road: its local z runs with the road,
// its local x across it, and every hazard's route crosses along x.
#include "content/LevelBuilder.h"
#include "content/LevelData.h"
#include "content/RouteGeometry.h"

namespace Tavrix::Content {

inline constexpr float kCarCrossingHalfLength = 30.f;      // a crossing car's route reaches this far either side
inline constexpr float kPedestrianCrossingOverhang = 3.f;  // pedestrians start this far beyond the road's edge

// `tutorialReach`: for a group a tutorial stop waits for, how far before the crossing the stop's zone begins (its
// hazards set off when the car enters the zone, so they cross while it waits); otherwise negative.
void BuildObstacleGroup(Platform::SceneObject& parent, const LevelData& level, const ObstacleGroupData& group,
                        int index, const RouteGeometry& road, LevelBuildContext& context, float tutorialReach = -1.f);
// The officer at the roadside of the crossing `crossing` (a route distance); becomes the zone's second child.
void BuildPoliceOfficer(Platform::SceneObject& zone, const RouteGeometry& road, float crossing, float roadWidth,
                        LevelBuildContext& context);

}  // namespace Tavrix::Content
