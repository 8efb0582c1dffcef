#pragma once
// A loading panel's tip: whenever the panel is shown it picks a tip for the player's level.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/widgets/Text.h"

namespace Tavrix {

class GameController;

class LoadingController : public Platform::ComponentOf<LoadingController> {
public:
    Platform::Ref<GameController> gameController;   // GameController::Instance() when empty
    Platform::Ref<Platform::Text> loadingTipsText;  // when empty, the label of the panel's fourth child

    void RemapRefs(const Platform::CloneMap& map) override { map.Remap(loadingTipsText); }

    // The tip for a stored level: 0 the first-level tip, 1–4 basic, 5–9 intermediate, 10 and above advanced.
    // Empty when the list for that level is empty.
    static std::string PickTip(const GameController& controller, int level);

protected:
    void OnEnable() override;
};

}  // namespace Tavrix
