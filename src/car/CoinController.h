#pragma once
// Marks a flying coin image, so whatever looks for coins on the interface can tell them from other images.
#include "platform/core/Component.h"

namespace Tavrix {

class CoinController : public Platform::ComponentOf<CoinController> {};

}  // namespace Tavrix
