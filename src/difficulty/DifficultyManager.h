#pragma once
// The player-skill model's component on the game controller's object, created on first use through
// GameController::DifficultyManager(). The game flow hands it skill reports and keeps the restart counters in its
// skill tracker; the skill value and the retuning of hazards come with the difficulty work.
#include "difficulty/PlayerSkillTracker.h"
#include "difficulty/SkillReports.h"
#include "platform/core/Component.h"

namespace Tavrix::Difficulty {

class DifficultyManager : public Platform::ComponentOf<DifficultyManager> {
public:
    PlayerSkillTracker SkillTracker;

    void HandlePlayerSkillReport(const ISkillReport& report);
};

}  // namespace Tavrix::Difficulty
