#pragma once
// The daily challenges on the game controller's object. Declared here so the controller can keep its reference;
// the challenges come with the challenges work.
#include "platform/core/Component.h"

namespace Tavrix {

class DailyChallengesController : public Platform::ComponentOf<DailyChallengesController> {};

}  // namespace Tavrix
