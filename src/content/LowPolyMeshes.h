#pragma once
// The town's low-poly shapes, built from boxes and cylinders: car bodies from their proportions, wheels, people in
// parts that swing with their bones, houses, trees and the small props of the road.
//
// Colours: a mesh carries its colours in its vertices and the material multiplies them, so a part meant to take the
// paint of a material (a car body, a pedestrian's shirt) is modelled white.
#include <memory>
#include <vector>

#include "content/CarData.h"
#include "content/CharacterLooks.h"
#include "platform/render/Mesh.h"

namespace Tavrix::Content {

// Where the parts of a car sit, worked out once from its look (car space: +Z forward, y = 0 on the road).
struct CarLayout {
    float bodyBottom = 0;
    float bodyTop = 0;
    float wheelBase = 0;  // distance between the axles
    float track = 0;      // distance between the left and right wheels
    float wheelRadius = 0;
    float wheelWidth = 0;
    Platform::Vec3 wheel[4];      // front left, front right, rear left, rear right (wheel centres)
    Platform::Vec3 stopLight[2];  // left, right
    Platform::Vec3 front{0.f};    // the front bumper's centre
    Platform::Vec3 size{0.f};     // the whole car's extent
};

CarLayout LayoutCar(const CarLook& look);

// The painted shell: white, so the paint material gives its colour.
std::shared_ptr<Platform::Mesh> CarShellMesh(const CarLook& look);
// Windows, bumpers, lights and trim, in their own colours.
std::shared_ptr<Platform::Mesh> CarDetailMesh(const CarLook& look);
// Shell and details in one mesh and one material slot (display models are painted whole).
std::shared_ptr<Platform::Mesh> CarDisplayMesh(const CarLook& look);
// Shell in material slot 0 (white, for the paint) and details in slot 1 (their own colours): the traffic's cars.
std::shared_ptr<Platform::Mesh> CarTwoSlotMesh(const CarLook& look);
// A tyre with its hub, axle along local x.
std::shared_ptr<Platform::Mesh> WheelMesh(float radius, float width);
std::shared_ptr<Platform::Mesh> StopLightMesh(const CarLook& look);

// A person of `look`, each part on its own bone: 0 hips, 1 torso, 2 head, 3 left arm, 4 right arm, 5 left leg,
// 6 right leg. With `shirtSlot`, the shirt is white in material slot 0 and the rest sits in slot 1 (pedestrians
// wear a shirt drawn from a list); otherwise everything is one slot in its own colours (clients fade out whole).
std::shared_ptr<Platform::Mesh> PersonMesh(const CharacterLook& look, bool shirtSlot);
inline constexpr int kPersonBoneCount = 7;
// Bone positions of a person in its bind pose, relative to the character's feet.
std::vector<Platform::Vec3> PersonBonePositions(const CharacterLook& look);

std::shared_ptr<Platform::Mesh> HouseMesh(float width, float depth, float height, const Platform::Color& wall,
                                          const Platform::Color& roof, int floors);
// A building of the street fronts, its front facing +Z and standing on y = 0.
struct BuildingLook {
    float width = 8;  // along the street
    float depth = 10;
    int floors = 2;
    Platform::Color wall = Platform::Color::White();
    Platform::Color roof = Platform::Color::Hex(0xd84315);  // the roof, or the parapet of a flat one
    bool pitched = true;
    // A shop on the ground floor: a wide window under an awning of this colour.
    bool shop = false;
    Platform::Color awning = Platform::Color::Hex(0xe53935);
    // A harbour shed: one tall floor, a wide door and no windows above it.
    bool shed = false;
};
inline constexpr float kBuildingFloorHeight = 3.f;
std::shared_ptr<Platform::Mesh> BuildingMesh(const BuildingLook& look);
// Street furniture, facing +Z (toward the road when placed): a bench, a street sign on a post, a parked car of
// one colour, a moored boat (bow toward +Z), a quay bollard and a waste bin.
std::shared_ptr<Platform::Mesh> BenchMesh();
std::shared_ptr<Platform::Mesh> StreetSignMesh(const Platform::Color& color);
std::shared_ptr<Platform::Mesh> ParkedCarMesh(const Platform::Color& paint);
std::shared_ptr<Platform::Mesh> BoatMesh(const Platform::Color& hull, const Platform::Color& cabin);
std::shared_ptr<Platform::Mesh> BollardMesh();
std::shared_ptr<Platform::Mesh> BinMesh();
std::shared_ptr<Platform::Mesh> TreeMesh(float height, const Platform::Color& leaves);
std::shared_ptr<Platform::Mesh> LampMesh();
// A chequered banner across the road: two posts and the band, `width` apart.
std::shared_ptr<Platform::Mesh> FinishLineMesh(float width);
// A coin standing on its edge, facing +Z.
std::shared_ptr<Platform::Mesh> CoinMesh();
// A police officer's stop sign held up.
std::shared_ptr<Platform::Mesh> SignMesh(const Platform::Color& color);
// Zebra stripes across a road `width` wide, `depth` deep along it.
std::shared_ptr<Platform::Mesh> CrossingMesh(float width, float depth);
// A round shield dome.
std::shared_ptr<Platform::Mesh> ShieldMesh(float radius, const Platform::Color& color);
// A gift box with a ribbon.
std::shared_ptr<Platform::Mesh> GiftMesh();
// A stack of bank notes.
std::shared_ptr<Platform::Mesh> CashStackMesh(int notes);

}  // namespace Tavrix::Content
