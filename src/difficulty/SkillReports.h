#pragma once
// The skill reports the game flow sends to the difficulty model. Each report says why the player's skill should
// move; how far it moves is the model's business (its amounts read the skill constants of the current interval).
#include <string>

namespace Tavrix::Difficulty {

class ISkillReport {
public:
    virtual ~ISkillReport() = default;
    // The reason, as the skill-change log line writes it.
    virtual std::string GetReportReasonMessage() const = 0;
};

// The player's car crashed (once per crash).
class PlayerCarCrashReport final : public ISkillReport {
public:
    std::string GetReportReasonMessage() const override { return " crashing."; }
};

// The player restarted the level; built with the number of restarts of this level so far, this one included.
class PlayerRestartReport final : public ISkillReport {
public:
    explicit PlayerRestartReport(int currentLevelRestartCount) : currentLevelRestartCount(currentLevelRestartCount) {}
    int currentLevelRestartCount;
    std::string GetReportReasonMessage() const override {
        return " restarting " + std::to_string(currentLevelRestartCount) + " times this level.";
    }
};

}  // namespace Tavrix::Difficulty
