/*
 * Moves the strip by speed times the frame time, so the drift does not depend on the frame rate.
 * The corner check comes before the move, and without a camera only that check is skipped.
 */
#include "ui/ScrollingBackground.h"

#include "platform/core/Time.h"
#include "ui/RendererExtensions.h"

namespace Tavrix {

void ScrollingBackground::Start() {
    camera = Platform::Camera::main();
    rect = GetComponent<Platform::RectTransform>();
}

void ScrollingBackground::Update() {
    Platform::RectTransform* strip = rect.Get();
    if (!strip) return;
    if (Platform::Camera* view = camera.Get();
        view && RendererExtensions::CountCornersVisibleFrom(*strip, *view) <= 0) {
        // A strip 1000 wide restarts at x = -499.9.
        strip->SetAnchoredPosition({-0.5f * strip->width() + 0.1f, 0.f});
    }
    Platform::Vec3 position = strip->transform().localPosition();
    position.x += speed * Platform::Time::deltaTime();
    strip->transform().SetLocalPosition(position);
}

}  // namespace Tavrix
