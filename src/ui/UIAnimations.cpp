/*
 * Builds the looping tween behind the spinner; enabling the component starts it and disabling
 * kills it.
 */
#include "ui/UIAnimations.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace Tavrix {

// Speed 1 gives 100 seconds a turn and speed 50 gives 2; the floor of 1 also prevents a division
// by zero.
float UIAnimations::SecondsPerTurn() const { return 100.f / static_cast<float>(std::max(1, rotateSpeed)); }

void UIAnimations::PerformAction() {
    const float turn = rotateClockwise ? 360.f : -360.f;
    switch (rotationAxis) {
        case RotationAxis::X:
            rotationVector = {turn, 0.f, 0.f};
            break;
        case RotationAxis::Y:
            rotationVector = {0.f, turn, 0.f};
            break;
        case RotationAxis::Z:
            rotationVector = {0.f, 0.f, turn};
            break;
    }
    // The old tween must end first, or two would turn the same transform together.
    spin.Kill();
    spin =
        Platform::Tween::LocalRotate(transform(), rotationVector, SecondsPerTurn(), Platform::RotateMode::FastBeyond360)
            .SetRelative()
            .SetEase(Platform::Ease::Linear)
            .SetLoops(-1, Platform::LoopType::Restart)
            .SetTarget(&gameObject());
}

}  // namespace Tavrix
