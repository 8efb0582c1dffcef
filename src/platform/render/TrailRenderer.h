#pragma once
// A ribbon left behind a moving object. While `emitting`, the render system drops a point each frame the object has
// moved at least `minVertexDistance`; points older than `time` seconds (game time) fall away, so a trail that stops
// emitting fades out from its tail instead of vanishing.
#include <deque>

#include "platform/render/Renderer.h"

namespace Tavrix::Platform {

class TrailRenderer : public RendererOf<TrailRenderer> {
public:
    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer& other);

    bool emitting = true;
    float time = 1.f;
    float startWidth = 0.2f;  // at the head (newest point)
    float endWidth = 0.f;     // at the tail
    float minVertexDistance = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color{1, 1, 1, 0};

    struct Point {
        Vec3 position{0.f};
        double time = 0.0;
    };
    const std::deque<Point>& points() const { return trail; }
    int positionCount() const { return static_cast<int>(trail.size()); }
    void Clear() { trail.clear(); }
    // Called once a frame by the render system with the current game time.
    void Sample(double now);

    RendererKind kind() const override { return RendererKind::Trail; }
    Bounds WorldBounds() const override;

protected:
    bool HasSomethingToDraw() const override { return trail.size() >= 2; }

private:
    std::deque<Point> trail;
};

}  // namespace Tavrix::Platform
