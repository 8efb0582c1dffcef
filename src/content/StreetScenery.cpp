#include "content/StreetScenery.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <random>

#include "content/HazardBuilder.h"
#include "content/LowPolyMeshes.h"
#include "platform/core/Objects.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace Tavrix::Content {

using namespace Platform;

struct StreetPieces {
    struct Building {
        std::shared_ptr<Mesh> mesh;
        float width = 0, depth = 0;
    };
    std::vector<Building> fronts;     // two to four floors, many with a shop below
    std::vector<Building> backs;      // taller blocks for the row behind
    std::vector<Building> harbourside;  // sheds and narrow fishermen's houses
    std::vector<std::shared_ptr<Mesh>> trees, parkedCars, boats, signs;
    std::shared_ptr<Mesh> lamp, bench, bin, bollard;
};

namespace {

constexpr float kStretch = 80.f;        // route units of scenery merged into one mesh
constexpr float kPavement = 3.f;        // width of each pavement beyond the road's edge
constexpr float kFrontYard = 0.6f;      // from the pavement's outer edge to a building's front
constexpr float kSideStreet = 8.f;      // half the opening left where hazards cross
constexpr float kClientGap = 7.f;          // half the opening left where a client waits or is dropped off
constexpr float kCrossingHalfWidth = 3.5f;  // half the width of the lane a crossing hazard takes
constexpr float kQuayWidth = 1.6f;      // stone edge between the harbour pavement and the water
constexpr float kWaterWidth = 28.f;
constexpr float kLead = kStreetLead;

const Color kWalls[] = {Color::Hex(0xffd180), Color::Hex(0xff8a65), Color::Hex(0xf48fb1), Color::Hex(0xce93d8),
                        Color::Hex(0xef9a9a), Color::Hex(0xa5d6a7), Color::Hex(0xfff176), Color::Hex(0x9fa8da),
                        Color::Hex(0xffab91), Color::Hex(0x80cbc4)};
const Color kRoofs[] = {Color::Hex(0xd84315), Color::Hex(0x6d4c41), Color::Hex(0x455a64), Color::Hex(0x8e24aa),
                        Color::Hex(0x2e7d32), Color::Hex(0xc62828)};
const Color kAwnings[] = {Color::Hex(0xe53935), Color::Hex(0x1e88e5), Color::Hex(0x43a047), Color::Hex(0xfdd835),
                          Color::Hex(0xffffff)};
const Color kLeaves[] = {Color::Hex(0x43a047), Color::Hex(0x66bb6a), Color::Hex(0x2e7d32), Color::Hex(0x9ccc65)};
const Color kPaints[] = {Color::Hex(0x1565c0), Color::Hex(0xf9a825), Color::Hex(0xeceff1), Color::Hex(0x2e7d32),
                         Color::Hex(0x6a1b9a), Color::Hex(0x37474f), Color::Hex(0xef6c00)};

float Yaw(const Vec3& direction) { return std::atan2(direction.x, direction.z) * kRad2Deg; }

Mat4 Placement(const Vec3& position, float yawDegrees) {
    return glm::translate(Mat4{1.f}, position) * glm::mat4_cast(AngleAxis(yawDegrees, kUp));
}

// Faces turned straight down (the undersides of boxes, awnings and caps) are left out: everything here stands on
// the ground or hangs below the chase camera, so none is ever seen, and each triangle drawn costs a software
// rasteriser the same whether it shows or not.
void AppendMesh(Mesh& out, const Mesh& part, const Mat4& m) {
    const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
    std::vector<Vertex> placed;
    placed.reserve(part.vertices.size());
    for (const Vertex& v : part.vertices) {
        Vertex w = v;
        w.position = Vec3(m * Vec4(v.position, 1.f));
        w.normal = glm::normalize(n * v.normal);
        placed.push_back(w);
    }
    constexpr std::uint32_t kUnused = ~0u;
    std::vector<std::uint32_t> remap(placed.size(), kUnused);
    for (std::size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        const std::uint32_t* tri = &part.indices[t];
        if (tri[0] >= placed.size() || tri[1] >= placed.size() || tri[2] >= placed.size()) continue;
        const bool down = placed[tri[0]].normal.y < -0.9f && placed[tri[1]].normal.y < -0.9f &&
                          placed[tri[2]].normal.y < -0.9f;
        if (down) continue;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t& slot = remap[tri[k]];
            if (slot == kUnused) {
                slot = static_cast<std::uint32_t>(out.vertices.size());
                out.vertices.push_back(placed[tri[k]]);
            }
            out.indices.push_back(slot);
        }
    }
}

