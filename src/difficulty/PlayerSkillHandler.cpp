/*
 * Keeps the skill number and passes its effect on to the hazards. A report's amount is added to
 * the stored skill, SetPlayerSkill clamps and stores the sum, and HandleGameplayChanges hands the
 * resulting interval to the controller's GameplayChanges. The skill has to be stored before that
 * last step, because the interval is worked out again from the stored value.
 */
#include "difficulty/PlayerSkillHandler.h"

#include "difficulty/GameplayChanges.h"
#include "difficulty/SkillReports.h"
#include "game/GameController.h"
#include "platform/core/Log.h"

namespace Tavrix::Difficulty {

GameController* PlayerSkillHandler::Controller() {
    if (!gameController) {
        if (GameController* instance = GameController::Instance()) gameController = instance;
    }
    return gameController.Get();
}

const PlayerSkillVariables& PlayerSkillHandler::PlayerSkillConstants() {
    // Static because the function returns a reference, which must stay valid after the call.
    static const PlayerSkillVariables defaults;
    GameController* controller = Controller();
    return controller ? controller->PlayerSkillVariables : defaults;
}

int PlayerSkillHandler::IntervalOf(float skill) {
    const std::vector<float>& bounds = PlayerSkillConstants().PLAYER_SKILL_INTERVALS;
    // The first match wins, so the bounds must be ascending, and each bound belongs to its own
    // interval: with the default bounds a skill of 10 gives index 3 and 10.5 gives index 4.
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        if (skill <= bounds[i]) return static_cast<int>(i);
    }
    Platform::Log::Error("Error, can't determine player skill interval.");
    return 0;
}

int PlayerSkillHandler::CurrentSkillInterval() { return IntervalOf(playerSkillInternal); }

void PlayerSkillHandler::SetPlayerSkill(float value) {
    const PlayerSkillVariables& constants = PlayerSkillConstants();
    const float old = playerSkillInternal;
    const int oldInterval = IntervalOf(old);
    float stored = value;
    // With the default constants, 24.5 plus 1 is stored as 25 and stays in interval 4, so nothing
    // is retuned; 9 plus 20 is also stored as 25 but moves from interval 3 to 4, so the hazards
    // follow.
    if (value < constants.MIN_SKILL_VALUE) stored = constants.MIN_SKILL_VALUE;
    if (value > constants.MAX_SKILL_VALUE) stored = constants.MAX_SKILL_VALUE;
    playerSkillInternal = stored;
    // At a bound the skill stays put and the hazards keep their tuning, unless reaching the bound crossed into
    // another interval: then the hazards must follow it, or they would stay tuned for a skill the player left.
    if (stored != value && IntervalOf(stored) == oldInterval) return;
    Platform::Log::Info("[DifficultyManager] Player skill changed from ", old, " to ", stored,
                        "\nSkil interval is : ", oldInterval);
    HandleGameplayChanges();
}

void PlayerSkillHandler::HandleSkillReport(const ISkillReport& Report) {
    SetPlayerSkill(playerSkillInternal + Report.GetModifyAmmount());
    // Logged for every report, even one that left the skill where it was.
    Platform::Log::Info("[DifficultyManager] Reason for skill change is ", Report.GetReportReasonMessage());
}

void PlayerSkillHandler::HandleGameplayChanges() {
    GameController* controller = Controller();
    if (!controller) return;
    gameplayChanges = controller->gameplayChanges;
    GameplayChanges* changes = gameplayChanges.Get();
    if (!changes) {
        Platform::Log::Error("[DifficultyManager] the game controller has no gameplay changes to apply");
        return;
    }
    // Read once so that all three changes use the same interval.
    const int interval = CurrentSkillInterval();
    changes->ChangeObstaclesSpeed(interval);
    changes->ChangeObstacleCarDetectionDistance(interval);
    changes->ChangePedestrianJumpChance(interval);
}

}  // namespace Tavrix::Difficulty
