/*
 * Looks up a skill constant by interval, turning a negative index or one past the list's end into
 * a logged error and an empty result; an empty list always fails.
 */
#include "difficulty/PlayerSkillVariables.h"

#include "platform/core/Log.h"

namespace Tavrix::Difficulty {

std::optional<float> PlayerSkillVariables::Entry(const std::vector<float>& list, int interval, const char* name) {
    if (interval < 0 || interval >= static_cast<int>(list.size())) {
        Platform::Log::Error("[DifficultyManager] ", name, " has no entry for skill interval ", interval, " (it holds ",
                             list.size(), ")");
        return std::nullopt;
    }
    return list[static_cast<std::size_t>(interval)];
}

}  // namespace Tavrix::Difficulty
