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

// Route units a crossing hazard covers from where it waits to the middle of the car's lane: a car comes from the end
// of its cross street, a pedestrian from beside the road.
float CrossingToLane(const HazardData& hazard, float roadWidth);
// `hazards[i]`'s place among the group's timed hazards in the order of their delays: the first (0) meets the car, the
// others follow it. Hazards that wait for the car to come close set off on their own and take no place: counted, they
// would put the group's first timed hazard behind one that never meets a car on its way.
int MeetingRank(const std::vector<HazardData>& hazards, std::size_t i);

// `tutorialReach`: for a group a tutorial stop waits for, how far before the crossing the stop's zone begins (its
// hazards set off when the car enters the zone, so they cross while it waits); otherwise negative.
void BuildObstacleGroup(Platform::SceneObject& parent, const LevelData& level, const ObstacleGroupData& group,
                        int index, const RouteGeometry& road, LevelBuildContext& context, float tutorialReach = -1.f);
// The officer at the roadside of the crossing `crossing` (a route distance); becomes the zone's second child.
void BuildPoliceOfficer(Platform::SceneObject& zone, const RouteGeometry& road, float crossing, float roadWidth,
                        LevelBuildContext& context);

}  // namespace Tavrix::Content
