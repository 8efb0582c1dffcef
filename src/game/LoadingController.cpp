/*
 * Puts a tip on the loading screen whenever the component is enabled, choosing the controller's
 * tip list by level.
 */
#include "game/LoadingController.h"

#include "game/GameController.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"

namespace Tavrix {
namespace {

// An empty list gives an empty text, which also keeps the index below from being taken out of an
// empty vector.
std::string RandomEntry(const std::vector<std::string>& tips) {
    if (tips.empty()) return {};
    return tips[static_cast<std::size_t>(Platform::Random::Range(0, static_cast<int>(tips.size())))];
}

}  // namespace

// Level 0 or below gets the fixed first tip, 1 to 4 the basic list, 5 to 9 the intermediate one,
// 10 and up the advanced one.
std::string LoadingController::PickTip(const GameController& controller, int level) {
    if (level <= 0) return controller.loadingTipFirstLevel;
    if (level <= 4) return RandomEntry(controller.loadingTips);
    if (level <= 9) return RandomEntry(controller.loadingTipsIntemediate);
    return RandomEntry(controller.loadingTipsAdvanced);
}

void LoadingController::OnEnable() {
    if (!gameController) gameController = GameController::Instance();
    // An unset label is taken from the fourth child and kept for later enables.
    if (!loadingTipsText && transform().childCount() > 3) {
        loadingTipsText = transform().GetChild(3)->gameObject().GetComponent<Platform::Text>();
    }
    GameController* controller = gameController.Get();
    Platform::Text* label = loadingTipsText.Get();
    if (!controller || !label) return;
    // The stored level, not the display level: the tips start over with the level list.
    label->text = PickTip(*controller, controller->level);
}

}  // namespace Tavrix
