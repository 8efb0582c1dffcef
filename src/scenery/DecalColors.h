#pragma once
#include "platform/core/Math.h"

namespace Tavrix {

// What a hazard decal or notification warns about.
enum class DecalType { Pedestrians = 0, Cars = 1 };

struct DecalColors {
    Platform::Color activeColor = Platform::Color::White();
    Platform::Color inactiveColor = Platform::Color::White();
};

}  // namespace Tavrix
