#pragma once
// The shapes of the demo town, made with MeshBuilder: a taxi, houses with gabled roofs, trees, coins and the
// little things of a park. Parts meant to take a colour from their renderer's "_BaseColor" are modelled white.
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"

namespace Tavrix::Content::Demo {

// The taxi's body (white: painted by its renderer), its glass, lights and trim, and one wheel (axle along x).
std::shared_ptr<Platform::Mesh> TaxiBodyMesh();
std::shared_ptr<Platform::Mesh> TaxiDetailMesh();
std::shared_ptr<Platform::Mesh> WheelMesh();
inline constexpr float kWheelRadius = 0.38f;
// Wheel centres in car space (+Z forward): front left, front right, rear left, rear right.
std::vector<Platform::Vec3> TaxiWheelPositions();

// A parked car of another shape (a small van), body white.
std::shared_ptr<Platform::Mesh> VanBodyMesh();

// A house `size` across (x), deep (z) and tall to the eaves (y), its door facing +Z, with a gabled roof running
// along x, windows, a door and a chimney: one mesh in its own colours.
struct HouseLook {
    Platform::Vec3 size{6.f, 4.f, 5.5f};
    float roofHeight = 2.f;
    Platform::Color walls = Platform::Color::White();
    Platform::Color roof = Platform::Color::Hex(0xD9534F);
    Platform::Color frames = Platform::Color::White();
    bool details = true;  // windows, door and chimney (far houses go without)
};
std::shared_ptr<Platform::Mesh> HouseMesh(const HouseLook& look);

// A round leafy tree or a pine, in their own colours.
std::shared_ptr<Platform::Mesh> RoundTreeMesh(float height, const Platform::Color& leaves);
std::shared_ptr<Platform::Mesh> PineTreeMesh(float height, const Platform::Color& needles);

// A person standing with feet at the origin, facing +Z: bone 0 carries the body, bone 1 the right arm, hanging
// from the shoulder at PersonShoulder().
std::shared_ptr<Platform::Mesh> PersonMesh(const Platform::Color& shirt, const Platform::Color& trousers);
Platform::Vec3 PersonShoulder();

// A round bush, in its own colours.
std::shared_ptr<Platform::Mesh> BushMesh(const Platform::Color& leaves);

// A coin standing on its edge (face along z), gold.
std::shared_ptr<Platform::Mesh> CoinMesh();
// A park bench, a lamp post, a fountain basin.
std::shared_ptr<Platform::Mesh> BenchMesh();
std::shared_ptr<Platform::Mesh> LampMesh();
std::shared_ptr<Platform::Mesh> FountainMesh();

// A cone along +Y from `base`, for roofs of towers, pines and cones.
void AddCone(Platform::MeshBuilder& builder, const Platform::Vec3& base, float radius, float height, int segments,
             const Platform::Color& color);

}  // namespace Tavrix::Content::Demo
