#include "difficulty/DifficultyManager.h"

#include "platform/core/Log.h"

namespace Tavrix::Difficulty {

void DifficultyManager::HandlePlayerSkillReport(const ISkillReport& report) {
    // Until the skill value is modelled the reports are only noted, once, so a long run does not fill the log.
    static bool noted = false;
    if (noted) return;
    noted = true;
    Platform::Log::Info("[DifficultyManager] skill reports are received but move no skill yet (first: ",
                        report.GetReportReasonMessage(), ")");
}

}  // namespace Tavrix::Difficulty
