#pragma once
#include "platform/core/Math.h"

namespace Tavrix {

// State of a checkpoint's progress-bar segment; the controller's progressColors are used by this position.
enum class Colors { Inactive = 0, InProgress = 1, Done = 2 };

struct ProgressColors {
    Colors type = Colors::Inactive;
    Platform::Color color = Platform::Color::White();
};

}  // namespace Tavrix
