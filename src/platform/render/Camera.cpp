/*
 * Turns a camera's transform and lens settings into view and projection matrices, and converts
 * points between world, viewport and screen space. The conversions don't use the matrices:
 * ToViewport and FromViewport work in the camera's local frame from half the view's height and
 * width, and the screen versions scale by the pixel size the render system reports. Drawing and
 * conversions both take their angle from verticalFieldOfView, so a widened view must be changed
 * there and nowhere else. Enabling and disabling a camera adds it to and removes it from the list
 * that main and allCameras read.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSystem.h"

namespace Tavrix::Platform {

Camera* Camera::main() {
    auto* system = Engine::Current().FindSystem<RenderSystem>();
    if (!system) return nullptr;
    Camera* fallback = nullptr;
    for (const Ref<Camera>& ref : system->cameras()) {
        Camera* c = ref.Get();
        if (!c || !c->isActiveAndEnabled() || c->IsDestroyPending()) continue;
        if (c->CompareTag("MainCamera")) return c;
        if (!fallback) fallback = c;
    }
    return fallback;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    if (auto* system = Engine::Current().FindSystem<RenderSystem>()) {
        for (const Ref<Camera>& ref : system->cameras()) {
            if (Camera* c = ref.Get(); c && c->isActiveAndEnabled()) out.push_back(c);
        }
    }
    return out;
}

int Camera::pixelWidth() const { return Engine::Current().System<RenderSystem>().screenWidth(); }
int Camera::pixelHeight() const { return Engine::Current().System<RenderSystem>().screenHeight(); }

float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.f;
}

float Camera::verticalFieldOfView() const {
    const float fov = Clamp(fieldOfView, 1e-2f, 179.f);
    if (minHorizontalFieldOfView <= 0.f) return fov;
    // Half the wanted width at distance 1; dividing by the aspect gives the half height that shows
    // it. With a minimum of 60 on a 540×960 screen: tan 30° = 0.577, over 0.5625 is 1.026, so
    // about 91.5° vertically. At 16:9 the same minimum needs only 36°, and a `fieldOfView` of 60
    // stands.
    const float halfW = std::tan(0.5f * Clamp(minHorizontalFieldOfView, 1e-2f, 179.f) * kDeg2Rad);
    const float needed = 2.f * std::atan(halfW / aspect()) * kRad2Deg;
    return Clamp(std::max(fov, needed), 1e-2f, 179.f);
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Built from position and rotation alone, so the transform's scale doesn't stretch the view.
    return glm::mat4_cast(glm::inverse(t.rotation())) * glm::translate(Mat4(1.f), -t.position());
}

Mat4 Camera::projectionMatrix() const {
    // Keeps near above zero and far beyond near, as the projection divides by their difference.
    float n = std::max(1e-4f, nearClipPlane), f = std::max(n + 1e-3f, farClipPlane);
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(verticalFieldOfView() * kDeg2Rad, aspect(), n, f);
}

Vec3 Camera::ToViewport(const Vec3& world) const {
    const Transform& t = transform();
    Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    // Half the view's height: at any depth when orthographic, at distance 1 in perspective, hence
    // the division by z below.
    float halfH = orthographic ? orthographicSize : std::tan(0.5f * verticalFieldOfView() * kDeg2Rad);
    float halfW = halfH * aspect();
    float x = local.x, y = local.y;
    if (!orthographic) {
        // Behind the camera the point comes out mirrored with a negative z, as other engines report it.
        float z = std::fabs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
        x /= z;
        y /= z;
    }
    return {0.5f + 0.5f * x / halfW, 0.5f + 0.5f * y / halfH, local.z};
}

Vec3 Camera::FromViewport(const Vec3& v) const {
    const Transform& t = transform();
    float halfH = orthographic ? orthographicSize : std::tan(0.5f * verticalFieldOfView() * kDeg2Rad);
    float halfW = halfH * aspect();
    float nx = (v.x - 0.5f) * 2.f * halfW, ny = (v.y - 0.5f) * 2.f * halfH;
    // Undoes ToViewport: at 90° and aspect 1, local (1, 0, 2) gives viewport x 0.75, and 0.75 at z
    // 2 gives 1 again. In perspective, z 0 yields the camera's own position.
    Vec3 local = orthographic ? Vec3{nx, ny, v.z} : Vec3{nx * v.z, ny * v.z, v.z};
    return t.position() + t.rotation() * local;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const { return ToViewport(world); }
Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const { return FromViewport(viewport); }

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = ToViewport(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    // At least one pixel, so a screen without a size doesn't divide by zero.
    float w = static_cast<float>(std::max(1, pixelWidth())), h = static_cast<float>(std::max(1, pixelHeight()));
    return FromViewport({screen.x / w, screen.y / h, screen.z});
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
    // The z passed in is ignored; the two clip distances give the ray its start and direction.
    Vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    Vec3 farPoint = ScreenToWorldPoint({screen.x, screen.y, farClipPlane});
    return Ray{nearPoint, Normalized(farPoint - nearPoint)};
}

void Camera::OnEnable() { Engine::Current().System<RenderSystem>().Register(*this); }

void Camera::OnDisable() {
    if (auto* system = Engine::Current().FindSystem<RenderSystem>()) system->Unregister(*this);
}

}  // namespace Tavrix::Platform
