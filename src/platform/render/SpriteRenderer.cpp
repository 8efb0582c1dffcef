/*
 * Bounds a sprite by a box 0.01 deep, carried through the object's matrix.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/core/Transform.h"

namespace Tavrix::Platform {

Bounds SpriteRenderer::WorldBounds() const {
    return TransformBounds(BoundsOfSize(Vec3{0.f}, Vec3{size.x, size.y, 0.01f}), transform().localToWorldMatrix());
}

}  // namespace Tavrix::Platform
