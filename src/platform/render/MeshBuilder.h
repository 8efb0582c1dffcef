#pragma once
// Builds meshes from simple parts: boxes, cylinders, spheres, planes, road strips and raw triangles. Every part is
// carried by the current transform, coloured, and written into the current sub-mesh (material slot), so a low-poly
// car is a few boxes and four cylinders in two or three slots.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace Tavrix::Platform {

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name = "Mesh");

    // Later parts go into material slot `index` (slots are created as needed, empty ones are kept).
    MeshBuilder& SetSubMesh(int index);
    // Later parts are placed by this matrix (identity by default).
    MeshBuilder& SetTransform(const Mat4& matrix);
    MeshBuilder& SetTransform(const Vec3& position, const Quat& rotation = Quat{1, 0, 0, 0},
                              const Vec3& scale = Vec3{1.f});
    // Later vertices follow this bone (for SkinnedMeshRenderer); none by default.
    MeshBuilder& SetBone(int bone);

    // A triangle whose front faces `outward`; the corner order is fixed up to the engine's winding.
    MeshBuilder& AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward, const Color& color);
    // A quad with corners in either turning order, facing `outward`, flat shaded.
    MeshBuilder& AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward,
                         const Color& color);
    MeshBuilder& AddBox(const Vec3& center, const Vec3& size, const Color& color);
    // Along local +Y, centred on `center`; smooth sides, flat caps.
    MeshBuilder& AddCylinder(const Vec3& center, float radius, float height, int segments, const Color& color);
    MeshBuilder& AddSphere(const Vec3& center, float radius, int rings, int segments, const Color& color);
    // Horizontal, facing up.
    MeshBuilder& AddPlane(const Vec3& center, float width, float depth, const Color& color);
    // A flat strip `width` wide along `points` (facing up), mitred at the joins, with half-round ends when asked.
    MeshBuilder& AddRoadStrip(const std::vector<Vec3>& points, float width, const Color& color, bool roundEnds = true,
                              int endSegments = 8);

    std::shared_ptr<Mesh> Build();

private:
    std::uint32_t AddVertex(const Vec3& position, const Vec3& normal, const Color& color);
    void AddIndices(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward);

    std::shared_ptr<Mesh> mesh;
    std::vector<std::vector<std::uint32_t>> slots;
    int slot = 0;
    int bone = -1;
    Mat4 placement{1.f};
    glm::mat3 normalMatrix{1.f};
};

// Ready-made meshes, centred on the origin.
namespace Meshes {
std::shared_ptr<Mesh> Box(const Vec3& size = Vec3{1.f}, const Color& color = Color::White());
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.f, int segments = 16,
                               const Color& color = Color::White());
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int rings = 8, int segments = 12,
                             const Color& color = Color::White());
std::shared_ptr<Mesh> Plane(float width = 10.f, float depth = 10.f, const Color& color = Color::White());
std::shared_ptr<Mesh> RoadStrip(const std::vector<Vec3>& points, float width, const Color& color = Color::White(),
                                bool roundEnds = true);
}  // namespace Meshes

}  // namespace Tavrix::Platform
