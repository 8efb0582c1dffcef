/*
 * Models the town's props from boxes, cylinders, spheres and loose triangles, each function
 * filling its own MeshBuilder and returning what Build makes of it. The builder keeps state: a
 * transform or bone applies to the parts added after it, so the order of calls matters. Most
 * shapes take y = 0 as the ground, while the wheel and the coin are centred on the origin. Parts
 * are sunk into or stand slightly proud of each other, because faces in the same plane would
 * flicker. Nothing is cached, so a repeated call repeats the work.
 */
#include "content/demo/DemoMeshes.h"

#include <cmath>

namespace Tavrix::Content::Demo {

using namespace Platform;

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
const Color kGlass = Color::Hex(0x2E4A66);
const Color kTrim = Color::Hex(0x3A3D44);
const Color kTyre = Color::Hex(0x25262B);
const Color kHub = Color::Hex(0xC9CED6);
const Color kWhite = Color::White();
}  // namespace

// Adds one side triangle and one base triangle per segment to the caller's builder; zero segments
// add nothing.
void AddCone(MeshBuilder& b, const Vec3& base, float radius, float height, int segments, const Color& color) {
    const Vec3 apex = base + Vec3{0.f, height, 0.f};
    for (int i = 0; i < segments; ++i) {
        float a0 = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = kTwoPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        Vec3 p0 = base + Vec3{std::sin(a0) * radius, 0.f, std::cos(a0) * radius};
        Vec3 p1 = base + Vec3{std::sin(a1) * radius, 0.f, std::cos(a1) * radius};
        float mid = 0.5f * (a0 + a1);
        // A cone's surface normal leans up by the radius and out by the height: height 3 and
        // radius 4 give 0.6 out and 0.8 up. Taken at the middle angle, it shades each side flat.
        Vec3 outward = Normalized(Vec3{std::sin(mid) * height, radius, std::cos(mid) * height});
        b.AddTriangle(p0, p1, apex, outward, color);
        // Closes the bottom. The corners run in the same order as on the side, so it is the normal
        // that says this one faces down.
        b.AddTriangle(p0, p1, base, -kUp, color);
    }
}

std::shared_ptr<Mesh> TaxiBodyMesh() {
    MeshBuilder b("TaxiBody");
    b.AddBox({0.f, 0.62f, 0.f}, {1.86f, 0.62f, 4.1f}, kWhite);      // lower body
    b.AddBox({0.f, 1.02f, 1.42f}, {1.8f, 0.2f, 1.25f}, kWhite);     // bonnet rise
    b.AddBox({0.f, 1.18f, -0.25f}, {1.62f, 0.56f, 2.05f}, kWhite);  // cabin
    b.AddBox({0.f, 0.99f, -1.7f}, {1.8f, 0.18f, 0.72f}, kWhite);    // boot
    return b.Build();
}

