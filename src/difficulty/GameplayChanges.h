#pragma once
// The component through which the skill model retunes hazards. Declared here because the game controller adds it
// to its own object at start-up; the retuning comes with the difficulty work.
#include "platform/core/Component.h"

namespace Tavrix::Difficulty {

class GameplayChanges : public Platform::ComponentOf<GameplayChanges> {};

}  // namespace Tavrix::Difficulty
