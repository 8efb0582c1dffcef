// Procedural meshes: outward normals, the winding the GL backend culls by, bounds, slots, and the road strip.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {

// Builds meshes in code and checks their geometry triangle by triangle. Solids are tested against
// a point known to lie inside them, and a box is also projected through a camera to tie the
// winding to what appears on screen. The other tests cover how the builder splits indices into
// slots and tags vertices with bones, the shape of a road strip along a path, and the conversion
// of colours to bytes. Most need no scene; only the projection test uses a test world.
struct Shape {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    Vec3 inside;  // a point inside the solid
};

}  // namespace

TEST(MeshTest, SolidsFaceOutwardWithTheEngineWinding) {
    // Scaling x by -1 mirrors the box and would turn each triangle inside out, so the builder has
    // to reverse the winding there. The moved box has its centre at (5, 0, 0), hence its inside
    // point.
    const Shape shapes[] = {
        {"box", Meshes::Box({2, 1, 4}), {0, 0, 0}},
        {"cylinder", Meshes::Cylinder(0.5f, 2.f, 12), {0, 0, 0}},
        {"sphere", Meshes::Sphere(1.f, 8, 12), {0, 0, 0}},
        {"moved box",
         MeshBuilder()
             .SetTransform({5, 0, 0}, Euler(0, 30, 0), {1, 2, 1})
             .AddBox({0, 0, 0}, {1, 1, 1}, Color::White())
             .Build(),
         {5, 0, 0}},
        {"mirrored box",
         MeshBuilder()
             .SetTransform({0, 0, 0}, Quat{1, 0, 0, 0}, {-1, 1, 1})
             .AddBox({0, 0, 0}, {1, 1, 1}, Color::White())
             .Build(),
         {0, 0, 0}},
    };
    for (const auto& s : shapes) {
        const Mesh& m = *s.mesh;
        ASSERT_EQ(m.indices.size() % 3, 0u) << s.name;
        ASSERT_GT(m.triangleCount(), 0u) << s.name;
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const Vertex& a = m.vertices[m.indices[t]];
            const Vertex& b = m.vertices[m.indices[t + 1]];
            const Vertex& c = m.vertices[m.indices[t + 2]];
            // These solids are convex, so the line from the inside point to a triangle's centre
            // leaves through that triangle and gives an outward direction to compare with.
            Vec3 centre = (a.position + b.position + c.position) / 3.f;
            Vec3 out = centre - s.inside;
            EXPECT_GT(glm::dot(a.normal, out), 0.f) << s.name << " normal of triangle " << t / 3;
            // Front faces: cross(b − a, c − a) points into the solid (see Mesh.h).
            EXPECT_LT(glm::dot(glm::cross(b.position - a.position, c.position - a.position), out), 0.f)
                << s.name << " winding of triangle " << t / 3;
        }
    }
}

class MeshOnScreenTest : public Tavrix::Testing::TestWorld {};

TEST_F(MeshOnScreenTest, FacesTowardTheCameraAreCounterClockwiseOnScreen) {
    SceneObject& camObject = Create("Camera");
    camObject.tag = "MainCamera";
    // The camera lies beyond the box's sides at x = 1, y = 1 and z = -1, so it sees exactly those
    // three faces, two triangles each; the other six triangles face away.
    camObject.transform().SetPositionAndRotation({3, 4, -8}, Euler(20, -15, 0));
    Camera& cam = camObject.AddComponent<Camera>();
    auto mesh = Meshes::Box({2, 2, 2});
    int front = 0, back = 0;
    for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
        Vec3 a = cam.WorldToScreenPoint(mesh->vertices[mesh->indices[t]].position);
        Vec3 b = cam.WorldToScreenPoint(mesh->vertices[mesh->indices[t + 1]].position);
        Vec3 c = cam.WorldToScreenPoint(mesh->vertices[mesh->indices[t + 2]].position);
        // Twice the triangle's area, positive when a, b, c turn counter-clockwise with y up: (0,
        // 0), (1, 0), (0, 1) gives 1.
        float signedArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        const Vertex& v = mesh->vertices[mesh->indices[t]];
        // Decided from the normal alone, without the projection, so it is an independent check on
        // the sign of the area.
        bool facing = glm::dot(v.normal, camObject.transform().position() - v.position) > 0.f;
        if (facing) {
            EXPECT_GT(signedArea, 0.f) << "triangle " << t / 3 << " faces the camera";
            ++front;
        } else {
            EXPECT_LT(signedArea, 0.f) << "triangle " << t / 3 << " faces away";
            ++back;
        }
    }
    EXPECT_EQ(front, 6) << "three faces in view from above and to the side";
    EXPECT_EQ(back, 6);
}