std::shared_ptr<Mesh> TaxiDetailMesh() {
    MeshBuilder b("TaxiDetail");
    // Glass all round the cabin, a hair outside it.
    b.AddBox({0.f, 1.22f, -0.25f}, {1.65f, 0.38f, 1.7f}, kGlass);
    // The side glass spans z -1.1 to 0.6, short of the cabin's ends at -1.275 and 0.775, so front
    // and rear need panes of their own.
    b.AddBox({0.f, 1.2f, 0.8f}, {1.5f, 0.34f, 0.08f}, kGlass);    // windscreen
    b.AddBox({0.f, 1.2f, -1.28f}, {1.5f, 0.32f, 0.06f}, kGlass);  // rear window
    // The roof sign and the chequered stripe of a taxi.
    b.AddBox({0.f, 1.58f, -0.25f}, {0.72f, 0.24f, 0.34f}, Color::Hex(0xFFF6D8));
    // The step equals the length of a box, 0.45, so the eight squares touch and run from z -1.825
    // to 1.775. At x 0.94 they are sunk 0.005 into the body's side at 0.93 and stand out 0.025.
    for (int i = 0; i < 8; ++i) {
        float z = -1.6f + 0.45f * static_cast<float>(i);
        Color c = i % 2 == 0 ? Color::Hex(0x222222) : kWhite;
        b.AddBox({0.94f, 0.72f, z}, {0.03f, 0.14f, 0.45f}, c);
        b.AddBox({-0.94f, 0.72f, z}, {0.03f, 0.14f, 0.45f}, c);
    }
    // Bumpers, lights, mirrors.
    b.AddBox({0.f, 0.42f, 2.08f}, {1.9f, 0.22f, 0.14f}, kTrim);
    b.AddBox({0.f, 0.42f, -2.08f}, {1.9f, 0.22f, 0.14f}, kTrim);
    b.AddBox({0.62f, 0.74f, 2.06f}, {0.36f, 0.16f, 0.06f}, Color::Hex(0xFFF7C2));
    b.AddBox({-0.62f, 0.74f, 2.06f}, {0.36f, 0.16f, 0.06f}, Color::Hex(0xFFF7C2));
    b.AddBox({0.66f, 0.76f, -2.06f}, {0.3f, 0.14f, 0.06f}, Color::Hex(0xE0322B));
    b.AddBox({-0.66f, 0.76f, -2.06f}, {0.3f, 0.14f, 0.06f}, Color::Hex(0xE0322B));
    b.AddBox({0.98f, 1.08f, 0.62f}, {0.18f, 0.1f, 0.12f}, kTrim);
    b.AddBox({-0.98f, 1.08f, 0.62f}, {0.18f, 0.1f, 0.12f}, kTrim);
    return b.Build();
}

// Centres sit one radius up, so the tyres touch y = 0. Facing +Z, the left side is +X. The order
// is part of the contract with callers.
std::vector<Vec3> TaxiWheelPositions() {
    return {{0.86f, kWheelRadius, 1.32f},
            {-0.86f, kWheelRadius, 1.32f},
            {0.86f, kWheelRadius, -1.3f},
            {-0.86f, kWheelRadius, -1.3f}};
}

std::shared_ptr<Mesh> WheelMesh() {
    MeshBuilder b("Wheel");
    // Cylinders are built along y; a quarter turn about z lays the axle along x. It must be set
    // before the cylinders are added.
    const Quat axleAlongX = AngleAxis(90.f, kForward);
    b.SetTransform(Vec3{0.f}, axleAlongX);
    b.AddCylinder({0.f, 0.f, 0.f}, kWheelRadius, 0.3f, 12, kTyre);
    // The hub is 0.32 long against the tyre's 0.3, so it shows by 0.01 on both sides.
    b.AddCylinder({0.f, 0.f, 0.f}, kWheelRadius * 0.55f, 0.32f, 8, kHub);
    return b.Build();
}

std::shared_ptr<Mesh> VanBodyMesh() {
    MeshBuilder b("VanBody");
    b.AddBox({0.f, 0.95f, -0.2f}, {1.9f, 1.35f, 3.5f}, kWhite);
    b.AddBox({0.f, 0.7f, 1.8f}, {1.9f, 0.85f, 0.9f}, kWhite);
    b.AddBox({0.f, 1.3f, 1.45f}, {1.7f, 0.5f, 0.12f}, kGlass);
    b.AddBox({0.f, 1.3f, -0.2f}, {1.94f, 0.42f, 2.6f}, kGlass);
    b.AddBox({0.f, 0.4f, 2.28f}, {1.92f, 0.2f, 0.12f}, kTrim);
    b.AddBox({0.f, 0.4f, -1.98f}, {1.92f, 0.2f, 0.12f}, kTrim);
    const Quat axleAlongX = AngleAxis(90.f, kForward);
    // The wheels are baked into the body's mesh and cannot turn by themselves. They come last
    // because the transform stays in force and would tip any box added later.
    for (float x : {-0.86f, 0.86f}) {
        for (float z : {1.45f, -1.25f}) {
            b.SetTransform(Vec3{x, kWheelRadius, z}, axleAlongX);
            b.AddCylinder({0.f, 0.f, 0.f}, kWheelRadius, 0.3f, 10, kTyre);
        }
    }
    return b.Build();
}

