/*
 * Builds the game's simple models from boxes, cylinders, spheres and single faces with colours
 * baked in. Each public mesh function fills its own MeshBuilder and returns the built mesh, so no
 * state is kept between calls. Within a builder the transform, bone and submesh settings stay in
 * force for the parts that follow, which makes the order of calls matter. Cars share one set of
 * measures from LayoutCar, and people share a bone order between PersonBonePositions and
 * PersonMesh. Models generally stand on y = 0, and those with a front face +Z.
 */
#include "content/LowPolyMeshes.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshBuilder.h"

namespace Tavrix::Content {

using Platform::Color;
using Platform::Mesh;
using Platform::MeshBuilder;
using Platform::Quat;
using Platform::Vec3;

namespace {

// Stands in for colours that are not baked in: the paint of a car shell, and a shirt that has its
// own slot.
const Color kWhite = Color::White();

// Scales the three colour channels and leaves alpha alone. Factors above 1 brighten, and nothing
// is clamped here: 0.9 times 1.15 gives 1.035.
Color Shade(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A box whose top is narrower than its bottom (cabins, roofs, skirts): bottom and top sizes in x and z.
void AddTaperedBox(MeshBuilder& b, const Vec3& bottomCentre, float bottomX, float bottomZ, float topX, float topZ,
                   float height, const Color& color, float topShiftZ = 0.f) {
    // Corners b0 to b3 go round the bottom and t0 to t3 lie above them in the same order.
    // topShiftZ moves the top alone, so a negative value leans the box backwards. All four sizes
    // must be above zero, or an edge has no length and its face gets no usable normal.
    const float y0 = bottomCentre.y;
    const float y1 = y0 + height;
    const float cx = bottomCentre.x;
    const float cz = bottomCentre.z;
    Vec3 b0{cx - bottomX / 2, y0, cz - bottomZ / 2}, b1{cx + bottomX / 2, y0, cz - bottomZ / 2};
    Vec3 b2{cx + bottomX / 2, y0, cz + bottomZ / 2}, b3{cx - bottomX / 2, y0, cz + bottomZ / 2};
    Vec3 t0{cx - topX / 2, y1, cz + topShiftZ - topZ / 2}, t1{cx + topX / 2, y1, cz + topShiftZ - topZ / 2};
    Vec3 t2{cx + topX / 2, y1, cz + topShiftZ + topZ / 2}, t3{cx - topX / 2, y1, cz + topShiftZ + topZ / 2};
    auto face = [&](const Vec3& a, const Vec3& bb, const Vec3& c, const Vec3& d) {
        Vec3 centre = (a + bb + c + d) * 0.25f;
        Vec3 mid{cx, (y0 + y1) / 2, cz};
        Vec3 n = glm::normalize(glm::cross(bb - a, d - a));
        // The cross product may point inwards, so it is turned when it faces the middle of the
        // box. For the top face, +X crossed with +Z gives -Y, which becomes +Y. This corrects the
        // normal and leaves the order of the corners as given.
        if (glm::dot(n, centre - mid) < 0.f) n = -n;
        b.AddQuad(a, bb, c, d, n, color);
    };
    face(b0, b1, t1, t0);  // back
    face(b2, b3, t3, t2);  // front
    face(b1, b2, t2, t1);  // right
    face(b3, b0, t0, t3);  // left
    face(t0, t1, t2, t3);  // top
    face(b0, b3, b2, b1);  // bottom
}

struct CarParts {
    CarLayout layout;
    float cabinBottom = 0;
    float cabinZ = 0;
};

// AddShell and AddDetails both take their measures from here, which keeps the glass and trim on
// the shell they belong to.
CarParts Parts(const CarLook& look) {
    CarParts p;
    p.layout = LayoutCar(look);
    p.cabinBottom = p.layout.bodyTop;
    p.cabinZ = look.cabinOffset;
    return p;
}

void AddShell(MeshBuilder& b, const CarLook& look, const Color& paint) {
    const CarParts p = Parts(look);
    const CarLayout& l = p.layout;
    const float h = l.bodyTop - l.bodyBottom;
    // Lower body, with a slightly lower nose so the car reads as pointing forward.
    b.AddBox({0, l.bodyBottom + h * 0.5f, -look.length * 0.08f}, {look.width, h, look.length * 0.84f}, paint);
    // The main box covers the length from -0.5 to 0.34 and this nose goes on from 0.34 to 0.5, so
    // together they fill it exactly. The nose keeps the same underside but reaches 84% of the
    // body's height.
    b.AddBox({0, l.bodyBottom + h * 0.42f, look.length * 0.42f}, {look.width * 0.98f, h * 0.84f, look.length * 0.16f},
             paint);
    // Wheel arches stand out a little beyond the body.
    for (int i = 0; i < 4; ++i) {
        // The arch covers the upper half of the body's height, from 0.5 h to h. Its slightly
        // darker shade lets the edge show against the paint.
        Vec3 w = l.wheel[i];
        b.AddBox({w.x * 1.02f, l.bodyBottom + h * 0.75f, w.z},
                 {l.wheelWidth + 0.08f, h * 0.5f, look.wheelRadius * 2.3f}, Shade(paint, 0.96f));
    }
    if (look.body == BodyStyle::Truck) {
        // A cargo box behind the cab.
        float cargoLength = look.length - look.cabinLength - 0.4f;
        // The box starts 0.2 behind the cab. For a length of 8, a cab of 2 and an offset of 2.8,
        // it is 5.6 long, centred at -1.2, and runs from 1.6 back to the tail at -4. It ends at
        // the tail only when the cab's front is 0.2 short of the nose.
        float cargoZ = look.cabinOffset - look.cabinLength / 2 - 0.2f - cargoLength / 2;
        b.AddBox({0, l.bodyTop + look.cabinHeight * 0.65f, cargoZ}, {look.width, look.cabinHeight * 1.3f, cargoLength},
                 paint);
    }
    if (look.body == BodyStyle::Pickup) {
        // The walls of the open bed.
        float bedLength = look.length / 2 + look.cabinOffset - look.cabinLength / 2 - 0.1f;
        // The bed runs from the tail to 0.1 behind the cabin. With a length of 5, an offset of 0.3
        // and a cabin of 1.6, it is 1.9 long and spans -2.5 to -0.6, while the cabin's back is at
        // -0.5.
        float bedZ = -look.length / 2 + bedLength / 2;
        for (float side : {-1.f, 1.f}) {
            b.AddBox({side * (look.width / 2 - 0.06f), l.bodyTop + 0.15f, bedZ}, {0.12f, 0.3f, bedLength}, paint);
        }
        b.AddBox({0, l.bodyTop + 0.15f, -look.length / 2 + 0.06f}, {look.width, 0.3f, 0.12f}, paint);
    }
    // A cabin length of 0 marks an open car, which gets no cabin here and a windscreen in
    // AddDetails instead.
    if (look.cabinLength > 0.f) {
        float taper = look.body == BodyStyle::Super ? 0.55f : (look.body == BodyStyle::Van ? 0.92f : 0.75f);
        // The shift sets how the slope is shared between front and back. A Super cabin of length 2
        // has a roof 1.1 long moved back by 0.3, so the front slopes over 0.75 and the back over
        // just 0.15.
        float topShift = look.body == BodyStyle::Super ? -0.15f * look.cabinLength : -0.05f * look.cabinLength;
        AddTaperedBox(b, {0, p.cabinBottom, p.cabinZ}, look.width * 0.9f, look.cabinLength, look.width * 0.78f,
                      look.cabinLength * taper, look.cabinHeight, paint, topShift);
    }
}

void AddDetails(MeshBuilder& b, const CarLook& look) {
    const CarParts p = Parts(look);
    const CarLayout& l = p.layout;
    const float h = l.bodyTop - l.bodyBottom;
    const Color glass = look.window;
    const Color trim = look.trim;
    if (look.cabinLength > 0.f) {
        // A band of glass around the cabin, just proud of it, under the roof.
        float taper = look.body == BodyStyle::Super ? 0.55f : (look.body == BodyStyle::Van ? 0.92f : 0.75f);
        // Taper and shift repeat the numbers in AddShell and must change with them, or the glass
        // sinks into the cabin or floats off it.
        float topShift = look.body == BodyStyle::Super ? -0.15f * look.cabinLength : -0.05f * look.cabinLength;
        float bandBottom = p.cabinBottom + look.cabinHeight * 0.12f;
        float bandHeight = look.cabinHeight * 0.7f;
        float k0 = 0.12f / 1.f;
        // The band runs from 12% to 82% of the cabin's height, and its lengths are read off the
        // cabin's slope at those heights. A cabin of length 2 with taper 0.75 gives 1.98 at the
        // bottom and 1.63 at the top. The added 0.04 puts the glass 0.02 outside the cabin at each
        // end.
        float bottomZ = look.cabinLength * (1.f - (1.f - taper) * k0) + 0.04f;
        float topZ = look.cabinLength * (1.f - (1.f - taper) * (k0 + 0.7f)) + 0.04f;
        // The base is moved by 12% of the roof's shift and the top by a further 70%, which follows
        // the lean of the cabin up to 82% of its height.
        AddTaperedBox(b, {0, bandBottom, p.cabinZ + topShift * k0}, look.width * 0.9f + 0.04f, bottomZ,
                      look.width * (0.9f - 0.12f * 0.82f) + 0.04f, topZ, bandHeight, glass, topShift * 0.7f);
    } else {
        // Open car: a low windscreen.
        b.AddBox({0, l.bodyTop + 0.18f, look.length * 0.12f}, {look.width * 0.85f, 0.36f, 0.06f}, glass);
        b.AddBox({0, l.bodyTop + 0.02f, -look.length * 0.1f}, {look.width * 0.75f, 0.04f, look.length * 0.3f},
                 Shade(trim, 1.2f));
    }
    // Bumpers, grille and lights.
    b.AddBox({0, l.bodyBottom + 0.1f, look.length / 2 + 0.02f}, {look.width * 0.96f, 0.2f, 0.14f}, trim);
    b.AddBox({0, l.bodyBottom + 0.1f, -look.length / 2 - 0.02f}, {look.width * 0.96f, 0.2f, 0.14f}, trim);
    b.AddBox({0, l.bodyBottom + h * 0.45f, look.length / 2 + 0.01f}, {look.width * 0.4f, h * 0.3f, 0.06f},
             Shade(trim, 0.7f));
    for (float side : {-1.f, 1.f}) {
        b.AddBox({side * (look.width / 2 - 0.28f), l.bodyBottom + h * 0.55f, look.length / 2 + 0.02f},
                 {0.32f, 0.14f, 0.05f}, Color::Hex(0xfff6c8));
        // Door line and handle.
        b.AddBox({side * (look.width / 2 + 0.005f), l.bodyBottom + h * 0.7f, 0.1f}, {0.02f, 0.05f, 0.22f}, trim);
    }
    if (look.spoiler) {
        // The posts rise 0.24 above the body and the wing starts at 0.23, so they join without a
        // gap. The wing's top at 0.29 stays within the 0.3 that LayoutCar allows for a spoiler.
        float z = -look.length / 2 + 0.25f;
        for (float side : {-1.f, 1.f}) {
            b.AddBox({side * look.width * 0.3f, l.bodyTop + 0.12f, z}, {0.08f, 0.24f, 0.1f}, trim);
        }
        b.AddBox({0, l.bodyTop + 0.26f, z - 0.04f}, {look.width * 0.92f, 0.06f, 0.34f}, trim);
    }
    if (look.stripe) {
        b.AddBox({0, l.bodyTop + 0.005f, look.length * 0.18f}, {0.32f, 0.02f, look.length * 0.5f}, trim);
    }
    // Number plate at the back.
    b.AddBox({0, l.bodyBottom + h * 0.45f, -look.length / 2 - 0.03f}, {0.5f, 0.14f, 0.02f}, Color::Hex(0xf2f2f2));
}

}  // namespace

// The measures take y = 0 as the road and +Z as forward. Wheels are ordered front left, front
// right, rear left, rear right, with left at negative x; code that picks a wheel by index depends
// on this order.
CarLayout LayoutCar(const CarLook& look) {
    CarLayout l;
    l.wheelRadius = look.wheelRadius;
    l.bodyBottom = look.wheelRadius * 0.55f;
    l.bodyTop = l.bodyBottom + look.height;
    l.wheelBase = look.length * 0.62f;
    l.wheelWidth = 0.22f + look.wheelRadius * 0.3f;
    // This puts the tyre's outer face a tenth of its width beyond the body. A radius of 0.4 gives
    // a width of 0.34, so on a car 1.8 wide the tyre reaches 0.934 from the middle while the body
    // ends at 0.9.
    l.track = look.width - l.wheelWidth * 0.8f;
    const float x = l.track / 2, z = l.wheelBase / 2, y = look.wheelRadius;
    l.wheel[0] = {-x, y, z};
    l.wheel[1] = {x, y, z};
    l.wheel[2] = {-x, y, -z};
    l.wheel[3] = {x, y, -z};
    const float lightY = l.bodyBottom + look.height * 0.62f;
    // The centre lies 0.03 behind the tail and StopLightMesh is 0.05 deep, so the whole light
    // clears the body by 0.005.
    l.stopLight[0] = {-(look.width / 2 - 0.3f), lightY, -look.length / 2 - 0.03f};
    l.stopLight[1] = {look.width / 2 - 0.3f, lightY, -look.length / 2 - 0.03f};
    l.front = {0, l.bodyBottom + look.height * 0.5f, look.length / 2};
    // The height is measured from the road to the highest part. The spoiler counts as 0.3 above
    // the body, and a truck's cargo box as 1.3 cabin heights, the same factor AddShell builds it
    // with.
    float top = l.bodyTop + std::max(look.cabinHeight, look.spoiler ? 0.3f : 0.f);
    if (look.body == BodyStyle::Truck) top = std::max(top, l.bodyTop + look.cabinHeight * 1.3f);
    l.size = {look.width, top, look.length};
    return l;
}

std::shared_ptr<Mesh> CarShellMesh(const CarLook& look) {
    MeshBuilder b("Car shell");
    AddShell(b, look, kWhite);
    return b.Build();
}

std::shared_ptr<Mesh> CarDetailMesh(const CarLook& look) {
    MeshBuilder b("Car details");
    AddDetails(b, look);
    return b.Build();
}

// Puts the whole car, wheels included, into one mesh without separate slots. The wheels are fixed
// in it and cannot turn by themselves; WheelMesh makes loose ones.
std::shared_ptr<Mesh> CarDisplayMesh(const CarLook& look) {
    MeshBuilder b("Car display");
    AddShell(b, look, kWhite);
    AddDetails(b, look);
    CarLayout l = LayoutCar(look);
    for (const Vec3& w : l.wheel) {
        // A cylinder stands along Y, so a quarter turn about the forward axis lays it along X as
        // an axle. The transform stays in force, which is why the shell and details are added
        // before this loop.
        b.SetTransform(w, Platform::AngleAxis(90.f, Platform::kForward));
        b.AddCylinder(Vec3{0.f}, look.wheelRadius, l.wheelWidth, 10, Color::Hex(0x262626));
        b.AddCylinder(Vec3{0.f, w.x > 0 ? 0.02f : -0.02f, 0.f}, look.wheelRadius * 0.55f, l.wheelWidth, 8,
                      Color::Hex(0xbdbdbd));
    }
    return b.Build();
}

// Slot 0 holds the white shell and slot 1 the details in their own colours, so the materials must
// be given in that order.
std::shared_ptr<Mesh> CarTwoSlotMesh(const CarLook& look) {
    MeshBuilder b("Car two slots");
    b.SetSubMesh(0);
    AddShell(b, look, kWhite);
    b.SetSubMesh(1);
    AddDetails(b, look);
    return b.Build();
}

std::shared_ptr<Mesh> WheelMesh(float radius, float width) {
    MeshBuilder b("Wheel");
    b.SetTransform(Vec3{0.f}, Platform::AngleAxis(90.f, Platform::kForward));
    b.AddCylinder(Vec3{0.f}, radius, width, 12, Color::Hex(0x262626));
    // The hub is 0.02 wider than the tyre and shows 0.01 on both faces, so one mesh serves either
    // side of a car.
    b.AddCylinder(Vec3{0.f}, radius * 0.55f, width + 0.02f, 8, Color::Hex(0xc8c8c8));
    return b.Build();
}

// The light is the same for all cars and is centred on its own origin. Its place comes from
// LayoutCar's stopLight points.
std::shared_ptr<Mesh> StopLightMesh(const CarLook& look) {
    (void)look;
    MeshBuilder b("Stop light");
    b.AddBox(Vec3{0.f}, {0.34f, 0.14f, 0.05f}, Color::White());
    return b.Build();
}

// The order is the bone number PersonMesh uses: hips 0, torso 1, head 2, arms 3 and 4, legs 5 and
// 6. Build widens the sideways offsets but not the heights: at height 1.8 and build 1 the arms
// hang from y 1.422 at 0.342 to either side.
std::vector<Vec3> PersonBonePositions(const CharacterLook& look) {
    const float h = look.height;
    const float s = look.build;
    return {
        {0, 0.5f * h, 0},
        {0, 0.52f * h, 0},
        {0, 0.82f * h, 0},
        {-0.19f * h * s, 0.79f * h, 0},
        {0.19f * h * s, 0.79f * h, 0},
        {-0.07f * h * s, 0.49f * h, 0},
        {0.07f * h * s, 0.49f * h, 0},
    };
}

// The parts are placed in the space of the whole body, not relative to their bones, so the mesh
// fits bones resting at PersonBonePositions for the same look. Each box follows a single bone and
// moves stiffly with it.
std::shared_ptr<Mesh> PersonMesh(const CharacterLook& look, bool shirtSlot) {
    MeshBuilder b("Person " + look.name);
    const float h = look.height;
    const float s = look.build;
    const Color shirt = shirtSlot ? kWhite : look.shirt;
    const int shirtIndex = 0;
    // With a shirt slot the shirt is submesh 0 and everything else submesh 1; without one, all
    // parts go to submesh 0.
    const int restIndex = shirtSlot ? 1 : 0;
    // Must be called before the boxes it is meant for, since bone and slot hold until the next
    // call.
    auto part = [&](int bone, int slot) {
        b.SetBone(bone);
        b.SetSubMesh(slot);
    };
    // Legs and shoes.
    for (int side = 0; side < 2; ++side) {
        float x = (side == 0 ? -0.07f : 0.07f) * h * s;
        part(5 + side, restIndex);
        // The leg spans 0.05 to 0.49 of the height, so it meets the shoe below and ends at its
        // bone's joint above. At height 1.8 that is 0.09 to 0.882.
        b.AddBox({x, 0.27f * h, 0}, {0.11f * h * s, 0.44f * h, 0.13f * h}, look.pants);
        b.AddBox({x, 0.025f * h, 0.02f * h}, {0.12f * h * s, 0.05f * h, 0.18f * h}, Color::Hex(0x3e2723));
    }
    part(0, restIndex);
    b.AddBox({0, 0.5f * h, 0}, {0.27f * h * s, 0.06f * h, 0.15f * h}, look.pants);
    if (look.skirt) {
        // The skirt is fixed to the hips, so it keeps still while the legs swing beneath it.
        AddTaperedBox(b, {0, 0.36f * h, 0}, 0.34f * h * s, 0.22f * h, 0.26f * h * s, 0.16f * h, 0.16f * h, look.pants);
    }
    // Torso, with the shirt on its own slot when asked.
    part(1, shirtIndex);
    b.AddBox({0, 0.66f * h, 0}, {0.3f * h * s, 0.28f * h, 0.16f * h}, shirt);
    for (int side = 0; side < 2; ++side) {
        float x = (side == 0 ? -0.19f : 0.19f) * h * s;
        part(3 + side, shirtIndex);
        b.AddBox({x, 0.71f * h, 0}, {0.08f * h, 0.17f * h, 0.09f * h}, shirt);
        // The arm changes slot halfway but keeps its bone, so sleeve and skin swing together. They
        // overlap by 0.01 of the height, which hides the seam.
        part(3 + side, restIndex);
        b.AddBox({x, 0.57f * h, 0}, {0.07f * h, 0.13f * h, 0.08f * h}, look.skin);
    }
    // Head, hair, nose (so the face reads from a distance) and hat.
    part(2, restIndex);
    b.AddBox({0, 0.81f * h, 0}, {0.06f * h, 0.03f * h, 0.06f * h}, look.skin);
    b.AddBox({0, 0.9f * h, 0}, {0.14f * h, 0.15f * h, 0.15f * h}, look.skin);
    b.AddBox({0, 0.97f * h, -0.015f * h}, {0.15f * h, 0.04f * h, 0.16f * h}, look.hair);
    b.AddBox({0, 0.92f * h, -0.07f * h}, {0.15f * h, 0.1f * h, 0.03f * h}, look.hair);
    b.AddBox({0, 0.89f * h, 0.08f * h}, {0.025f * h, 0.03f * h, 0.02f * h}, Shade(look.skin, 0.9f));
    if (look.hat) {
        // The hat takes the look's shirt colour even when the shirt itself is white for its own
        // slot, so recolouring that slot leaves the hat as it is.
        b.AddBox({0, 1.0f * h, 0}, {0.17f * h, 0.04f * h, 0.18f * h}, Shade(look.shirt, 0.8f));
        b.AddBox({0, 0.985f * h, 0.1f * h}, {0.15f * h, 0.015f * h, 0.07f * h}, Shade(look.shirt, 0.8f));
    }
    return b.Build();
}

std::shared_ptr<Mesh> HouseMesh(float width, float depth, float height, const Color& wall, const Color& roof,
                                int floors) {
    MeshBuilder b("House");
    b.AddBox({0, height / 2, 0}, {width, height, depth}, wall);
    // A pitched roof along the house's depth.
    const float roofHeight = std::min(width, depth) * 0.35f;
    // The eaves stand 0.3 out on all sides, while the ridge lies over the middle of the width.
    Vec3 l0{-width / 2 - 0.3f, height, -depth / 2 - 0.3f}, r0{width / 2 + 0.3f, height, -depth / 2 - 0.3f};
    Vec3 l1{-width / 2 - 0.3f, height, depth / 2 + 0.3f}, r1{width / 2 + 0.3f, height, depth / 2 + 0.3f};
    Vec3 t0{0, height + roofHeight, -depth / 2 - 0.3f}, t1{0, height + roofHeight, depth / 2 + 0.3f};
    // The normal is the wall-to-ridge slope turned by a quarter. A house 8 wide and 10 deep has a
    // roof 2.8 high, which gives about (-0.57, 0.82, 0). The small overhang is left out of this.
    b.AddQuad(l0, t0, t1, l1, glm::normalize(Vec3{-roofHeight, width / 2, 0}), roof);
    b.AddQuad(r0, r1, t1, t0, glm::normalize(Vec3{roofHeight, width / 2, 0}), roof);
    b.AddTriangle(l0, r0, t0, {0, 0, -1}, Shade(wall, 0.92f));
    b.AddTriangle(l1, t1, r1, {0, 0, 1}, Shade(wall, 0.92f));
    // A band of windows round every floor, and a door facing +Z: few parts, since a town holds thousands.
    const Color glass = Color::Hex(0x4f6d8f);
    // The max avoids a division by zero; a house with 0 floors keeps its walls and door but gets
    // no windows.
    const float floorHeight = height / static_cast<float>(std::max(1, floors));
    for (int f = 0; f < floors; ++f) {
        float y = floorHeight * (static_cast<float>(f) + 0.6f);
        // One box through the house shows glass on two opposite walls, so two boxes serve all
        // four. Being 1.6 shorter along the wall leaves 0.8 of plain wall at each corner, and the
        // extra 0.08 makes the glass stand out by 0.04.
        b.AddBox({0, y, 0}, {width - 1.6f, 0.8f, depth + 0.08f}, glass);
        b.AddBox({0, y, 0}, {width + 0.08f, 0.8f, depth - 1.6f}, glass);
    }
    // The door reaches 0.08 out of the wall and the glass 0.04, so the door covers the window band
    // where they cross.
    b.AddBox({0, 0.9f, depth / 2 + 0.04f}, {1.0f, 1.8f, 0.08f}, Color::Hex(0x6d4c41));
    return b.Build();
}

std::shared_ptr<Mesh> BuildingMesh(const BuildingLook& look) {
    MeshBuilder b("Building");
    const float w = look.width, d = look.depth;
    // At least one floor is counted so that the walls have a height. A shed gets 2 units more,
    // which leaves room for the name board above its 4.4 high gate.
    const float h = kBuildingFloorHeight * static_cast<float>(std::max(1, look.floors)) + (look.shed ? 2.f : 0.f);
    b.AddBox({0, h / 2, 0}, {w, h, d}, look.wall);
    // A darker plinth reads as the building meeting the pavement.
    b.AddBox({0, 0.25f, 0}, {w + 0.1f, 0.5f, d + 0.1f}, Shade(look.wall, 0.7f));
    if (look.pitched) {
        const float rise = std::min(w, d) * 0.38f;
        Vec3 l0{-w / 2 - 0.3f, h, -d / 2 - 0.3f}, r0{w / 2 + 0.3f, h, -d / 2 - 0.3f};
        Vec3 l1{-w / 2 - 0.3f, h, d / 2 + 0.3f}, r1{w / 2 + 0.3f, h, d / 2 + 0.3f};
        // The ridge runs along the street, so the street sees the roof's slope.
        Vec3 t0{-w / 2 - 0.3f, h + rise, 0}, t1{w / 2 + 0.3f, h + rise, 0};
        b.AddQuad(l1, r1, t1, t0, glm::normalize(Vec3{0, d / 2, rise}), look.roof);
        b.AddQuad(l0, t0, t1, r0, glm::normalize(Vec3{0, d / 2, -rise}), Shade(look.roof, 0.85f));
        // The gable stops at 95% of the rise and has no overhang, which keeps it under the roof
        // faces instead of poking through them.
        b.AddTriangle({-w / 2, h, -d / 2}, {-w / 2, h, d / 2}, {-w / 2, h + rise * 0.95f, 0}, {-1, 0, 0},
                      Shade(look.wall, 0.9f));
        b.AddTriangle({w / 2, h, -d / 2}, {w / 2, h, d / 2}, {w / 2, h + rise * 0.95f, 0}, {1, 0, 0},
                      Shade(look.wall, 0.9f));
        // The chimney runs from 0.2 to 1.2 of the rise, so its foot is hidden under the slope and
        // its top clears the ridge.
        b.AddBox({w * 0.25f, h + rise * 0.7f, -d * 0.1f}, {0.8f, rise, 0.8f}, Shade(look.wall, 0.6f));  // chimney
    } else {
        b.AddBox({0, h + 0.3f, 0}, {w + 0.2f, 0.6f, d + 0.2f}, look.roof);
        // The inner slab ends 0.66 above the walls and the rim at 0.6. The small step keeps the
        // two tops out of one plane, where they would flicker.
        b.AddBox({0, h + 0.35f, 0}, {w - 0.6f, 0.62f, d - 0.6f}, Shade(look.roof, 0.75f));
        b.AddBox({-w * 0.2f, h + 1.0f, -d * 0.15f}, {1.6f, 1.0f, 1.2f}, Color::Hex(0xb0bec5));  // roof unit
    }
    const Color glass = Color::Hex(0x4f6d8f), frame = Shade(look.wall, 1.15f);
    // Parts 0.1 thick centred here have their back on the wall and their face 0.1 in front of it.
    const float front = d / 2 + 0.05f;
    if (look.shed) {
        b.AddBox({0, 2.2f, front}, {std::min(w - 2.f, 6.f), 4.4f, 0.1f}, Color::Hex(0x607d8b));
        // Five ribs run from -2.4 to 2.4; the limit of 2.5 leaves room for rounding so the last is
        // not lost. The scale below narrows them with the gate: a shed 6 wide has a gate of 4, and
        // the outer ribs move to 1.6.
        for (float x = -2.4f; x <= 2.5f; x += 1.2f) {
            b.AddBox({x * std::min(1.f, (w - 2.f) / 6.f), 2.2f, front + 0.05f}, {0.12f, 4.4f, 0.05f},
                     Color::Hex(0x455a64));
        }
        b.AddBox({0, h - 0.6f, front}, {w * 0.7f, 0.7f, 0.1f}, Color::Hex(0xfafafa));  // the shed's name board
        // A shed ends here, since it has a gate in place of the door and windows below.
        return b.Build();
    }
    // Windows on the street side and along both flanks, one row per floor; the ground floor has the door.
    const int columns = std::max(1, static_cast<int>(w / 2.6f));
    // A column is at least 2.6 wide unless the wall itself is narrower. A wall of 10 gets three
    // columns of 3.33, and a wall of 2 still gets one.
    const float step = w / static_cast<float>(columns);
    for (int f = 0; f < look.floors; ++f) {
        const float y = kBuildingFloorHeight * (static_cast<float>(f) + 0.55f);
        if (f == 0 && look.shop) {
            b.AddBox({-w * 0.12f, 1.4f, front}, {w * 0.62f, 1.9f, 0.1f}, glass);
            b.AddBox({w * 0.36f, 1.1f, front}, {1.1f, 2.2f, 0.1f}, Color::Hex(0x5d4037));
            // The awning leans out over the pavement.
            b.SetTransform(Vec3{0.f, 2.75f, front + 0.7f}, Platform::AngleAxis(20.f, Platform::kRight));
            b.AddBox(Vec3{0.f}, {w - 0.4f, 0.12f, 1.5f}, look.awning);
            // Clears the awning's tilt and lift, which would otherwise carry over to its front
            // edge and to the floors above.
            b.SetTransform(Platform::Mat4{1.f});
            b.AddBox({0, 2.4f, front + 1.38f}, {w - 0.4f, 0.35f, 0.06f}, Shade(look.awning, 0.85f));
            // The shop front replaces the whole ground-floor row, so the ordinary door, windows
            // and flank glass are skipped.
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            const float x = -w / 2 + step * (static_cast<float>(c) + 0.5f);
            // The door takes the middle column in place of a window. With three columns it stands
            // in the centre; with four it is index 2, half a column to the right.
            if (f == 0 && c == columns / 2) {
                b.AddBox({x, 1.1f, front}, {1.1f, 2.2f, 0.1f}, Color::Hex(0x6d4c41));
                b.AddBox({x, 2.35f, front + 0.25f}, {1.5f, 0.1f, 0.5f}, frame);
                continue;
            }
            b.AddBox({x, y, front}, {step * 0.55f + 0.2f, 1.5f, 0.1f}, frame);
            // The glass is 0.2 smaller than the frame both ways and stands 0.03 further out, so
            // the frame shows as a border 0.1 wide.
            b.AddBox({x, y, front + 0.03f}, {step * 0.55f, 1.3f, 0.1f}, glass);
        }
        // One box through the building gives both flanks their window band. It covers 60% of the
        // depth and so stays clear of the street side.
        b.AddBox({0, y, 0}, {w + 0.1f, 1.2f, d * 0.6f}, glass);
    }
    return b.Build();
}

std::shared_ptr<Mesh> BenchMesh() {
    MeshBuilder b("Bench");
    const Color wood = Color::Hex(0xa1662f), iron = Color::Hex(0x37474f);
    b.AddBox({0, 0.45f, 0}, {1.8f, 0.08f, 0.5f}, wood);
    b.AddBox({0, 0.8f, -0.25f}, {1.8f, 0.4f, 0.07f}, wood);
    for (float x : {-0.8f, 0.8f}) b.AddBox({x, 0.45f, -0.05f}, {0.08f, 0.9f, 0.5f}, iron);
    return b.Build();
}

std::shared_ptr<Mesh> StreetSignMesh(const Color& color) {
    MeshBuilder b("Street sign");
    b.AddCylinder({0, 1.3f, 0}, 0.05f, 2.6f, 6, Color::Hex(0x9e9e9e));
    b.AddBox({0, 2.5f, 0.05f}, {0.9f, 0.9f, 0.06f}, Color::White());
    // The coloured plate starts inside the white one and ends 0.03 in front of it, which leaves
    // the white as a rim on the +Z side.
    b.AddBox({0, 2.5f, 0.09f}, {0.75f, 0.75f, 0.04f}, color);
    return b.Build();
}

// A simpler car than the CarLook ones, with fixed measures and its paint baked in.
std::shared_ptr<Mesh> ParkedCarMesh(const Color& paint) {
    MeshBuilder b("Parked car");
    const Color dark = Color::Hex(0x263238), glass = Color::Hex(0x90caf9);
    b.AddBox({0, 0.65f, 0}, {1.7f, 0.7f, 3.9f}, paint);
    b.AddBox({0, 1.25f, -0.2f}, {1.5f, 0.55f, 2.1f}, glass);
    b.AddBox({0, 1.55f, -0.2f}, {1.52f, 0.08f, 2.0f}, paint);
    for (float x : {-0.8f, 0.8f}) {
        for (float z : {-1.25f, 1.25f}) {
            // The centre is as high as the radius, so the wheels touch the ground. The body comes
            // first because this transform would tilt it too.
            b.SetTransform(Vec3{x, 0.36f, z}, Platform::AngleAxis(90.f, Platform::kForward));
            b.AddCylinder(Vec3{0.f}, 0.36f, 0.3f, 8, dark);
        }
    }
    return b.Build();
}

std::shared_ptr<Mesh> BoatMesh(const Color& hull, const Color& cabin) {
    MeshBuilder b("Boat");
    // The hull ends at z = 2.2, where the bow's sides begin, and its underside lies 0.2 below y =
    // 0.
    b.AddBox({0, 0.3f, -0.4f}, {2.4f, 1.0f, 5.2f}, hull);
    // A pointed bow: two sloping sides meeting ahead of the hull.
    const Vec3 tip{0, 0.8f, 3.3f}, l{-1.2f, 0.8f, 2.2f}, r{1.2f, 0.8f, 2.2f}, lb{-1.2f, -0.2f, 2.2f},
        rb{1.2f, -0.2f, 2.2f}, keel{0, -0.2f, 3.0f};
    b.AddQuad(l, tip, keel, lb, {-1, 0, 1}, hull);
    b.AddQuad(r, rb, keel, tip, {1, 0, 1}, hull);
    b.AddTriangle(l, r, tip, {0, 1, 0}, Color::Hex(0xeeeeee));
    b.AddBox({0, 0.81f, -0.4f}, {2.2f, 0.04f, 5.0f}, Color::Hex(0xeeeeee));
    b.AddBox({0, 1.5f, -1.0f}, {1.6f, 1.3f, 2.0f}, cabin);
    b.AddBox({0, 1.7f, -0.0f}, {1.4f, 0.5f, 0.05f}, Color::Hex(0x4f6d8f));
    b.AddCylinder({0, 3.0f, -1.6f}, 0.06f, 2.4f, 6, Color::Hex(0xeeeeee));
    return b.Build();
}

std::shared_ptr<Mesh> BollardMesh() {
    MeshBuilder b("Bollard");
    b.AddCylinder({0, 0.3f, 0}, 0.18f, 0.6f, 8, Color::Hex(0x37474f));
    b.AddCylinder({0, 0.62f, 0}, 0.24f, 0.08f, 8, Color::Hex(0x37474f));
    return b.Build();
}

std::shared_ptr<Mesh> BinMesh() {
    MeshBuilder b("Bin");
    b.AddCylinder({0, 0.45f, 0}, 0.3f, 0.9f, 8, Color::Hex(0x2e7d32));
    b.AddCylinder({0, 0.92f, 0}, 0.33f, 0.06f, 8, Color::Hex(0x1b5e20));
    return b.Build();
}

std::shared_ptr<Mesh> TreeMesh(float height, const Color& leaves) {
    MeshBuilder b("Tree");
    b.AddCylinder({0, height * 0.25f, 0}, height * 0.06f, height * 0.5f, 6, Color::Hex(0x795548));
    // The lower crown starts at about 0.32 of the height and the trunk ends at 0.5, so they
    // overlap. The upper crown reaches about 1.06, a little over the given height.
    b.AddSphere({0, height * 0.62f, 0}, height * 0.3f, 3, 6, leaves);
    b.AddSphere({0, height * 0.86f, 0}, height * 0.2f, 3, 6, Shade(leaves, 1.12f));
    return b.Build();
}

std::shared_ptr<Mesh> LampMesh() {
    MeshBuilder b("Lamp");
    b.AddCylinder({0, 2.5f, 0}, 0.08f, 5.f, 6, Color::Hex(0x546e7a));
    // The arm reaches out along +Z, so that side has to be turned to where the light should hang.
    b.AddBox({0, 5.05f, 0.4f}, {0.3f, 0.12f, 0.9f}, Color::Hex(0x546e7a));
    b.AddBox({0, 4.95f, 0.7f}, {0.25f, 0.06f, 0.3f}, Color::Hex(0xfff59d));
    return b.Build();
}

std::shared_ptr<Mesh> FinishLineMesh(float width) {
    MeshBuilder b("Finish line");
    for (float side : {-1.f, 1.f}) b.AddCylinder({side * width / 2, 2.5f, 0}, 0.15f, 5.f, 8, Color::Hex(0xeeeeee));
    const int squares = 16;
    const float w = width / squares;
    for (int i = 0; i < squares; ++i) {
        for (int row = 0; row < 2; ++row) {
            // Adding column and row makes neighbours differ in both directions. The same colour
            // goes to the banner, from 4.1 to 4.9 high, and to the strip on the road, where a
            // width of 8 gives squares of 0.5.
            Color c = (i + row) % 2 ? Color::Black() : Color::White();
            float x = -width / 2 + w * (static_cast<float>(i) + 0.5f);
            b.AddBox({x, 4.3f + 0.4f * static_cast<float>(row), 0}, {w, 0.4f, 0.1f}, c);
            b.AddBox({x, 0.02f, (static_cast<float>(row) - 0.5f) * w}, {w, 0.02f, w}, c);
        }
    }
    return b.Build();
}

std::shared_ptr<Mesh> CoinMesh() {
    MeshBuilder b("Coin");
    // The quarter turn stands the coin upright with its faces along Z. The inner disc is 0.02
    // thicker, so it shows on both sides.
    b.SetTransform(Vec3{0.f}, Platform::AngleAxis(90.f, Platform::kRight));
    b.AddCylinder(Vec3{0.f}, 0.5f, 0.1f, 14, Color::Hex(0xffc83d));
    b.AddCylinder(Vec3{0.f}, 0.34f, 0.12f, 14, Color::Hex(0xffe08a));
    return b.Build();
}

std::shared_ptr<Mesh> SignMesh(const Color& color) {
    MeshBuilder b("Sign");
    b.AddCylinder({0, 0.5f, 0}, 0.03f, 1.f, 6, Color::Hex(0x9e9e9e));
    // The pole is added before this, since the transform that turns the disc upright would lay the
    // pole down.
    b.SetTransform({0, 1.2f, 0}, Platform::AngleAxis(90.f, Platform::kRight));
    b.AddCylinder(Vec3{0.f}, 0.35f, 0.04f, 8, color);
    b.AddCylinder(Vec3{0.f}, 0.25f, 0.05f, 8, Color::White());
    return b.Build();
}

std::shared_ptr<Mesh> CrossingMesh(float width, float depth) {
    MeshBuilder b("Crossing");
    const int stripes = 7;
    // Seven stripes have six gaps of the same width, so the width is shared by 13. A crossing of
    // 9.1 gives 0.7, with centres from -4.2 to 4.2, and begins and ends with a stripe.
    const float w = width / (stripes * 2 - 1);
    for (int i = 0; i < stripes; ++i) {
        float x = -width / 2 + w * (2.f * static_cast<float>(i) + 0.5f);
        b.AddBox({x, 0.015f, 0}, {w, 0.02f, depth}, Color::Hex(0xf5f5f5));
    }
    return b.Build();
}

std::shared_ptr<Mesh> ShieldMesh(float radius, const Color& color) {
    MeshBuilder b("Shield");
    // The centre is 0.6 of the radius up, so the lowest part of the sphere dips below the ground.
    b.AddSphere({0, radius * 0.6f, 0}, radius, 5, 12, color);
    return b.Build();
}

std::shared_ptr<Mesh> GiftMesh() {
    MeshBuilder b("Gift");
    b.AddBox({0, 0.4f, 0}, {0.8f, 0.8f, 0.8f}, Color::Hex(0xe63946));
    // The ribbons are 0.04 longer than the box and stand out by 0.02 at the sides, while the lid
    // hides their upper ends.
    b.AddBox({0, 0.4f, 0}, {0.84f, 0.82f, 0.16f}, Color::Hex(0xffd23f));
    b.AddBox({0, 0.4f, 0}, {0.16f, 0.82f, 0.84f}, Color::Hex(0xffd23f));
    b.AddBox({0, 0.86f, 0}, {0.9f, 0.12f, 0.9f}, Color::Hex(0xc1121f));
    return b.Build();
}

std::shared_ptr<Mesh> CashStackMesh(int notes) {
    MeshBuilder b("Cash");
    for (int i = 0; i < notes; ++i) {
        float y = 0.04f * static_cast<float>(i) + 0.02f;
        // The twist is worked out from the index, so the pile looks untidy yet is the same on each
        // build. The first four notes turn by -5, -1, 3 and -4 degrees, and the values stay within
        // 5 either way.
        float twist = static_cast<float>((i * 37) % 11) - 5.f;
        b.SetTransform({0, y, 0}, Platform::AngleAxis(twist, Platform::kUp));
        b.AddBox(Vec3{0.f}, {1.2f, 0.035f, 0.6f}, i % 2 ? Color::Hex(0x52b788) : Color::Hex(0x40916c));
    }
    return b.Build();
}

}  // namespace Tavrix::Content
