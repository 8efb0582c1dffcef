#include "platform/render/Bounds.h"

namespace Tavrix::Platform {

Bounds BoundsFromMinMax(const Vec3& lo, const Vec3& hi) { return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }

Bounds BoundsOfSize(const Vec3& center, const Vec3& size) { return Bounds{center, size * 0.5f}; }

void Encapsulate(Bounds& box, const Vec3& point) {
    box = BoundsFromMinMax(glm::min(box.min(), point), glm::max(box.max(), point));
}

void Encapsulate(Bounds& box, const Bounds& other) {
    box = BoundsFromMinMax(glm::min(box.min(), other.min()), glm::max(box.max(), other.max()));
}

void Expand(Bounds& box, float amount) { box.extents += Vec3(amount * 0.5f); }

Bounds TransformBounds(const Bounds& box, const Mat4& m) {
    // Arvo's method: the new extents are the absolute matrix times the old extents.
    Vec3 e{0.f};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) e[row] += std::fabs(m[col][row]) * box.extents[col];
    }
    return Bounds{Vec3(m * Vec4(box.center, 1.f)), e};
}

Frustum::Frustum(const Mat4& vp) {
    // Gribb–Hartmann: rows of the combined matrix (glm is column-major, so row r is vp[c][r]).
    auto row = [&](int r) { return Vec4(vp[0][r], vp[1][r], vp[2][r], vp[3][r]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& p : planes) {
        float len = glm::length(Vec3(p));
        if (len > 0.f) p /= len;
    }
}

bool Frustum::Contains(const Vec3& point) const {
    for (const Vec4& p : planes) {
        if (glm::dot(Vec3(p), point) + p.w < 0.f) return false;
    }
    return true;
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vec4& p : planes) {
        Vec3 n(p);
        // The distance of the box's most positive corner along the plane normal.
        float reach = glm::dot(glm::abs(n), box.extents);
        if (glm::dot(n, box.center) + p.w + reach < 0.f) return false;
    }
    return true;
}

}  // namespace Tavrix::Platform