namespace {

void AddRoof(MeshBuilder& b, const Vec3& size, float roofHeight, const Color& color) {
    // A gable running along x, overhanging the walls a little.
    const float hx = size.x * 0.5f + 0.25f, hz = size.z * 0.5f + 0.35f, y0 = size.y - 0.05f, y1 = size.y + roofHeight;
    const Vec3 ridgeL{-hx, y1, 0.f}, ridgeR{hx, y1, 0.f};
    const Vec3 frontL{-hx, y0, hz}, frontR{hx, y0, hz}, backL{-hx, y0, -hz}, backR{hx, y0, -hz};
    // Up by the half depth and out by the rise is square to the slope, leaving aside the 0.05 drop
    // of the eaves.
    b.AddQuad(frontL, frontR, ridgeR, ridgeL, Normalized(Vec3{0.f, hz, roofHeight}), color);
    b.AddQuad(backL, backR, ridgeR, ridgeL, Normalized(Vec3{0.f, hz, -roofHeight}), color);
    // A flat, darker underside, seen where the roof overhangs the walls.
    b.AddQuad(frontL, frontR, backR, backL, -kUp, Lerp(color, Color::Black(), 0.3f));
}

// Dresses the front and the two sides; the back wall stays bare. Frames reach 0.07 out from the
// wall and the glass 0.09, so the panes show in front. The chimney scales with the roof and tops
// out 0.15 of its height above the ridge: 6.3 against 6 for walls of 4 and a roof of 2.
void AddHouseDetails(MeshBuilder& b, const Vec3& size, float roofHeight, const Color& frame) {
    const float hz = size.z * 0.5f;
    const Color door = Color::Hex(0x8A5A3C);
    const Color glass = Color::Hex(0xBFE3F5);
    // Door with a step.
    b.AddBox({0.f, 0.95f, hz + 0.04f}, {1.0f, 1.9f, 0.1f}, door);
    b.AddBox({0.f, 0.08f, hz + 0.35f}, {1.5f, 0.16f, 0.6f}, Color::Hex(0xB9B3A8));
    // Windows with frames, two floors when the house is tall enough.
    const int floors = size.y > 4.5f ? 2 : 1;
    for (int f = 0; f < floors; ++f) {
        // Upper windows hang from the eaves, not from the ground, so they follow the height of the
        // house: walls of 5 put them at 3.6.
        float y = f == 0 ? 1.45f : size.y - 1.4f;
        for (float side : {-1.f, 1.f}) {
            // A narrow front has no room for windows beside the door. The upper floor keeps its
            // pair.
            if (f == 0 && size.x < 3.2f) continue;
            float x = side * size.x * (f == 1 ? 0.24f : 0.28f);
            b.AddBox({x, y, hz + 0.03f}, {0.95f, 1.0f, 0.08f}, frame);
            b.AddBox({x, y, hz + 0.06f}, {0.75f, 0.8f, 0.06f}, glass);
        }
        // Only the upper floor has a middle window; on the ground floor the door is there.
        if (f == 1) {
            b.AddBox({0.f, y, hz + 0.03f}, {0.8f, 0.9f, 0.08f}, frame);
            b.AddBox({0.f, y, hz + 0.06f}, {0.6f, 0.7f, 0.06f}, glass);
        }
    }
    for (float side : {-1.f, 1.f}) {
        float x = side * (size.x * 0.5f + 0.03f);
        b.AddBox({x, 1.45f, 0.f}, {0.08f, 0.9f, 0.9f}, frame);
        // The shift is multiplied by `side` so that the glass moves outward on both walls.
        b.AddBox({x + side * 0.03f, 1.45f, 0.f}, {0.06f, 0.7f, 0.7f}, glass);
    }
    // Chimney through the back slope.
    b.AddBox({size.x * 0.28f, size.y + roofHeight * 0.6f, -size.z * 0.22f}, {0.5f, roofHeight * 1.1f, 0.5f},
             Color::Hex(0x9C5B4A));
}

}  // namespace

