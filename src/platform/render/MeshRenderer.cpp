/*
 * Gives plain and bone-driven meshes their world-space boxes and works out where posed vertices
 * land. BindToCurrentPose records how the renderer sat relative to each bone, SkinMatrices
 * combines that record with the bones' present poses, and the skinned bounds and SkinnedPositions
 * read the result. Binding has to follow filling the bone list, because a bone beyond the recorded
 * poses falls back to the renderer's own matrix.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/ObjectTemplate.h"

namespace Tavrix::Platform {

Bounds MeshRenderer::WorldBounds() const {
    const Mat4 world = transform().localToWorldMatrix();
    if (!mesh) return Bounds{Vec3(world[3]), Vec3{0.f}};
    return TransformBounds(mesh->bounds, world);
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    const Mat4 world = transform().localToWorldMatrix();
    if (!mesh) return Bounds{Vec3(world[3]), Vec3{0.f}};
    if (bones.empty()) return TransformBounds(mesh->bounds, world);
    // Around every bone's share of the rest-pose box: cheap, and never smaller than the posed mesh.
    std::vector<Mat4> skin = SkinMatrices();
    Bounds total = TransformBounds(mesh->bounds, skin[0]);
    for (std::size_t i = 1; i < skin.size(); ++i) Encapsulate(total, TransformBounds(mesh->bounds, skin[i]));
    return total;
}

void SkinnedMeshRenderer::BindToCurrentPose() {
    Mat4 own = transform().localToWorldMatrix();
    bindPoses.assign(bones.size(), Mat4(1.f));
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // Chosen so that bone matrix times bind pose gives back the renderer's own matrix at this
        // moment: binding by itself moves no vertex.
        if (Transform* b = bones[i].Get()) bindPoses[i] = glm::inverse(b->localToWorldMatrix()) * own;
    }
}

std::vector<Mat4> SkinnedMeshRenderer::SkinMatrices() const {
    // At least one entry even without bones, so callers may read skin[0] unchecked.
    std::vector<Mat4> out(std::max<std::size_t>(bones.size(), 1), transform().localToWorldMatrix());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        Transform* b = bones[i].Get();
        if (b && i < bindPoses.size()) out[i] = b->localToWorldMatrix() * bindPoses[i];
    }
    return out;
}

std::vector<Vec3> SkinnedMeshRenderer::SkinnedPositions() const {
    std::vector<Vec3> out;
    if (!mesh) return out;
    std::vector<Mat4> skin = SkinMatrices();
    out.reserve(mesh->vertices.size());
    for (std::size_t v = 0; v < mesh->vertices.size(); ++v) {
        // A vertex with no index, or one past the bone list, follows entry 0.
        std::size_t bone = v < mesh->boneIndices.size() ? mesh->boneIndices[v] : 0;
        const Mat4& m = bone < skin.size() ? skin[bone] : skin[0];
        out.push_back(Vec3(m * Vec4(mesh->vertices[v].position, 1.f)));
    }
    return out;
}

void SkinnedMeshRenderer::RemapRefs(const CloneMap& map) { map.Remap(bones); }

}  // namespace Tavrix::Platform
