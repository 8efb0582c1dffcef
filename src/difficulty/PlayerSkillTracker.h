#pragma once
// The restart and clean-win counters of the skill model, kept by the difficulty manager.
namespace Tavrix::Difficulty {

struct PlayerSkillTracker {
    int CurrentLevelRestartStreak = 0;       // restarts of the current level so far
    int CurrentRestartlessLevelsStreak = 0;  // levels completed in a row without a restart
};

}  // namespace Tavrix::Difficulty
