#pragma once
// Restart and clean-win counters of the skill model. The restart controls (UIManager) and the level end
// (GameController::HandleEndOfLevelSkillTracking) turn them into skill reports. Not saved: both count from 0 at
// every launch.
namespace Tavrix::Difficulty {

struct PlayerSkillTracker {
    int CurrentLevelRestartStreak = 0;       // restarts of the level being played
    int CurrentRestartlessLevelsStreak = 0;  // levels completed in a row without a restart
};

}  // namespace Tavrix::Difficulty
