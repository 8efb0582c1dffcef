#pragma once
// A polyline drawn as a flat ribbon `width` wide. Its colour is read from the material property named by
// `colorProperty` (the guide line uses "_drivingLineColor", set through a property block), falling back to
// startColor/endColor when neither the block nor the material has it.
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace Tavrix::Platform {

class LineRenderer : public RendererOf<LineRenderer> {
public:
    bool useWorldSpace = true;  // false: points are in the object's local space
    bool loop = false;
    float startWidth = 0.5f;
    float endWidth = 0.5f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    std::string colorProperty = Material::kBaseColor;

    int positionCount() const { return static_cast<int>(points.size()); }
    void SetPositionCount(int count);
    Vec3 GetPosition(int index) const;
    void SetPosition(int index, const Vec3& position);
    void SetPositions(std::vector<Vec3> positions) { points = std::move(positions); }
    const std::vector<Vec3>& GetPositions() const { return points; }
    // Drops the first `count` points, moving the rest down (the guide line is eaten from the car's end).
    void RemoveFirst(int count = 1);

    std::vector<Vec3> WorldPositions() const;
    // The colour the line is drawn in, at its start and end.
    Color ResolvedStartColor() const;
    Color ResolvedEndColor() const;

    RendererKind kind() const override { return RendererKind::Line; }
    Bounds WorldBounds() const override;

protected:
    bool HasSomethingToDraw() const override { return points.size() >= 2; }

private:
    std::vector<Vec3> points;
};

}  // namespace Tavrix::Platform
