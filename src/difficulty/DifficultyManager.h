#pragma once
// The skill model on the game controller's object: the skill handler, the restart and clean-win counters and the
// idle tracker, created together the first time GameController::DifficultyManager() is asked for. Every skill
// report of the game comes in here.
#include "difficulty/PlayerSkillHandler.h"
#include "difficulty/PlayerSkillTracker.h"
#include "difficulty/PlayerSpeedTracker.h"
#include "difficulty/SkillReports.h"
#include "platform/core/Component.h"

namespace Tavrix::Difficulty {

class DifficultyManager : public Platform::ComponentOf<DifficultyManager> {
public:
    PlayerSkillTracker SkillTracker;
    PlayerSpeedTracker SpeedTracker;
    PlayerSkillHandler playerSkillHandler;

    float PlayerSkill() const { return playerSkillHandler.PlayerSkill(); }
    int PlayerSkillInterval() { return playerSkillHandler.CurrentSkillInterval(); }

    void HandlePlayerSkillReport(const ISkillReport& report) { playerSkillHandler.HandleSkillReport(report); }

protected:
    void Update() override { SpeedTracker.Update(); }
};

}  // namespace Tavrix::Difficulty
