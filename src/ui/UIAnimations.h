#pragma once
// An endless spinner: while its element is enabled it turns about one axis, one full turn every
// 100 / rotateSpeed seconds, at a steady rate.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/tween/Tween.h"

namespace Tavrix {

class UIAnimations : public Platform::ComponentOf<UIAnimations> {
public:
    enum class RotationAxis { X = 0, Y = 1, Z = 2 };

    bool rotateClockwise = false;
    int rotateSpeed = 1;
    RotationAxis rotationAxis = RotationAxis::Z;

    // Starts the spin (again) from the current rotation.
    void PerformAction();
    // Seconds of one turn; a speed below 1 turns as speed 1 would, so a bad value never stops or floods it.
    float SecondsPerTurn() const;

protected:
    void OnEnable() override { PerformAction(); }
    void OnDisable() override { spin.Kill(); }

private:
    Platform::Vec3 rotationVector{0.f};
    Platform::Tweener spin;
};

}  // namespace Tavrix
