#pragma once
// The warning painted on the road before a crossing. It appears when the player reaches its obstacle group's
// checkpoint, goes once the player is well past, and flashes when a hazard comes close: a car warning blinks twice,
// a pedestrian warning five times, each blink a little quicker than the last.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TimedSequence.h"
#include "scenery/DecalColors.h"

namespace Tavrix::Platform {
class SpriteRenderer;
}

namespace Tavrix {

class GameController;

class DecalsController : public Platform::ComponentOf<DecalsController> {
public:
    Platform::Ref<GameController> gameController;
    Platform::Ref<Platform::SpriteRenderer> decal;
    int currentCheckpoint = 0;
    DecalType decalType = DecalType::Pedestrians;
    Platform::SequenceHandle highlightCoroutine;

    // Flashes the decal, from the start, when it is on screen.
    void Highlight();

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Start() override;
    void Update() override;

private:
    Platform::TimedSequence Flash();
};

}  // namespace Tavrix