// A footprint on the ground: centre, half extents along its own axes, and those axes.
struct Footprint {
    Vec2 centre, half, axisX, axisZ;
    std::array<Vec2, 4> Corners() const {
        return {centre + axisX * half.x + axisZ * half.y, centre - axisX * half.x + axisZ * half.y,
                centre + axisX * half.x - axisZ * half.y, centre - axisX * half.x - axisZ * half.y};
    }
};

bool Overlap(const Footprint& a, const Footprint& b) {
    // Separating axes of two rectangles: each one's two axes.
    for (const Vec2& axis : {a.axisX, a.axisZ, b.axisX, b.axisZ}) {
        auto extent = [&](const Footprint& f) {
            return f.half.x * std::fabs(glm::dot(f.axisX, axis)) + f.half.y * std::fabs(glm::dot(f.axisZ, axis));
        };
        if (std::fabs(glm::dot(a.centre - b.centre, axis)) > extent(a) + extent(b)) return false;
    }
    return true;
}

class StreetLayout {
public:
    StreetLayout(const LevelData& level, const RouteGeometry& road, bool harbour)
        : level(level), road(road), harbour(harbour), rng(level.sceneryseed) {
        for (const auto& g : level.obstacleGroups) {
            open.push_back({g.position, kSideStreet});
            for (const auto& h : g.hazards) open.push_back({g.position + h.offset, kSideStreet});
        }
        for (const auto& c : level.checkpoints) {
            open.push_back({c.startPoint, kClientGap});
            open.push_back({c.endPoint, kClientGap});
        }
        for (const auto& t : level.tutorial) open.push_back({t.position, kClientGap});
        edge = level.roadWidth / 2;
        // Each hazard's way across is kept clear as if something already stood there, so nothing placed by its
        // footprint — on a straight or round a corner — lands in it.
        for (const auto& g : level.obstacleGroups) {
            for (const auto& h : g.hazards) {
                const float d = g.position + h.offset;
                const Vec3 p = road.PositionAt(d), ahead = road.TangentAt(d), right = road.RightAt(d);
                const float reach = h.kind == HazardKind::TrafficCar ? kCarCrossingHalfLength
                                                                     : edge + kPedestrianCrossingOverhang + 1.f;
                crossings.push_back({{p.x, p.z}, {kCrossingHalfWidth, reach}, {ahead.x, ahead.z}, {right.x, right.z}});
            }
        }
        placed = crossings;
        if (harbour) {
            // The water runs along the left, broken where hazards cross so they come from dry land.
            for (float d = Start(); d <= End(); d += 2.f) {
                if (IsOpen(d, 6.f) || NearCorner(d, 2.f)) continue;
                waterCentres.push_back(At(d) - Right(d) * WaterMiddle());
            }
        }
    }

