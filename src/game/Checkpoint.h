#pragma once

namespace Tavrix {

// One stretch of a level's route, in route units along the main route spline. A checkpoint is one client's ride:
// boarding around `startPoint`, drop-off at `endPoint`. Revive checkpoints use only `endPoint`.
struct Checkpoint {
    float startPoint = 0.f;
    float endPoint = 0.f;
};

}  // namespace Tavrix
