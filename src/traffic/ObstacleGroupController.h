#pragma once
// An obstacle group of a level: the hazards of one crossing. Declared here with what the level reads of it; the
// hazards' behaviour comes with the traffic work.
#include "platform/core/Component.h"

namespace Tavrix {

class ObstacleGroupController : public Platform::ComponentOf<ObstacleGroupController> {
public:
    // Route distance of the crossing along the level's main route.
    float positionOnAxis = 0.f;
    // The revive checkpoint from which the group shows itself.
    int checkpoint = 0;
};

}  // namespace Tavrix
