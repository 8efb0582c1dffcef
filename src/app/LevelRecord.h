#pragma once
// The figures of one level as a run of the game saw them: how many attempts and crashes it took, what each ride
// was rated, what it paid, where the skill model stood at its end and how long it took. A headless run writes one
// per finished level (--level-report); the balance report reads them back.
#include <optional>
#include <string>
#include <vector>

namespace Tavrix::App {

struct LevelRecord {
    int level = 0;           // the level number the player sees
    bool completed = false;  // false: the level was left another way (skipped)
    int attempts = 0;        // rides started from the level's beginning
    int crashes = 0;
    int revives = 0;         // rides started again where a crash happened
    std::vector<int> stars;  // of every ride dropped off, in order, over all attempts
    int coinsEarned = 0;     // what the wallet gained in the level (spending not taken off)
    int wallet = 0;          // when the next level began
    float skill = 0.f;       // the skill model at the level's end
    int skillInterval = 0;
    float idleSeconds = 0.f;  // the idle total the level end reported
    double simulatedSeconds = 0.0;
    double wallSeconds = 0.0;

    std::string ToJsonLine() const;
    // Nothing for a line that is not such a record.
    static std::optional<LevelRecord> FromJsonLine(const std::string& line);
};

}  // namespace Tavrix::App
