#pragma once
// The constants of the player-skill model, one value per skill interval (0 … 5) where a list is given. The game
// controller holds one instance that the scene may retune; `UseDVR` is set when remote configuration is in use.
#include <algorithm>
#include <optional>
#include <vector>

namespace Tavrix::Difficulty {

struct PlayerSkillVariables {
    bool UseDVR = false;
    float MIN_SKILL_VALUE = -25.f;
    float MAX_SKILL_VALUE = 25.f;
    std::vector<float> CLIENT_OUTCOME_LOW{-1, -1, -1, -1, -1, -1};
    std::vector<float> CLIENT_OUTCOME_MEDIUM{0, 0, 0, 0, 0, 0};
    std::vector<float> CLIENT_OUTCOME_HIGH{1, 1, 1, 1, 1, 1};
    std::vector<float> PLAYER_SKILL_INTERVALS{-50, -25, -10, 10, 25, 50};  // upper bounds, ascending
    std::vector<float> PLAYER_CRASH_SKILL_OUTCOME{-1, -1, -1, -1, -1, -1};
    std::vector<float> PLAYER_LEVEL_RESTART_PENALTY_MULTIPLIER{-1, -1, -1, -1, -1, -1};
    std::vector<float> PLAYER_CLEAN_WIN_STREAK_MULTIPLIER{1, 1, 1, 1, 1, 1};
    float PLAYER_IDLE_BONUS_STATIC_COEFICIENT = 1.f;
    float PLAYER_IDLE_PENALTY_STATIC_COEFICIENT = -1.f;
    std::vector<float> PLAYER_IDLE_BONUS{1, 1, 1, 1, 1, 1};
    std::vector<float> PLAYER_IDLE_PENALTY{1, 1, 1, 1, 1, 1};
    std::vector<float> CARS_SPEED_MULTIPLIER{1, 1, 1, 1, 1, 1};
    std::vector<float> PEDESTRIANS_SPEED_MULTIPLIER{1, 1, 1, 1, 1, 1};
    std::vector<float> CARS_DETECT_DISTANCE{20, 17, 16, 14, 12, 8};
    std::vector<float> PEDESTRIAN_JUMP_CHANCE{90, 70, 50, 35, 20, 10};  // percent

    // Prepares the constants after remote values were read: the interval bounds must be ascending.
    void LoadDVRValues() { std::sort(PLAYER_SKILL_INTERVALS.begin(), PLAYER_SKILL_INTERVALS.end()); }

    // The entry of `list` (one of the lists above, named `name` in the log) for a skill interval. A list the scene
    // left shorter than the intervals has no entry there: that is logged and nothing is returned, so no caller
    // reads past the list.
    static std::optional<float> Entry(const std::vector<float>& list, int interval, const char* name);
};

}  // namespace Tavrix::Difficulty
