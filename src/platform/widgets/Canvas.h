#pragma once
// A canvas: the root of an interface tree drawn over the screen. Its rectangle is the whole screen in canvas
// units; its scale factor comes from a reference resolution (1080 × 1920 portrait), blended between matching the
// width (0) and the height (1) as mainstream canvas scalers do.
//
// Draw and hit order: camera canvases below overlay canvases; within each, lower sortingOrder first; then the
// order the canvases were enabled in. Within a canvas, parents before children and siblings in order: what is
// drawn last is on top. A canvas nested under another canvas is part of that canvas.
//
// A ScreenSpaceCamera canvas is laid out and drawn exactly like an overlay; its camera and plane distance are
// kept for the renderer, which places it `planeDistance` in front of that camera.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas final : public ComponentOf<Canvas> {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Component> worldCamera;  // a Camera of the render facility
    float planeDistance = 100.f;
    int sortingOrder = 0;

    bool scaleWithScreenSize = true;
    Vec2 referenceResolution{1080.f, 1920.f};
    float matchWidthOrHeight = 0.f;
    float constantScaleFactor = 1.f;  // when not scaling with the screen size

    float scaleFactor() const;
    // The canvas rectangle in canvas units (the screen size / the scale factor).
    Vec2 size() const;
    // Canvas units to screen pixels; the canvas's pivot (its centre) is the screen's centre.
    Mat4 screenMatrix() const;
    bool isRootCanvas() const;
    // Puts the canvas's Transform at the screen centre with its scale (done by the widget system each frame).
    void ApplyTransform() const;
    // The same two for a screen of a size already asked for (a layout pass asks once for all its canvases).
    float ScaleFactorOn(Vec2 screen) const;
    // ApplyTransform for a root canvas; gives back its size().
    Vec2 PlaceOn(Vec2 screen) const;
    long long enableOrder() const { return enableOrder_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    long long enableOrder_ = 0;
    // The last scale worked out and what from: every layout pass and screen matrix asks, the screen seldom changes.
    struct ScaleFrom {
        Vec2 screen{-1.f}, reference{0.f};
        float match = 0.f, scale = 1.f;
    };
    mutable ScaleFrom lastScale_;
};

}  // namespace Tavrix::Platform
