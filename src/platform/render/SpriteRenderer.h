#pragma once
// A flat picture in the object's XY plane (facing −Z, toward a camera in front of it), `size` units across: decals,
// signs and billboards. The sprite is named; the window backend maps names to pictures.
#include <string>

#include "platform/render/Renderer.h"

namespace Tavrix::Platform {

class SpriteRenderer : public RendererOf<SpriteRenderer> {
public:
    std::string sprite;
    Color color = Color::White();
    Vec2 size{1.f, 1.f};
    bool flipX = false;
    bool flipY = false;

    RendererKind kind() const override { return RendererKind::Sprite; }
    Bounds WorldBounds() const override;
};

}  // namespace Tavrix::Platform
