#pragma once
// Triangle meshes made in code: positions, normals, vertex colours, sub-meshes (one per material slot) and bounds.
//
// Winding: a front face is counter-clockwise on screen under Camera::projectionMatrix() (GL's default front face).
// The engine's frame is +Z forward with +X right, so in world terms cross(b − a, c − a) of a front triangle points
// *into* the surface; normals are stored explicitly and point out. MeshBuilder takes care of this.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Bounds.h"

namespace Tavrix::Platform {

// A vertex colour as the GPU reads it, a byte a channel. Kept in that form from the start: a level's town holds
// hundreds of thousands of vertices, and four floats each would be most of their memory for no visible gain.
struct VertexColor {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    VertexColor() = default;
    explicit VertexColor(const Color& c);
    Color ToColor() const;
    bool operator==(const VertexColor&) const = default;
};

struct Vertex {
    Vec3 position{0.f};
    Vec3 normal{0.f, 1.f, 0.f};
    VertexColor color;
};

struct SubMesh {
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
};

class Mesh {
public:
    std::string name = "Mesh";
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    // Ranges of `indices` drawn with material slot i; empty means one sub-mesh of every index.
    std::vector<SubMesh> subMeshes;
    // Rigid skinning: the bone each vertex follows (SkinnedMeshRenderer::bones); empty when not skinned.
    std::vector<std::uint8_t> boneIndices;
    Bounds bounds;

    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh GetSubMesh(int index) const;
    std::size_t triangleCount() const { return indices.size() / 3; }
    void RecalculateBounds();
    // Call after changing vertices or indices, so a backend's cached copy is refreshed.
    void MarkModified() { ++revision_; }
    std::uint64_t revision() const { return revision_; }

private:
    std::uint64_t revision_ = 1;
};

}  // namespace Tavrix::Platform
