/*
 * Turns events of play into signed skill amounts and the wording for the log. An amount is worked
 * out when it is asked for: the file's Entry helper finds the skill handler, takes its current
 * interval and reads the list it was given. The same report can therefore return another amount
 * once the skill has moved to a different interval. The handler does the adding and clamping;
 * reports change nothing themselves.
 */
#include "difficulty/SkillReports.h"

#include "difficulty/DifficultyManager.h"
#include "game/GameController.h"
#include "platform/core/Log.h"

namespace Tavrix::Difficulty {
namespace {

// The skill model a report reads: the game controller's, or a fresh one (skill 0, construction defaults) while
// there is no controller.
PlayerSkillHandler& Handler() {
    // Created on the first call and kept, since callers receive a reference to it.
    static PlayerSkillHandler noController;
    GameController* controller = GameController::Instance();
    return controller ? controller->DifficultyManager().playerSkillHandler : noController;
}

// The entry of one of the skill constants' lists for the skill interval of this moment.
float Entry(std::vector<float> PlayerSkillVariables::*list, const char* name) {
    PlayerSkillHandler& handler = Handler();
    const int interval = handler.CurrentSkillInterval();
    // A list too short for the interval counts as 0, so after the logged error the report simply
    // moves the skill by nothing.
    return PlayerSkillVariables::Entry(handler.PlayerSkillConstants().*list, interval, name).value_or(0.f);
}

}  // namespace

float PlayerCarCrashReport::GetModifyAmmount() const {
    return -Entry(&PlayerSkillVariables::PLAYER_CRASH_SKILL_OUTCOME, "PLAYER_CRASH_SKILL_OUTCOME");
}
std::string PlayerCarCrashReport::GetReportReasonMessage() const { return " crashing."; }

float PlayerRideCompletionReport::GetModifyAmmount() const {
    switch (starsNumber) {
        case 3:
            return Entry(&PlayerSkillVariables::CLIENT_OUTCOME_HIGH, "CLIENT_OUTCOME_HIGH");
        case 2:
            return Entry(&PlayerSkillVariables::CLIENT_OUTCOME_MEDIUM, "CLIENT_OUTCOME_MEDIUM");
        case 1:
            return Entry(&PlayerSkillVariables::CLIENT_OUTCOME_LOW, "CLIENT_OUTCOME_LOW");
        default:
            // A zero amount still passes through SetPlayerSkill when the report is handled, so the
            // hazards are retuned even though the skill stays put.
            return 0.f;
    }
}
std::string PlayerRideCompletionReport::GetReportReasonMessage() const {
    return Platform::Log::Concat("getting ", starsNumber, " stars on a ride.");
}

float PlayerRestartReport::GetModifyAmmount() const {
    // The penalty grows with the count: at the default multiplier of -1, the first restart gives
    // -1 and the third gives -3.
    return Entry(&PlayerSkillVariables::PLAYER_LEVEL_RESTART_PENALTY_MULTIPLIER,
                 "PLAYER_LEVEL_RESTART_PENALTY_MULTIPLIER") *
           static_cast<float>(currentLevelRestartCount);
}
std::string PlayerRestartReport::GetReportReasonMessage() const {
    return Platform::Log::Concat(" restarting ", currentLevelRestartCount, " times this level.");
}

float PlayerLevelCompletedReport::GetModifyAmmount() const {
    // Scales with the streak, so at the default multiplier of 1 a fourth clean level in a row adds
    // 4.
    return Entry(&PlayerSkillVariables::PLAYER_CLEAN_WIN_STREAK_MULTIPLIER, "PLAYER_CLEAN_WIN_STREAK_MULTIPLIER") *
           static_cast<float>(cleanWinStreak);
}
std::string PlayerLevelCompletedReport::GetReportReasonMessage() const {
    return Platform::Log::Concat(" having a streak of ", cleanWinStreak, " levels without restarts.");
}

float PlayerIdleTimeReport::GetModifyAmmount() const {
    const PlayerSkillVariables& constants = Handler().PlayerSkillConstants();
    // Only a total of exactly zero, or less, earns the bonus; it is a flat amount that does not
    // depend on the level's length.
    if (idleTime <= 0.f) {
        return constants.PLAYER_IDLE_BONUS_STATIC_COEFICIENT *
               Entry(&PlayerSkillVariables::PLAYER_IDLE_BONUS, "PLAYER_IDLE_BONUS");
    }
    // By default the minus sign comes from the coefficient and the list entry is positive: 6 idle
    // seconds give 6 × -1 × 1 = -6.
    return idleTime * constants.PLAYER_IDLE_PENALTY_STATIC_COEFICIENT *
           Entry(&PlayerSkillVariables::PLAYER_IDLE_PENALTY, "PLAYER_IDLE_PENALTY");
}
std::string PlayerIdleTimeReport::GetReportReasonMessage() const {
    return Platform::Log::Concat(" being idle a total of ", idleTime, " seconds this level.");
}

}  // namespace Tavrix::Difficulty
