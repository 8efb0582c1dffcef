#pragma once
// Boxes, rays and view frustums: what visibility tests and picking are made of.
//
// The box itself, Bounds (centre and half-size), lives in the core, shared with the physics facility's colliders.
// What drawing needs beyond it comes as free functions here.
#include <array>

#include "platform/core/Math.h"
#include "platform/core/Bounds.h"

namespace Tavrix::Platform {

Bounds BoundsFromMinMax(const Vec3& lo, const Vec3& hi);
// A box of `size` (full size, not half) around `center`.
Bounds BoundsOfSize(const Vec3& center, const Vec3& size);
// Grows `box` to take in `point` / `other`.
void Encapsulate(Bounds& box, const Vec3& point);
void Encapsulate(Bounds& box, const Bounds& other);
// Grows the box's size by `amount` along every axis.
void Expand(Bounds& box, float amount);
// The box around `box` carried by `matrix` (its eight corners transformed).
Bounds TransformBounds(const Bounds& box, const Mat4& matrix);

struct Ray {
    Vec3 origin{0.f};
    Vec3 direction{0.f, 0.f, 1.f};  // unit
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Six inward-facing planes (a·x + b·y + c·z + d ≥ 0 inside) taken from a projection × view matrix.
class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const Mat4& viewProjection);

    bool Contains(const Vec3& point) const;
    bool Intersects(const Bounds& box) const;

private:
    std::array<Vec4, 6> planes{};
};

}  // namespace Tavrix::Platform
