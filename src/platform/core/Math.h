#pragma once
// Vector types and the few helpers the game's formulas use.
//
// World convention (used by every facility): +Y is up, an object faces +Z, yaw is a rotation about +Y measured so
// that yaw 90 faces +X, and Euler angles apply Z, then X, then Y (roll, pitch, yaw) — the convention of mainstream
// component engines, which the game's tuning and headings are written in. The renderer turns this into GL's frame.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Tavrix::Platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Hex(unsigned rgb, float a = 1.f) {
        return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, a};
    }
    bool operator==(const Color&) const = default;
};

inline constexpr float kDeg2Rad = 3.14159265358979323846f / 180.f;
inline constexpr float kRad2Deg = 180.f / 3.14159265358979323846f;

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
// Lerp(a, b, k) = a + (b − a) × k with k clamped to [0, 1].
inline float Lerp(float a, float b, float k) { return a + (b - a) * Clamp01(k); }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float k) { return a + (b - a) * Clamp01(k); }
inline Color Lerp(const Color& a, const Color& b, float k) {
    k = Clamp01(k);
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}
inline float LerpUnclamped(float a, float b, float k) { return a + (b - a) * k; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

// Euler angles in degrees, applied Z, X, Y.
inline Quat Euler(const Vec3& degrees) {
    return glm::angleAxis(degrees.y * kDeg2Rad, kUp) * glm::angleAxis(degrees.x * kDeg2Rad, kRight) *
           glm::angleAxis(degrees.z * kDeg2Rad, kForward);
}
inline Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
// The inverse of Euler(): angles in [0, 360).
Vec3 ToEuler(const Quat& q);
inline Quat AngleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }
// A rotation that faces `forward` with `up` as near to up as it can be.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat Slerp(const Quat& a, const Quat& b, float k);
// The angle between two directions in degrees, 0 to 180.
float Angle(const Vec3& a, const Vec3& b);
float Angle(const Quat& a, const Quat& b);
// The angle between two directions seen from above, signed (positive turns toward +X from +Z), in degrees.
float SignedYawAngle(const Vec3& from, const Vec3& to);

inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
inline Vec3 Normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec3{0.f};
}

}  // namespace Tavrix::Platform
