#pragma once
// How the skill model changes the game: for a skill interval it rewrites the game controller's hazard values —
// obstacle speeds with their start-delay multipliers, the traffic-decal detection distance and the pedestrian jump
// chance. Hazards copy the speeds and the jump chance when they start, so those reach the next hazards to start;
// driving traffic reads the detection distance every frame.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tavrix {
class GameController;
}

namespace Tavrix::Difficulty {

class GameplayChanges : public Platform::ComponentOf<GameplayChanges> {
public:
    // The game controller's speeds before any change, the base every interval's multiplier scales.
    float defaultObstacleCarSpeed = 0.f;
    float defaultObstaclePedestrianSpeed = 0.f;
    Platform::Ref<GameController> gameController;

    // Speeds = defaults × the interval's multipliers; each delay multiplier = default ÷ new speed, so a k times
    // faster hazard also starts after 1/k of its delay.
    void ChangeObstaclesSpeed(int interval);
    void ChangeObstacleCarDetectionDistance(int interval);
    void ChangePedestrianJumpChance(int interval);

private:
    GameController* Controller();
    // The defaults are taken when the first change is applied rather than when the component starts: by then the
    // remote values (which arrive a frame after start-up) are in, and no change of ours can have moved them.
    bool defaultsCaptured = false;
};

}  // namespace Tavrix::Difficulty
