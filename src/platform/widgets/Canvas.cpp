/*
 * Works out how large canvas units are on the screen and places root canvases accordingly.
 * ScaleFactorOn gives the scale, which PlaceOn writes to the Transform and screenMatrix turns into
 * a matrix. Enabling registers the canvas with the widget system and places it at once, while
 * nested canvases are left where they are.
 */
#include "platform/widgets/Canvas.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/WidgetSystem.h"

namespace Tavrix::Platform {
namespace {
// Shared by all canvases and only ever raised, so a canvas enabled again gets a higher number than
// those enabled before it.
long long enableCounter = 0;
}

float Canvas::scaleFactor() const { return ScaleFactorOn(Screen::size()); }

float Canvas::ScaleFactorOn(Vec2 screen) const {
    if (!scaleWithScreenSize) return constantScaleFactor > 0.f ? constantScaleFactor : 1.f;
    // Keeps zero and negative sizes out of the divisions and logarithms below, and means the
    // cache's initial screen of −1 can never match.
    if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return 1.f;
    ScaleFrom& last = lastScale_;
    if (screen == last.screen && referenceResolution == last.reference && matchWidthOrHeight == last.match)
        return last.scale;
    // Blended in log space, so halving the width and doubling the height with a match of 0.5 keeps the scale.
    float byWidth = std::log2(screen.x / referenceResolution.x);
    float byHeight = std::log2(screen.y / referenceResolution.y);
    float m = Clamp01(matchWidthOrHeight);
    // For a 2160 × 1920 screen, a 1080 × 1920 reference and a match of 0.5, the logs are 1 and 0,
    // the blend 0.5 and the scale about 1.41.
    last = {screen, referenceResolution, matchWidthOrHeight, std::exp2(byWidth + (byHeight - byWidth) * m)};
    return last.scale;
}

Vec2 Canvas::size() const { return Screen::size() / scaleFactor(); }

Mat4 Canvas::screenMatrix() const {
    Vec2 screen = Screen::size();
    float s = scaleFactor();
    // Scaling applies first, then the move: at scale 2 on a screen 1080 wide, x = 100 lands on 540
    // + 200 = 740.
    return glm::scale(glm::translate(Mat4(1.f), Vec3{screen * 0.5f, 0.f}), Vec3{s, s, 1.f});
}

bool Canvas::isRootCanvas() const {
    for (const SceneObject* p = gameObject().parentObject(); p; p = p->parentObject()) {
        if (p->GetComponent<Canvas>()) return false;
    }
    return true;
}

void Canvas::ApplyTransform() const {
    if (isRootCanvas()) PlaceOn(Screen::size());
}

Vec2 Canvas::PlaceOn(Vec2 screen) const {
    const float s = ScaleFactorOn(screen);
    const Vec3 position{screen * 0.5f, 0.f}, scale{s, s, 1.f};
    const Quat rotation{1.f, 0.f, 0.f, 0.f};
    // Done on every layout pass, and the screen seldom changes: a Transform set anew marks what hangs from it.
    Transform& t = transform();
    if (t.localPosition() != position) t.SetLocalPosition(position);
    if (t.localRotation() != rotation) t.SetLocalRotation(rotation);
    if (t.localScale() != scale) t.SetLocalScale(scale);
    return screen / s;
}

void Canvas::Awake() { gameObject().GetOrAddComponent<RectTransform>(); }

void Canvas::OnEnable() {
    enableOrder_ = ++enableCounter;
    Widgets().Register(*this);
    ApplyTransform();
}

void Canvas::OnDisable() {
    if (auto* w = Engine::Current().FindSystem<WidgetSystem>()) w->Unregister(*this);
}

}  // namespace Tavrix::Platform
