/*
 * Converts vertex colours to and from bytes, answers which indices a material slot draws, and
 * recomputes a mesh's bounds.
 */
#include "platform/render/Mesh.h"

#include <cmath>

namespace Tavrix::Platform {

namespace {
// Clamped first so that values outside 0 to 1 cannot wrap round; 0.5 becomes 127.5 and rounds to
// 128.
std::uint8_t ChannelByte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.f)); }
}  // namespace

VertexColor::VertexColor(const Color& c)
    : r(ChannelByte(c.r)), g(ChannelByte(c.g)), b(ChannelByte(c.b)), a(ChannelByte(c.a)) {}

Color VertexColor::ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

SubMesh Mesh::GetSubMesh(int index) const {
    if (subMeshes.empty()) return index == 0 ? SubMesh{0, static_cast<std::uint32_t>(indices.size())} : SubMesh{};
    if (index < 0 || index >= static_cast<int>(subMeshes.size())) return {};
    return subMeshes[static_cast<std::size_t>(index)];
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds{};
    } else {
        Vec3 lo = vertices[0].position, hi = lo;
        for (const Vertex& v : vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        bounds = BoundsFromMinMax(lo, hi);
    }
    // Raises the revision too, so callers need no separate MarkModified after this.
    MarkModified();
}

}  // namespace Tavrix::Platform