    // The street runs on past both ends of the road, so the waiting car and the finish stand in town too.
    float Start() const { return -kLead; }
    float End() const { return road.length() + kLead; }
    Vec3 At(float d) const { return road.ExtendedPositionAt(d); }
    Vec3 Ahead(float d) const { return road.TangentAt(std::clamp(d, 0.f, road.length())); }
    Vec3 Right(float d) const { return road.RightAt(std::clamp(d, 0.f, road.length())); }
    bool NearCorner(float d, float margin) const { return road.NearCorner(std::clamp(d, 0.f, road.length()), margin); }
    float DistanceToStreet(const Vec3& p) const { return road.DistanceToExtendedRoad(p, kLead); }

    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng() % n); }

    // Whether route distance d lies within `margin` of an opening.
    bool IsOpen(float d, float margin) const {
        for (const auto& [at, half] : open) {
            if (std::fabs(at - d) < half + margin) return true;
        }
        return false;
    }
    // Whether a small thing of `radius` at `p` would stand in a hazard's way across.
    bool InCrossing(const Vec3& p, float radius) const {
        const Footprint f{{p.x, p.z}, {radius, radius}, {1.f, 0.f}, {0.f, 1.f}};
        for (const Footprint& c : crossings) {
            if (Overlap(f, c)) return true;
        }
        return false;
    }
    float WaterMiddle() const { return edge + kPavement + kQuayWidth + kWaterWidth / 2; }
    bool Wet(const Vec2& p) const {
        for (const Vec3& c : waterCentres) {
            if (glm::length(Vec2{c.x, c.z} - p) < kWaterWidth / 2 + 1.f) return true;
        }
        return false;
    }

    // Places a rectangle `width` along the road and `depth` across it, its near side `from` beyond the road's
    // centre line at distance d on `side`; fails if it would touch the road, a pavement, water or what is there.
    std::optional<Mat4> Place(float d, float side, float width, float depth, float from) {
        const Vec3 p = At(d), right = Right(d), ahead = Ahead(d);
        const Vec3 centre = p + right * side * (from + depth / 2);
        // Roofs, plinths and parapets reach a little past the walls.
        constexpr float kTrim = 0.4f;
        Footprint f{{centre.x, centre.z}, {width / 2 + kTrim, depth / 2 + kTrim}, {ahead.x, ahead.z}, {right.x, right.z}};
        for (const Vec2& corner : f.Corners()) {
            if (DistanceToStreet({corner.x, 0.f, corner.y}) < edge + kPavement + 0.2f) return std::nullopt;
            if (harbour && Wet(corner)) return std::nullopt;
        }
        if (harbour && Wet(f.centre)) return std::nullopt;
        for (const Footprint& other : placed) {
            if (Overlap(f, other)) return std::nullopt;
        }
        placed.push_back(f);
        return Placement(centre, Yaw(-right * side));
    }

    const LevelData& level;
    const RouteGeometry& road;
    const bool harbour;
    std::mt19937 rng;
    float edge = 4.5f;  // half the road's width
    std::vector<std::pair<float, float>> open;  // route distance and half width of each opening
    std::vector<Vec3> waterCentres;
    std::vector<Footprint> crossings;
    std::vector<Footprint> placed;
};

Mesh& StretchMesh(std::vector<std::shared_ptr<Mesh>>& stretches, float d) {
    const auto i = static_cast<std::size_t>(std::max(0.f, d) / kStretch);
    return *stretches[std::min(i, stretches.size() - 1)];
}

// One side's row of fronts and the taller row behind it.
void BuildRows(StreetLayout& s, const StreetPieces& pieces, float side, std::vector<std::shared_ptr<Mesh>>& out) {
    const bool quay = s.harbour && side < 0;
    const auto& fronts = s.harbour ? pieces.harbourside : pieces.fronts;
    const float front = s.edge + kPavement + kFrontYard;
    for (float d = s.Start(); d < s.End();) {
        if (quay) break;
        if (s.uniform(0.f, 1.f) < 0.08f) {
            // A little square: trees where a house would be.
            for (int i = 0; i < 3; ++i) {
                // The footprint is the crown's, which is wider than the trunk.
                if (auto m = s.Place(d + 2.f + 2.5f * static_cast<float>(i), side, 4.f, 4.f,
                                     front + s.uniform(0.f, 4.f))) {
                    AppendMesh(StretchMesh(out, d), *pieces.trees[s.pick(pieces.trees.size())], *m);
                }
            }
            d += 9.f;
            continue;
        }
        const auto& b = fronts[s.pick(fronts.size())];
        const float mid = d + b.width / 2;
        if (s.IsOpen(mid, b.width / 2)) {
            d += 2.f;
            continue;
        }
        if (auto m = s.Place(mid, side, b.width, b.depth, front)) {
            AppendMesh(StretchMesh(out, mid), *b.mesh, *m);
            d += b.width + s.uniform(0.3f, 1.5f);
        } else {
            d += 2.f;
        }
    }
    // Behind the fronts, taller blocks make a skyline over the roofs (not over the water).
    if (quay) return;
    const float back = front + 12.f + 2.f;
    for (float d = s.Start(); d < s.End();) {
        const auto& b = pieces.backs[s.pick(pieces.backs.size())];
        const float mid = d + b.width / 2;
        if (s.IsOpen(mid, b.width / 2 - 2.f)) {
            d += 3.f;
            continue;
        }
        if (auto m = s.Place(mid, side, b.width, b.depth, back + s.uniform(0.f, 3.f))) {
            AppendMesh(StretchMesh(out, mid), *b.mesh, *m);
            d += b.width + s.uniform(1.f, 4.f);
        } else {
            d += 3.f;
        }
    }
}

