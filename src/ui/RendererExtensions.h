#pragma once
// Whether an interface rectangle is on screen, as a camera sees it: how many of its four corners lie inside the
// camera's screen.
namespace Tavrix::Platform {
class Camera;
class RectTransform;
}  // namespace Tavrix::Platform

namespace Tavrix::RendererExtensions {

int CountCornersVisibleFrom(const Platform::RectTransform& rect, const Platform::Camera& camera);
inline bool IsFullyVisibleFrom(const Platform::RectTransform& rect, const Platform::Camera& camera) {
    return CountCornersVisibleFrom(rect, camera) == 4;
}
inline bool IsVisibleFrom(const Platform::RectTransform& rect, const Platform::Camera& camera) {
    return CountCornersVisibleFrom(rect, camera) > 0;
}

}  // namespace Tavrix::RendererExtensions