std::shared_ptr<Mesh> HouseMesh(const HouseLook& look) {
    MeshBuilder b("House");
    const Vec3& size = look.size;
    b.AddBox({0.f, size.y * 0.5f, 0.f}, size, look.walls);
    // Gable ends in the walls' colour.
    const float wx = size.x * 0.5f, wz = size.z * 0.5f, y0 = size.y - 0.05f, y1 = size.y + look.roofHeight;
    b.AddTriangle({-wx, y0, wz}, {-wx, y0, -wz}, {-wx, y1, 0.f}, -kRight, look.walls);
    b.AddTriangle({wx, y0, wz}, {wx, y0, -wz}, {wx, y1, 0.f}, kRight, look.walls);
    AddRoof(b, size, look.roofHeight, look.roof);
    if (look.details) AddHouseDetails(b, size, look.roofHeight, look.frames);
    return b.Build();
}

// Sizes follow `height`: the trunk ends at 0.5 of it, inside the main crown that starts at 0.32,
// and the highest ball reaches 0.99.
std::shared_ptr<Mesh> RoundTreeMesh(float height, const Color& leaves) {
    MeshBuilder b("RoundTree");
    const Color trunk = Color::Hex(0x7B5537);
    b.AddCylinder({0.f, height * 0.25f, 0.f}, 0.18f * height / 4.f + 0.08f, height * 0.5f, 6, trunk);
    const float r = height * 0.3f;
    b.AddSphere({0.f, height * 0.62f, 0.f}, r, 5, 7, leaves);
    b.AddSphere({r * 0.45f, height * 0.78f, -r * 0.2f}, r * 0.7f, 4, 6, Lerp(leaves, Color::White(), 0.12f));
    b.AddSphere({-r * 0.4f, height * 0.72f, r * 0.3f}, r * 0.65f, 4, 6, Lerp(leaves, Color::Black(), 0.08f));
    return b.Build();
}

std::shared_ptr<Mesh> PineTreeMesh(float height, const Color& needles) {
    MeshBuilder b("PineTree");
    b.AddCylinder({0.f, height * 0.15f, 0.f}, 0.16f, height * 0.3f, 6, Color::Hex(0x6E4A30));
    // Each tier begins below the tip of the one before, 0.45 under 0.7 and 0.68 under 0.9, so no
    // trunk shows between them. The last tip ends at 1.02 of `height`.
    AddCone(b, {0.f, height * 0.2f, 0.f}, height * 0.28f, height * 0.5f, 8, needles);
    AddCone(b, {0.f, height * 0.45f, 0.f}, height * 0.22f, height * 0.45f, 8, Lerp(needles, Color::White(), 0.1f));
    AddCone(b, {0.f, height * 0.68f, 0.f}, height * 0.15f, height * 0.34f, 8, Lerp(needles, Color::White(), 0.18f));
    return b.Build();
}

std::shared_ptr<Mesh> BushMesh(const Color& leaves) {
    MeshBuilder b("Bush");
    // The ball reaches 0.35 below the ground, which hides its round underside.
    b.AddSphere({0.f, 0.55f, 0.f}, 0.9f, 4, 6, leaves);
    b.AddSphere({0.6f, 0.45f, 0.2f}, 0.6f, 3, 5, Lerp(leaves, Color::White(), 0.1f));
    return b.Build();
}

// The mesh takes the arm's place from here, so a rig that pivots bone 1 should read the same
// point.
Vec3 PersonShoulder() { return {-0.3f, 1.42f, 0.f}; }

std::shared_ptr<Mesh> PersonMesh(const Color& shirt, const Color& trousers) {
    MeshBuilder b("Person");
    const Color skin = Color::Hex(0xF2C7A5), hair = Color::Hex(0x4A3526), shoes = Color::Hex(0x2B2B33);
    b.SetBone(0);
    for (float x : {-0.12f, 0.12f}) {
        b.AddBox({x, 0.42f, 0.f}, {0.17f, 0.8f, 0.2f}, trousers);
        b.AddBox({x, 0.05f, 0.05f}, {0.18f, 0.1f, 0.3f}, shoes);
    }
    b.AddBox({0.f, 1.1f, 0.f}, {0.5f, 0.66f, 0.28f}, shirt);
    b.AddBox({0.3f, 1.12f, 0.f}, {0.13f, 0.6f, 0.15f}, shirt);  // the left arm hangs still
    b.AddBox({0.f, 1.56f, 0.f}, {0.3f, 0.3f, 0.28f}, skin);
    b.AddBox({0.f, 1.73f, -0.02f}, {0.32f, 0.1f, 0.31f}, hair);
    // Everything added from here on belongs to the arm, so body parts have to go above this line.
    b.SetBone(1);
    const Vec3 s = PersonShoulder();
    // Given in model space, not relative to the shoulder. The sleeve starts 0.02 above the joint
    // and overlaps the hand by 0.01, so neither end shows a gap.
    b.AddBox({s.x, s.y - 0.28f, s.z}, {0.13f, 0.6f, 0.15f}, shirt);
    b.AddBox({s.x, s.y - 0.63f, s.z}, {0.12f, 0.12f, 0.12f}, skin);
    return b.Build();
}

