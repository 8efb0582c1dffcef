#pragma once
// The player-skill model's component on the game controller's object, created on first use through
// GameController::DifficultyManager(). Declared here so the game flow can create and reach it; the skill model
// itself (trackers, handler, reports) comes with the difficulty work.
#include "platform/core/Component.h"

namespace Tavrix::Difficulty {

class DifficultyManager : public Platform::ComponentOf<DifficultyManager> {};

}  // namespace Tavrix::Difficulty
