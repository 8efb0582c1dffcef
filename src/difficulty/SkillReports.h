#pragma once
// The events of play that move the player's skill. Each report is built with what it needs to know and is asked for
// its amount when the skill handler takes it, so the amount follows the skill interval of that moment and the skill
// constants of the game controller (the construction defaults when there is none).
#include <string>

namespace Tavrix::Difficulty {

class ISkillReport {
public:
    virtual ~ISkillReport() = default;
    // The signed amount to add to the skill.
    virtual float GetModifyAmmount() const = 0;
    // Why the skill changes; ends the skill-change log line.
    virtual std::string GetReportReasonMessage() const = 0;
};

// A crash of the player car; sent once per crash by the game-over sequence.
class PlayerCarCrashReport final : public ISkillReport {
public:
    float GetModifyAmmount() const override;
    std::string GetReportReasonMessage() const override;
};

// A ride rated with `starsNumber` stars (1 … 3); any other count moves nothing.
class PlayerRideCompletionReport final : public ISkillReport {
public:
    explicit PlayerRideCompletionReport(int starsNumber) : starsNumber(starsNumber) {}
    float GetModifyAmmount() const override;
    std::string GetReportReasonMessage() const override;

    int starsNumber;
};

// The level was restarted; `currentLevelRestartCount` restarts of it so far, this one included.
class PlayerRestartReport final : public ISkillReport {
public:
    explicit PlayerRestartReport(int currentLevelRestartCount) : currentLevelRestartCount(currentLevelRestartCount) {}
    float GetModifyAmmount() const override;
    std::string GetReportReasonMessage() const override;

    int currentLevelRestartCount;
};

// A level completed without a restart, the `cleanWinStreak`-th such level in a row.
class PlayerLevelCompletedReport final : public ISkillReport {
public:
    explicit PlayerLevelCompletedReport(int cleanWinStreak) : cleanWinStreak(cleanWinStreak) {}
    float GetModifyAmmount() const override;
    std::string GetReportReasonMessage() const override;

    int cleanWinStreak;
};

// The seconds the car stood still in the level just completed: none earns a bonus, every second costs.
class PlayerIdleTimeReport final : public ISkillReport {
public:
    explicit PlayerIdleTimeReport(float idleTime) : idleTime(idleTime) {}
    float GetModifyAmmount() const override;
    std::string GetReportReasonMessage() const override;

    float idleTime;
};

}  // namespace Tavrix::Difficulty
