#pragma once
// The player's skill: one number between the bounds of the skill constants, moved by skill reports. The skill
// range is cut into intervals; every change that leaves the skill within its bounds retunes the hazards for the
// skill's interval (GameplayChanges). Not saved: every launch starts at 0.
#include "difficulty/PlayerSkillVariables.h"
#include "platform/core/Ref.h"

namespace Tavrix {
class GameController;
}

namespace Tavrix::Difficulty {

class GameplayChanges;
class ISkillReport;

class PlayerSkillHandler {
public:
    // Taken from the game controller at every application of the changes.
    Platform::Ref<GameplayChanges> gameplayChanges;
    // The game controller, cached on first use.
    Platform::Ref<GameController> gameController;
    float playerSkillInternal = 0.f;

    // The game controller's skill constants; the construction defaults while there is no controller.
    const PlayerSkillVariables& PlayerSkillConstants();

    float PlayerSkill() const { return playerSkillInternal; }
    // Stores `value` within the bounds. An in-bounds value is logged and retunes the hazards, even when it equals
    // the old one; a value clamped to a bound retunes them only when the bound lies in another interval.
    void SetPlayerSkill(float value);

    // The index of the first interval bound at or above the skill; 0, with an error logged, above the last one.
    int CurrentSkillInterval();

    // Adds the report's amount (computed in the interval before the change) and logs the reason.
    void HandleSkillReport(const ISkillReport& Report);
    // Applies the gameplay changes of the current interval.
    void HandleGameplayChanges();

private:
    GameController* Controller();
    int IntervalOf(float skill);
};

}  // namespace Tavrix::Difficulty
