/*
 * Turns simple parts into vertices and per-slot index lists, then joins them into one finished
 * mesh. Parts come down to AddVertex, which places a corner by the current transform and records
 * its bone, and AddIndices, which fixes the winding and appends to the current slot's list.
 * Transform, bone and slot affect only what is added after they are set, so set them first.
 * Triangles wait in the slot lists until Build lays these end to end, hands the mesh over and
 * starts a fresh one.
 */
#include "platform/render/MeshBuilder.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"

namespace Tavrix::Platform {
namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
}

// One slot exists from the start, so parts added before any SetSubMesh have a list to go into.
MeshBuilder::MeshBuilder(std::string name) : mesh(std::make_shared<Mesh>()), slots(1) { mesh->name = std::move(name); }

MeshBuilder& MeshBuilder::SetSubMesh(int index) {
    // A negative index means slot 0. On a new builder, index 2 makes three slots, and slot 1 stays
    // in the mesh even if nothing is put there.
    slot = std::max(0, index);
    if (static_cast<std::size_t>(slot) >= slots.size()) slots.resize(static_cast<std::size_t>(slot) + 1);
    return *this;
}

MeshBuilder& MeshBuilder::SetTransform(const Mat4& matrix) {
    placement = matrix;
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale: with
    // x scaled by 2, the normal direction (1, 1, 0) becomes (0.5, 1, 0), and AddVertex then
    // normalizes it.
    normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
    return *this;
}

MeshBuilder& MeshBuilder::SetTransform(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    // Read from right to left: scale, then rotate, then move, so the position is neither scaled
    // nor turned.
    return SetTransform(glm::translate(Mat4(1.f), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1.f), scale));
}

MeshBuilder& MeshBuilder::SetBone(int b) {
    bone = b;
    return *this;
}

std::uint32_t MeshBuilder::AddVertex(const Vec3& position, const Vec3& normal, const Color& color) {
    Vertex v;
    v.position = Vec3(placement * Vec4(position, 1.f));
    v.normal = Normalized(normalMatrix * normal);
    v.color = VertexColor(color);
    mesh->vertices.push_back(v);
    // The bone list stays empty until the first vertex with a bone, then must keep one entry per
    // vertex. Earlier vertices are filled in with bone 0: two plain vertices followed by one on
    // bone 3 give 0, 0, 3. Once the list exists, a vertex without a bone also gets 0.
    if (bone >= 0 || !mesh->boneIndices.empty()) {
        mesh->boneIndices.resize(mesh->vertices.size() - 1, 0);
        mesh->boneIndices.push_back(static_cast<std::uint8_t>(std::clamp(bone, 0, 255)));
    }
    return static_cast<std::uint32_t>(mesh->vertices.size() - 1);
}

void MeshBuilder::AddIndices(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
    // Front faces turn so that cross(b − a, c − a) points into the surface (see Mesh.h); swap when it does not.
    const Vec3& pa = mesh->vertices[a].position;
    const Vec3& pb = mesh->vertices[b].position;
    const Vec3& pc = mesh->vertices[c].position;
    // The corners are already placed by the transform but `outward` is still local, so it is
    // carried over before the two are compared.
    Vec3 worldOutward = normalMatrix * outward;
    // For corners (0,0,0), (0,0,1), (1,0,0) facing up, the cross product is (0,1,0) and the dot
    // product 1, so b and c swap. The test uses placed corners, so a mirroring transform still
    // gets the right winding.
    if (glm::dot(glm::cross(pb - pa, pc - pa), worldOutward) > 0.f) std::swap(b, c);
    auto& list = slots[static_cast<std::size_t>(slot)];
    list.insert(list.end(), {a, b, c});
}

MeshBuilder& MeshBuilder::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward,
                                      const Color& color) {
    Vec3 n = Normalized(outward);
    // C++ leaves the order of these three calls open, so the vertices may be stored in another
    // order, but each index still names its own corner.
    AddIndices(AddVertex(a, n, color), AddVertex(b, n, color), AddVertex(c, n, color), n);
    return *this;
}

MeshBuilder& MeshBuilder::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward,
                                  const Color& color) {
    Vec3 n = Normalized(outward);
    std::uint32_t ia = AddVertex(a, n, color), ib = AddVertex(b, n, color), ic = AddVertex(c, n, color),
                  id = AddVertex(d, n, color);
    // Both triangles share the diagonal from a to c, so the corners must be given around the edge,
    // not crosswise.
    AddIndices(ia, ib, ic, n);
    AddIndices(ia, ic, id, n);
    return *this;
}

MeshBuilder& MeshBuilder::AddBox(const Vec3& center, const Vec3& size, const Color& color) {
    Vec3 h = size * 0.5f;
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        // Products are per component, so each axis picks its own half size: for size (2, 4, 6) the
        // +X face sits 1 from the centre and reaches 3 along z and 2 along y. Faces share no
        // vertices, which keeps the edges hard.
        Vec3 c = center + f.n * h;
        Vec3 u = f.u * h, v = f.v * h;
        AddQuad(c - u - v, c + u - v, c + u + v, c - u + v, f.n, color);
    }
    return *this;
}

