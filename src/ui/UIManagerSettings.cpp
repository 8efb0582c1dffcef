// UIManager: the settings screen.
#include <utility>

#include "platform/core/Log.h"
#include "ui/UIManager.h"

namespace Tavrix {

void UIManager::CheckSettings() {
    // Until the settings screen is built its switches keep the look the scene gave them; say so once.
    static bool said = false;
    if (std::exchange(said, true)) return;
    Platform::Log::Info("settings: CheckSettings is not built yet");
}

}  // namespace Tavrix
