#pragma once
// Easing curves for tweens: progress 0 … 1 in, eased progress out (0 at 0, 1 at 1).
namespace Tavrix::Platform {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,  // the default of every tween
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
};

// Progress outside [0, 1] is clamped first.
float EaseValue(Ease ease, float t);

}  // namespace Tavrix::Platform