MeshBuilder& MeshBuilder::AddCylinder(const Vec3& center, float radius, float height, int segments,
                                      const Color& color) {
    segments = std::max(3, segments);
    float half = height * 0.5f;
    auto ring = [&](int i) {
        float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
        // Angle 0 points along +Z and grows towards +X. The last segment asks for ring(segments),
        // a full turn, which closes the side.
        return Vec3{std::sin(a), 0.f, std::cos(a)};
    };
    for (int i = 0; i < segments; ++i) {
        Vec3 d0 = ring(i), d1 = ring(i + 1);
        Vec3 b0 = center + d0 * radius - Vec3{0, half, 0}, b1 = center + d1 * radius - Vec3{0, half, 0};
        Vec3 t0 = b0 + Vec3{0, height, 0}, t1 = b1 + Vec3{0, height, 0};
        // Neighbouring segments repeat these vertices with the same radial normals, so the side
        // still shades smoothly.
        std::uint32_t ib0 = AddVertex(b0, d0, color), ib1 = AddVertex(b1, d1, color), it1 = AddVertex(t1, d1, color),
                      it0 = AddVertex(t0, d0, color);
        Vec3 mid = Normalized(d0 + d1);
        AddIndices(ib0, ib1, it1, mid);
        AddIndices(ib0, it1, it0, mid);
        // The caps make their own vertices because their normals point straight up or down, unlike
        // the side's.
        AddTriangle(center + Vec3{0, half, 0}, t0, t1, kUp, color);
        AddTriangle(center - Vec3{0, half, 0}, b0, b1, -kUp, color);
    }
    return *this;
}

