#pragma once
// An obstacle group of a level: the hazards of one crossing (traffic cars or pedestrians), the warning decal on the
// road before it and the notification zone over it. The group only carries what its parts read; the hazards, the
// decal and the zone act on their own.
#include "platform/core/Component.h"

namespace Tavrix {

class ObstacleGroupController : public Platform::ComponentOf<ObstacleGroupController> {
public:
    // Route distance of the crossing along the level's main route.
    float positionOnAxis = 0.f;
    // The revive checkpoint at which the group's hazards and decal show themselves.
    int checkpoint = 0;
    // The revive checkpoint from which its hazards start moving.
    int startCheckpoint = 0;
};

}  // namespace Tavrix