std::shared_ptr<Mesh> CoinMesh() {
    MeshBuilder b("Coin");
    // Tips the coin upright. The turn covers the discs below as well, so their y is the coin's
    // thickness.
    b.SetTransform(Vec3{0.f}, AngleAxis(90.f, kRight));
    b.AddCylinder({0.f, 0.f, 0.f}, 0.55f, 0.14f, 12, Color::Hex(0xFFC928));
    // The raised face on both sides: flat discs just proud of the rim.
    for (float side : {-1.f, 1.f}) {
        // The rim's faces are at 0.07, so the discs stand 0.005 in front of them.
        const float y = side * 0.075f;
        for (int i = 0; i < 10; ++i) {
            float a0 = kTwoPi * static_cast<float>(i) / 10.f, a1 = kTwoPi * static_cast<float>(i + 1) / 10.f;
            b.AddTriangle({0.f, y, 0.f}, {std::sin(a0) * 0.36f, y, std::cos(a0) * 0.36f},
                          {std::sin(a1) * 0.36f, y, std::cos(a1) * 0.36f}, {0.f, side, 0.f}, Color::Hex(0xFFE37A));
        }
    }
    return b.Build();
}

std::shared_ptr<Mesh> BenchMesh() {
    MeshBuilder b("Bench");
    const Color wood = Color::Hex(0xB7793F), iron = Color::Hex(0x3B3F46);
    b.AddBox({0.f, 0.45f, 0.f}, {1.8f, 0.08f, 0.5f}, wood);
    b.AddBox({0.f, 0.8f, -0.22f}, {1.8f, 0.32f, 0.07f}, wood);
    // The end frames rise to 0.6, above the seat's top at 0.49.
    for (float x : {-0.8f, 0.8f}) b.AddBox({x, 0.3f, 0.f}, {0.08f, 0.6f, 0.5f}, iron);
    return b.Build();
}

std::shared_ptr<Mesh> LampMesh() {
    MeshBuilder b("Lamp");
    const Color iron = Color::Hex(0x2F343B);
    b.AddCylinder({0.f, 1.6f, 0.f}, 0.07f, 3.2f, 6, iron);
    // The lantern starts at 3.07, so the post's end at 3.2 is hidden inside it, and the cap rests
    // on its top at 3.43.
    b.AddBox({0.f, 3.25f, 0.f}, {0.42f, 0.36f, 0.42f}, Color::Hex(0xFFF1B8));
    b.AddBox({0.f, 3.48f, 0.f}, {0.5f, 0.1f, 0.5f}, iron);
    return b.Build();
}

std::shared_ptr<Mesh> FountainMesh() {
    MeshBuilder b("Fountain");
    const Color stone = Color::Hex(0xCFC8BA), dark = Color::Hex(0xA79F90);
    b.AddCylinder({0.f, 0.3f, 0.f}, 2.6f, 0.6f, 20, stone);
    // The basin is a solid cylinder, so the water is a disc whose top is 0.05 above the stone. Its
    // smaller radius leaves a rim 0.4 wide.
    b.AddCylinder({0.f, 0.62f, 0.f}, 2.2f, 0.06f, 20, Color::Hex(0x5FB6E0));
    b.AddCylinder({0.f, 0.9f, 0.f}, 0.35f, 1.2f, 10, dark);
    // Starts at 1.45, just under the pillar's top at 1.5, so the two join without a gap.
    b.AddCylinder({0.f, 1.55f, 0.f}, 0.9f, 0.2f, 14, stone);
    return b.Build();
}

}  // namespace Tavrix::Content::Demo
