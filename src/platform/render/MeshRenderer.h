#pragma once
// Meshes drawn at their object's pose. A SkinnedMeshRenderer moves each vertex with one bone (rigid skinning):
// enough for the low-poly people and cars, whose parts are separate boxes that swing with their bones.
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace Tavrix::Platform {

class MeshRenderer : public RendererOf<MeshRenderer> {
public:
    std::shared_ptr<Mesh> mesh;

    RendererKind kind() const override { return RendererKind::Mesh; }
    Bounds WorldBounds() const override;

protected:
    bool HasSomethingToDraw() const override { return mesh && !mesh->indices.empty(); }
};

class SkinnedMeshRenderer : public RendererOf<SkinnedMeshRenderer> {
public:
    std::shared_ptr<Mesh> mesh;
    // Bone i carries the vertices whose boneIndices entry is i.
    std::vector<Ref<Transform>> bones;
    // Per bone: from this renderer's local space to the bone's space in the bind pose.
    std::vector<Mat4> bindPoses;

    RendererKind kind() const override { return RendererKind::SkinnedMesh; }
    Bounds WorldBounds() const override;

    // Takes the bones' current poses as the pose the mesh was modelled in.
    void BindToCurrentPose();
    // Per bone: the matrix that carries a vertex of the mesh to the world (the renderer's own matrix for a missing
    // bone or one without a bind pose).
    std::vector<Mat4> SkinMatrices() const;
    // The vertices where the bones hold them now, in world space.
    std::vector<Vec3> SkinnedPositions() const;

    void RemapRefs(const CloneMap& map) override;

protected:
    bool HasSomethingToDraw() const override { return mesh && !mesh->indices.empty(); }
};

}  // namespace Tavrix::Platform