// Lamps, trees, benches, bins and signs on the pavements; parked cars at the kerb; on the quay bollards and boats.
void BuildStreetFurniture(StreetLayout& s, const StreetPieces& pieces, std::vector<std::shared_ptr<Mesh>>& out) {
    for (float side : {-1.f, 1.f}) {
        const bool quay = s.harbour && side < 0;
        const float phase = side > 0 ? 0.f : 11.f;
        for (float d = s.Start() + 6.f + phase; d < s.End(); d += 22.f) {
            // Not where hazards cross or a client steps off the pavement.
            if (s.NearCorner(d, 3.f) || s.IsOpen(d, -2.f)) continue;
            const Vec3 p = s.At(d), right = s.Right(d);
            const float toRoad = Yaw(-right * side);
            const Vec3 lampAt = p + right * side * (s.edge + 0.45f);
            if (!s.InCrossing(lampAt, 1.f)) AppendMesh(StretchMesh(out, d), *pieces.lamp, Placement(lampAt, toRoad));
            if (quay) continue;
            // A tree between two lamps, unless a client stands there; its crown is 4 across.
            const float t = d + 11.f;
            if (t < s.End() && !s.NearCorner(t, 3.f) && !s.IsOpen(t, 0.f)) {
                const Vec3 q = s.At(t) + s.Right(t) * side * (s.edge + 1.4f);
                if (!s.InCrossing(q, 2.f)) AppendMesh(StretchMesh(out, t), *pieces.trees[s.pick(pieces.trees.size())],
                           Placement(q, s.uniform(0.f, 360.f)));
            }
        }
        for (float d = s.Start() + 10.f; d < s.End(); d += s.uniform(14.f, 26.f)) {
            if (s.NearCorner(d, 3.f) || s.IsOpen(d, 2.f)) continue;
            const Vec3 p = s.At(d), right = s.Right(d), ahead = s.Ahead(d);
            const float toRoad = Yaw(-right * side);
            const float kind = s.uniform(0.f, 1.f);
            if (s.InCrossing(p + right * side * s.edge, quay ? 5.f : 3.f)) continue;
            Mesh& mesh = StretchMesh(out, d);
            if (quay) {
                AppendMesh(mesh, *pieces.bollard, Placement(p + right * side * (s.edge + kPavement + 0.8f), toRoad));
                if (kind < 0.7f) {
                    const Vec3 at = p + right * side * (s.edge + kPavement + kQuayWidth + 2.f);
                    AppendMesh(mesh, *pieces.boats[s.pick(pieces.boats.size())],
                               Placement(at + Vec3{0.f, -0.1f, 0.f}, Yaw(ahead * (kind < 0.35f ? 1.f : -1.f))));
                }
                continue;
            }
            if (kind < 0.35f) {
                // Parked along the kerb, nose in the direction of travel on the right and against it on the left.
                const Vec3 at = p + right * side * (s.edge - 1.1f);
                AppendMesh(mesh, *pieces.parkedCars[s.pick(pieces.parkedCars.size())],
                           Placement(at, Yaw(ahead * side)));
            } else if (kind < 0.6f) {
                AppendMesh(mesh, *pieces.bench, Placement(p + right * side * (s.edge + 2.4f), toRoad));
                AppendMesh(mesh, *pieces.bin, Placement(p + ahead * 1.6f + right * side * (s.edge + 2.4f), 0.f));
            } else if (kind < 0.75f) {
                AppendMesh(mesh, *pieces.bin, Placement(p + right * side * (s.edge + 0.5f), 0.f));
            }
        }
    }
    // A warning sign on the right before every crossing, facing the driver.
    for (const auto& g : s.level.obstacleGroups) {
        const float d = g.position - 16.f;
        if (d < 0.f || s.NearCorner(d, 1.f)) continue;
        const Vec3 at = s.At(d) + s.Right(d) * (s.edge + 0.4f);
        const auto& sign = pieces.signs[g.watches() == HazardKind::Pedestrian ? 0 : 1];
        AppendMesh(StretchMesh(out, d), *sign, Placement(at, Yaw(-s.Ahead(d))));
    }
}

