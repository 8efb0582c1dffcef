#pragma once
// Clips everything below it to its rectangle, for drawing and for presses (a scroll view's viewport).
#include "platform/core/Component.h"

namespace Tavrix::Platform {

class RectMask2D final : public ComponentOf<RectMask2D> {};

}  // namespace Tavrix::Platform
