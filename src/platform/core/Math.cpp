/*
 * Converts between rotations, directions and angles in degrees. Near-zero directions and rounding
 * errors are caught before they can turn into NaN.
 */
#include "platform/core/Math.h"

namespace Tavrix::Platform {

Vec3 ToEuler(const Quat& q) {
    // Decompose R = Ry * Rx * Rz.
    Mat4 m = glm::mat4_cast(glm::normalize(q));
    // Column-major: m[col][row].
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = Clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Pitched straight up or down, yaw and roll turn about the same axis, so yaw takes the
        // whole turn and roll is 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.f);
        if (deg < 0) deg += 360.f;
        if (deg >= 360.f - 1e-4f) deg = 0.f;
        return deg;
    };
    return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalized(forward);
    if (glm::length(f) < 1e-6f) return Quat{1, 0, 0, 0};
    Vec3 r = glm::cross(up, f);
    // When forward runs along up the cross product vanishes, so +Z stands in for up, then +X for
    // right.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3{0, 0, 1}, f);
    if (glm::length(r) < 1e-6f) r = kRight;
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float k) { return glm::normalize(glm::slerp(a, b, Clamp01(k))); }

float Angle(const Vec3& a, const Vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0.f;
    return std::acos(Clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)) * kRad2Deg;
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. A dot of 0.7071 is a half angle of
    // 45, so 90 degrees.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return 2.f * std::acos(Clamp(d, 0.f, 1.f)) * kRad2Deg;
}

float SignedYawAngle(const Vec3& from, const Vec3& to) {
    float a = std::atan2(from.x, from.z);
    float b = std::atan2(to.x, to.z);
    // From yaw 170 to yaw -170 this is -340, which the loops bring to 20.
    float d = (b - a) * kRad2Deg;
    while (d > 180.f) d -= 360.f;
    while (d < -180.f) d += 360.f;
    return d;
}

}  // namespace Tavrix::Platform