// Side streets where crossing cars come from: asphalt under the pavements and out past the houses.
void BuildSideStreets(StreetLayout& s, std::vector<std::shared_ptr<Mesh>>& out) {
    for (const auto& g : s.level.obstacleGroups) {
        for (const auto& h : g.hazards) {
            if (h.kind != HazardKind::TrafficCar) continue;
            const float d = g.position + h.offset;
            MeshBuilder b("Side street");
            b.SetTransform(s.At(d) + Vec3{0.f, 0.01f, 0.f}, AngleAxis(Yaw(s.Right(d)), kUp));
            b.AddPlane(Vec3{0.f}, 7.f, 2.f * kCarCrossingHalfLength, Color::Hex(0x4a4e5a));
            AppendMesh(StretchMesh(out, d), *b.Build(), Mat4{1.f});
        }
    }
}

void BuildWater(SceneObject& scenery, StreetLayout& s, const ContentAssets& assets,
                std::vector<std::shared_ptr<Mesh>>& out) {
    // The quay's stone edge, then the water, in runs between the openings.
    MeshBuilder water("Harbour water");
    std::vector<Vec3> quay, wet;
    float runStart = 0.f;
    auto flush = [&] {
        if (quay.size() >= 2) {
            MeshBuilder stone("Quay");
            stone.AddRoadStrip(quay, kQuayWidth, Color::Hex(0xa1887f), false);
            AppendMesh(StretchMesh(out, runStart), *stone.Build(), Mat4{1.f});
            water.AddRoadStrip(wet, kWaterWidth, Color::White(), false);
        }
        quay.clear();
        wet.clear();
    };
    for (float d = s.Start(); d <= s.End(); d += 2.f) {
        if (s.IsOpen(d, 6.f) || s.NearCorner(d, 2.f)) {
            flush();
            continue;
        }
        // A run of quay ends with its stretch of road, so each stretch's mesh stays where that stretch is.
        if (!quay.empty() && std::floor(d / kStretch) != std::floor(runStart / kStretch)) {
            const Vec3 lastQuay = quay.back(), lastWet = wet.back();
            flush();
            quay.push_back(lastQuay);
            wet.push_back(lastWet);
        }
        if (quay.empty()) runStart = d;
        const Vec3 p = s.At(d), left = -s.Right(d);
        quay.push_back(p + left * (s.edge + kPavement + kQuayWidth / 2) + Vec3{0.f, 0.005f, 0.f});
        wet.push_back(p + left * s.WaterMiddle() + Vec3{0.f, 0.01f, 0.f});
    }
    flush();
    auto mesh = water.Build();
    if (mesh->indices.empty()) return;
    auto& r = scenery.AddChild("Water").AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.SetMaterial(assets.water);
}

}  // namespace

