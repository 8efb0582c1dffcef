#pragma once
// A camera: the view the screen shows. Screen points are in pixels from the bottom-left corner of the screen, with z
// the distance in front of the camera along its forward axis (world units), as mainstream engines give them; viewport
// points are the same in [0, 1]. The aspect ratio follows the screen size the render system knows (the window's, or
// 540×960 headless).
//
// The projection maps the camera's local frame (+X right, +Y up, +Z forward) to GL clip space without a mirror, so
// projectionMatrix() × worldToCameraMatrix() is what a backend draws with (see Mesh.h for the winding this implies).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Bounds.h"

namespace Tavrix::Platform {

class Camera : public ComponentOf<Camera> {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    // A screen narrower than this angle across (a phone held upright) opens the vertical angle until it shows this
    // much; 0 keeps `fieldOfView` on every screen.
    float minHorizontalFieldOfView = 0.f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view's height in world units
    bool depthTexture = false;     // the camera also renders a depth texture (the water shader reads it)
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    std::optional<Color> backgroundColor;  // none: the sky colour of RenderSettings
    int depth = 0;                         // cameras are drawn in ascending depth

    // The first enabled camera tagged "MainCamera", or else the first enabled camera; null when there is none.
    static Camera* main();
    static std::vector<Camera*> allCameras();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    // The vertical angle drawn on this screen: `fieldOfView`, or wider where `minHorizontalFieldOfView` asks for it.
    float verticalFieldOfView() const;

    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
    Frustum frustum() const { return Frustum(viewProjectionMatrix()); }

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(const Vec3& screen) const;
    Ray ScreenPointToRay(const Vec2& screen) const { return ScreenPointToRay(Vec3{screen, 0.f}); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vec3 ToViewport(const Vec3& world) const;
    Vec3 FromViewport(const Vec3& viewport) const;
};

}  // namespace Tavrix::Platform