MeshBuilder& MeshBuilder::AddSphere(const Vec3& center, float radius, int rings, int segments, const Color& color) {
    rings = std::max(2, rings);
    segments = std::max(3, segments);
    auto dir = [&](int ringIndex, int seg) {
        // Ring 0 is the top pole at +Y and ring `rings` the bottom one. With 8 rings and 12
        // segments there are 96 cells and 168 triangles, as the cells touching a pole have one
        // triangle instead of two.
        float polar = 3.14159265f * static_cast<float>(ringIndex) / static_cast<float>(rings);
        float a = kTwoPi * static_cast<float>(seg) / static_cast<float>(segments);
        return Vec3{std::sin(polar) * std::sin(a), std::cos(polar), std::sin(polar) * std::cos(a)};
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            Vec3 n00 = dir(r, s), n01 = dir(r, s + 1), n10 = dir(r + 1, s), n11 = dir(r + 1, s + 1);
            std::uint32_t i00 = AddVertex(center + n00 * radius, n00, color);
            std::uint32_t i01 = AddVertex(center + n01 * radius, n01, color);
            std::uint32_t i10 = AddVertex(center + n10 * radius, n10, color);
            std::uint32_t i11 = AddVertex(center + n11 * radius, n11, color);
            Vec3 mid = Normalized(n00 + n01 + n10 + n11);
            if (r > 0) AddIndices(i00, i01, i11, mid);          // no sliver at the north pole
            if (r < rings - 1) AddIndices(i00, i11, i10, mid);  // nor at the south pole
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::AddPlane(const Vec3& center, float width, float depth, const Color& color) {
    Vec3 u{width * 0.5f, 0, 0}, v{0, 0, depth * 0.5f};
    return AddQuad(center - u - v, center + u - v, center + u + v, center - u + v, kUp, color);
}

MeshBuilder& MeshBuilder::AddRoadStrip(const std::vector<Vec3>& points, float width, const Color& color, bool roundEnds,
                                       int endSegments) {
    std::vector<Vec3> pts;
    for (const Vec3& p : points) {
        // Compared with the last kept point, so a run of tiny steps still yields a point once it
        // has moved far enough. Repeated points would give a segment no direction.
        if (pts.empty() || Distance(pts.back(), p) > 1e-4f) pts.push_back(p);
    }
    if (pts.size() < 2) {
        // An empty list is passed over silently; in both cases nothing is added to the mesh.
        if (!points.empty()) Log::Error("a road strip needs two distinct points; '", mesh->name, "' got fewer");
        return *this;
    }
    const float half = width * 0.5f;
    // Directions are taken in the horizontal plane, so the strip's sides stay level across on a
    // slope.
    auto flat = [](Vec3 v) {
        v.y = 0.f;
        return Normalized(v);
    };
    std::vector<Vec3> left, right;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        Vec3 in = i > 0 ? flat(pts[i] - pts[i - 1]) : Vec3{0.f};
        Vec3 out = i + 1 < pts.size() ? flat(pts[i + 1] - pts[i]) : Vec3{0.f};
        Vec3 along = Normalized(in + out);
        // On a full turn back the two directions cancel out, so the outgoing one is used. The
        // tests against 0.5 tell a unit direction from a zero one.
        if (glm::length(along) < 0.5f) along = glm::length(out) > 0.5f ? out : in;
        if (glm::length(along) < 0.5f) along = kForward;
        Vec3 side = Normalized(glm::cross(kUp, along));  // to the right of the direction of travel
        // Mitre: keep the strip's width across a bend, but never spike out on a hairpin.
        float miter = 1.f;
        if (glm::length(in) > 0.5f && glm::length(out) > 0.5f) {
            // This is the cosine of half the bend. A right-angle bend gives 0.707 and a mitre of
            // 1.414, so a strip 4 wide has its corners 2.83 from the centre line. From a bend of
            // 120 degrees on, the mitre is held at 2.
            float c = glm::dot(along, out);
            miter = c > 0.5f ? 1.f / c : 2.f;
        }
        left.push_back(pts[i] - side * half * miter);
        right.push_back(pts[i] + side * half * miter);
    }
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        std::uint32_t l0 = AddVertex(left[i], kUp, color), r0 = AddVertex(right[i], kUp, color),
                      r1 = AddVertex(right[i + 1], kUp, color), l1 = AddVertex(left[i + 1], kUp, color);
        AddIndices(l0, r0, r1, kUp);
        AddIndices(l0, r1, l1, kUp);
    }
    if (roundEnds) {
        endSegments = std::max(2, endSegments);
        // A fan round the end point, sweeping half a turn from one side through the outward
        // direction to the other. It starts and ends at half the width, where the unmitred end
        // corners of the strip lie. Eight segments add ten vertices and eight triangles per end.
        auto cap = [&](const Vec3& centre, const Vec3& outwardAlong) {
            Vec3 side = Normalized(glm::cross(kUp, outwardAlong));
            std::uint32_t c = AddVertex(centre, kUp, color);
            std::uint32_t prev = AddVertex(centre + side * half, kUp, color);
            for (int s = 1; s <= endSegments; ++s) {
                float a = 3.14159265f * static_cast<float>(s) / static_cast<float>(endSegments);
                Vec3 p = centre + (side * std::cos(a) + outwardAlong * std::sin(a)) * half;
                std::uint32_t cur = AddVertex(p, kUp, color);
                AddIndices(c, prev, cur, kUp);
                prev = cur;
            }
        };
        // The directions point away from the strip; pts[1] and the last but one exist because
        // shorter lists returned earlier.
        cap(pts.front(), flat(pts.front() - pts[1]));
        cap(pts.back(), flat(pts.back() - pts[pts.size() - 2]));
    }
    return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build() {
    mesh->indices.clear();
    mesh->subMeshes.clear();
    for (const auto& list : slots) {
        // The start is taken before the slot's indices are appended: slots of 36 and 12 indices
        // become ranges {0, 36} and {36, 12}.
        SubMesh sm{static_cast<std::uint32_t>(mesh->indices.size()), static_cast<std::uint32_t>(list.size())};
        mesh->indices.insert(mesh->indices.end(), list.begin(), list.end());
        mesh->subMeshes.push_back(sm);
    }
    // An empty list already means one sub-mesh of every index.
    if (mesh->subMeshes.size() == 1) mesh->subMeshes.clear();
    // A built mesh never grows again: the room its lists kept for growing would be held for the whole run.
    mesh->vertices.shrink_to_fit();
    mesh->boneIndices.shrink_to_fit();
    mesh->indices.shrink_to_fit();
    mesh->RecalculateBounds();
    auto done = mesh;
    // The builder lets go of the finished mesh, so further parts cannot change it. Name, transform
    // and bone carry over to the next mesh; the slots start again from one.
    mesh = std::make_shared<Mesh>();
    mesh->name = done->name;
    slots.assign(1, {});
    slot = 0;
    return done;
}

namespace Meshes {

std::shared_ptr<Mesh> Box(const Vec3& size, const Color& color) {
    return MeshBuilder("Box").AddBox(Vec3{0.f}, size, color).Build();
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, const Color& color) {
    return MeshBuilder("Cylinder").AddCylinder(Vec3{0.f}, radius, height, segments, color).Build();
}

std::shared_ptr<Mesh> Sphere(float radius, int rings, int segments, const Color& color) {
    return MeshBuilder("Sphere").AddSphere(Vec3{0.f}, radius, rings, segments, color).Build();
}

std::shared_ptr<Mesh> Plane(float width, float depth, const Color& color) {
    return MeshBuilder("Plane").AddPlane(Vec3{0.f}, width, depth, color).Build();
}

std::shared_ptr<Mesh> RoadStrip(const std::vector<Vec3>& points, float width, const Color& color, bool roundEnds) {
    // With fewer than two distinct points the result is a mesh without vertices, not null.
    return MeshBuilder("Road").AddRoadStrip(points, width, color, roundEnds).Build();
}

}  // namespace Meshes

}  // namespace Tavrix::Platform