std::shared_ptr<const StreetPieces> MakeStreetPieces() {
    auto pieces = std::make_shared<StreetPieces>();
    std::mt19937 rng(4242);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto add = [](std::vector<StreetPieces::Building>& list, const BuildingLook& look) {
        list.push_back({BuildingMesh(look), look.width, look.depth});
    };
    for (int i = 0; i < 20; ++i) {
        BuildingLook look;
        look.width = uniform(6.f, 11.f);
        look.depth = uniform(8.f, 11.f);
        look.floors = 2 + i % 3;
        look.wall = kWalls[i % std::size(kWalls)];
        look.roof = kRoofs[(i * 7) % std::size(kRoofs)];
        look.pitched = i % 3 != 1;
        look.shop = i % 2 == 0;
        look.awning = kAwnings[(i / 2) % std::size(kAwnings)];
        add(pieces->fronts, look);
    }
    for (int i = 0; i < 10; ++i) {
        BuildingLook look;
        look.width = uniform(10.f, 16.f);
        look.depth = uniform(10.f, 14.f);
        look.floors = 4 + i % 4;
        look.wall = kWalls[(i * 3 + 1) % std::size(kWalls)];
        look.roof = Color::Hex(0x78909c);
        look.pitched = false;
        add(pieces->backs, look);
    }
    for (int i = 0; i < 12; ++i) {
        BuildingLook look;
        look.shed = i % 3 == 0;
        look.width = look.shed ? uniform(12.f, 16.f) : uniform(5.f, 7.f);
        look.depth = look.shed ? uniform(12.f, 16.f) : uniform(7.f, 9.f);
        look.floors = look.shed ? 2 : 2 + i % 2;
        look.wall = look.shed ? Color::Hex(i % 2 ? 0x1e88e5 : 0xe53935) : kWalls[(i * 5) % std::size(kWalls)];
        look.roof = look.shed ? Color::Hex(0xcfd8dc) : kRoofs[i % std::size(kRoofs)];
        look.pitched = true;
        look.shop = !look.shed && i % 2 == 0;
        look.awning = kAwnings[i % std::size(kAwnings)];
        add(pieces->harbourside, look);
    }
    for (int i = 0; i < 6; ++i) pieces->trees.push_back(TreeMesh(uniform(4.5f, 6.5f), kLeaves[i % std::size(kLeaves)]));
    for (const Color& paint : kPaints) pieces->parkedCars.push_back(ParkedCarMesh(paint));
    pieces->boats = {BoatMesh(Color::Hex(0xffffff), Color::Hex(0x1e88e5)),
                     BoatMesh(Color::Hex(0xe53935), Color::Hex(0xfafafa)),
                     BoatMesh(Color::Hex(0x1565c0), Color::Hex(0xffd54f))};
    pieces->signs = {StreetSignMesh(Color::Hex(0x1e88e5)), StreetSignMesh(Color::Hex(0xe53935))};
    pieces->lamp = LampMesh();
    pieces->bench = BenchMesh();
    pieces->bin = BinMesh();
    pieces->bollard = BollardMesh();
    return pieces;
}

const std::vector<Color>& StreetWallColors() {
    static const std::vector<Color> colors(std::begin(kWalls), std::end(kWalls));
    return colors;
}

void BuildStreetScenery(SceneObject& parent, const LevelData& level, const RouteGeometry& road,
                        const StreetPieces& pieces, const ContentAssets& assets, bool harbour) {
    SceneObject& scenery = parent.AddChild("Scenery");
    StreetLayout layout(level, road, harbour);
    const auto count = static_cast<std::size_t>(std::ceil(road.length() / kStretch));
    std::vector<std::shared_ptr<Mesh>> stretches;
    for (std::size_t i = 0; i < std::max<std::size_t>(1, count); ++i) stretches.push_back(std::make_shared<Mesh>());

    // Furniture first: it sits on the pavements, where no building goes, but the quay's boats claim their water.
    BuildStreetFurniture(layout, pieces, stretches);
    BuildSideStreets(layout, stretches);
    for (float side : {1.f, -1.f}) BuildRows(layout, pieces, side, stretches);
    if (harbour) BuildWater(scenery, layout, assets, stretches);

    for (std::size_t i = 0; i < stretches.size(); ++i) {
        auto& mesh = stretches[i];
        if (mesh->indices.empty()) continue;
        mesh->name = "Scenery " + std::to_string(level.number) + "." + std::to_string(i);
        // Grown piece by piece, so up to half of each array is slack; the level keeps these while it is played.
        mesh->vertices.shrink_to_fit();
        mesh->indices.shrink_to_fit();
        mesh->RecalculateBounds();
        auto& r = scenery.AddChild("Stretch" + std::to_string(i)).AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.SetMaterial(assets.white);
    }
}

}  // namespace Tavrix::Content
