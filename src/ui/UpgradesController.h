#pragma once
// Speed, brake and acceleration upgrades, on the game controller's object. Declared here so the controller can
// give it its reference at start-up; the upgrades come with the interface work.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tavrix {

class GameController;

class UpgradesController : public Platform::ComponentOf<UpgradesController> {
public:
    Platform::Ref<GameController> gameController;
};

}  // namespace Tavrix