TEST(MeshTest, BuilderKeepsSlotsBoundsAndBones) {
    MeshBuilder b("car");
    b.AddBox({0, 0.5f, 0}, {2, 1, 4}, Color::Hex(0xFF0000));
    b.SetSubMesh(1).AddBox({0, 1.25f, -0.5f}, {1.6f, 0.5f, 2}, Color::Hex(0x3399FF));
    // The slot and the bone apply to what is added after them, so the two boxes stay on bone 0.
    b.SetSubMesh(2).SetBone(1).AddCylinder({1, 0.3f, 1.2f}, 0.3f, 0.2f, 8, Color::Black());
    auto mesh = b.Build();
    ASSERT_EQ(mesh->subMeshCount(), 3);
    // A box is 12 triangles, 36 indices. Slots lie one after another in the index buffer and
    // together cover all of it.
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 36u);
    EXPECT_EQ(mesh->GetSubMesh(1).indexStart, 36u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount + mesh->GetSubMesh(1).indexCount + mesh->GetSubMesh(2).indexCount,
              mesh->indices.size());
    EXPECT_NEAR(Distance(mesh->bounds.min(), Vec3(-1, 0, -2)), 0.f, 1e-5f);
    // Each axis comes from another part: x = 1 + 0.3 from the cylinder, y = 1.25 + 0.25 from the
    // second box, z = 2 from the first.
    EXPECT_NEAR(Distance(mesh->bounds.max(), Vec3(1.3f, 1.5f, 2)), 0.f, 1e-5f);
    ASSERT_EQ(mesh->boneIndices.size(), mesh->vertices.size());
    EXPECT_EQ(mesh->boneIndices.front(), 0);
    EXPECT_EQ(mesh->boneIndices.back(), 1);
    EXPECT_EQ(mesh->GetSubMesh(5).indexCount, 0u);
}

TEST(MeshTest, RoadStripKeepsItsWidthAlongABend) {
    std::vector<Vec3> pts;
    for (int i = 0; i <= 20; ++i) pts.push_back({0, 0, static_cast<float>(i)});
    // Starts at 1 because i = 0 would repeat (0, 0, 20), the last point of the straight. The
    // circle's centre is (10, 0, 20) and the bend ends at (10, 0, 30).
    for (int i = 1; i <= 20; ++i) {
        float a = static_cast<float>(i) / 20.f * 1.5707963f;  // a quarter circle of radius 10 to the right
        pts.push_back({10.f - 10.f * std::cos(a), 0, 20.f + 10.f * std::sin(a)});
    }
    auto road = Meshes::RoadStrip(pts, 6.f, Color::Hex(0x444444), false);
    // Without end caps each of the 40 segments has four vertices of its own, 160 in all, which
    // lets the loop below step by quads.
    ASSERT_EQ(road->vertices.size(), (pts.size() - 1) * 4);
    for (std::size_t q = 0; q + 3 < road->vertices.size(); q += 4) {
        const Vec3& left = road->vertices[q].position;
        const Vec3& right = road->vertices[q + 1].position;
        EXPECT_NEAR(Distance(left, right), 6.f, 0.05f) << "quad " << q / 4;
        EXPECT_NEAR(road->vertices[q].normal.y, 1.f, 1e-5f);
        // As the heading turns from +z towards +x, the gap in x between the edges shrinks from 6
        // towards 0, so the check allows a little rounding.
        EXPECT_GT(right.x, left.x - 1e-3f) << "the right edge is on the right";
    }
    // Caps are on by default; the path starts at z = 0 and half the width is 3, so the round end
    // reaches z = -3.
    auto capped = Meshes::RoadStrip(pts, 6.f);
    EXPECT_NEAR(capped->bounds.min().z, -3.f, 1e-3f) << "half-round start";
    for (std::size_t t = 0; t < capped->indices.size(); t += 3) {
        const Vec3& a = capped->vertices[capped->indices[t]].position;
        const Vec3& b = capped->vertices[capped->indices[t + 1]].position;
        const Vec3& c = capped->vertices[capped->indices[t + 2]].position;
        // Front faces have a downward cross product here: (0, 0, 0), (1, 0, 0), (0, 0, 1) gives y
        // = -1. The small tolerance lets triangles without area pass.
        EXPECT_LE(glm::cross(b - a, c - a).y, 1e-6f) << "faces up, triangle " << t / 3;
    }
}

TEST(MeshTest, RoadStripOfTooFewPointsIsEmptyWithAMessage) {
    ScopedLogCapture log;
    // Two equal points have no direction between them; the result is still a mesh that can be
    // read, only without indices.
    auto road = Meshes::RoadStrip({{0, 0, 0}, {0, 0, 0}}, 4.f);
    EXPECT_TRUE(road->indices.empty());
    EXPECT_TRUE(log.Contains("road strip"));
}

TEST(MeshTest, VertexColoursAreKeptAsTheBytesTheGpuReads) {
    struct Case {
        Color color;
        VertexColor bytes;
    };
    auto bytes = [](int r, int g, int b, int a) {
        VertexColor c;
        c.r = static_cast<std::uint8_t>(r), c.g = static_cast<std::uint8_t>(g);
        c.b = static_cast<std::uint8_t>(b), c.a = static_cast<std::uint8_t>(a);
        return c;
    };
    // Each channel is scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and
    // so 64.
    const Case cases[] = {
        {Color::Hex(0x1e88e5), bytes(0x1e, 0x88, 0xe5, 255)},    // a palette colour comes back exactly
        {Color(0.5f, 0.f, 1.f, 0.25f), bytes(128, 0, 255, 64)},  // rounded to the nearest byte
        {Color(-0.5f, 1.5f, 2.f, -1.f), bytes(0, 255, 255, 0)},  // out of range: clamped, never wrapped
    };
    for (const auto& c : cases) {
        auto mesh = MeshBuilder().AddBox({0, 0, 0}, {1, 1, 1}, c.color).Build();
        ASSERT_FALSE(mesh->vertices.empty());
        for (const Vertex& v : mesh->vertices) EXPECT_EQ(v.color, c.bytes);
        const Color back = mesh->vertices[0].color.ToColor();
        EXPECT_NEAR(back.r, c.bytes.r / 255.f, 1e-6f);
        EXPECT_NEAR(back.a, c.bytes.a / 255.f, 1e-6f);
    }
}
