#include "ui/RendererExtensions.h"

#include "platform/render/Camera.h"
#include "platform/widgets/RectTransform.h"

namespace Tavrix::RendererExtensions {

int CountCornersVisibleFrom(const Platform::RectTransform& rect, const Platform::Camera& camera) {
    // Interface rectangles are laid out in screen pixels already; the camera gives the screen they must lie on.
    const Platform::Rect screen{0.f, 0.f, static_cast<float>(camera.pixelWidth()),
                                static_cast<float>(camera.pixelHeight())};
    int visible = 0;
    for (const Platform::Vec2& corner : rect.GetScreenCorners()) visible += screen.Contains(corner);
    return visible;
}

}  // namespace Tavrix::RendererExtensions
