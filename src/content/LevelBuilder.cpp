/*
 * Builds a level's object tree from its data: routes, clients, obstacle groups, tutorial zones,
 * road surface, scenery, the level manager and, on rainy levels, rain. Declaring a level only
 * registers a template under its name; the tree is filled on the template's first use. Filling
 * computes one route geometry from the level, and the builders place their objects by distance
 * along it. The context carries what levels share, such as assets, cars, client looks and street
 * pieces. The manager is filled after the clients container exists, because it keeps a reference
 * to it.
 */
#include "content/LevelBuilder.h"

#include <cmath>
#include <cstdio>
#include <random>

#include "content/HazardBuilder.h"
#include "content/LowPolyMeshes.h"
#include "content/PhysicsParts.h"
#include "content/StreetScenery.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "passengers/ClientController.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/route/PolylineSplitter.h"
#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"
#include "scenery/WeatherController.h"

namespace Tavrix::Content {

using namespace Platform;

namespace {

// Heading in degrees around the up axis, with 0 along +z and 90 along +x; this is why x comes
// first in atan2.
float Yaw(const Vec3& tangent) { return std::atan2(tangent.x, tangent.z) * kRad2Deg; }

// Waypoints are flat, so their second coordinate becomes z and the height stays 0. The control
// points are local to the object, while the line is drawn in world space.
void AddRoute(SceneObject& o, const std::vector<Vec2>& waypoints, float cornerRadius, const ContentAssets& assets) {
    auto& spline = o.AddComponent<RouteSpline>();
    for (const Vec2& p : waypoints) spline.controlPoints.emplace_back(p.x, 0.f, p.y);
    spline.cornerRadius = cornerRadius;
    spline.space = RouteSpace::Local;
    // The car's mover comes first and its look-ahead's second: the car takes them in that order.
    o.AddComponent<RouteMover>().moveObject = true;
    o.AddComponent<RouteMover>().moveObject = true;
    auto& line = o.AddComponent<LineRenderer>();
    line.SetMaterial(assets.guideLine);
    line.colorProperty = "_drivingLineColor";
    line.startWidth = line.endWidth = 1.4f;
    line.useWorldSpace = true;
    line.SetEnabled(false);  // shown when the ride starts
    o.AddComponent<PolylineSplitter>().spacing = 0.5f;
}

// The surface runs kStreetLead beyond both ends of the route, so the road does not stop where the
// ride starts or finishes. Points must be added in travel order: the lead-in, the sampled route,
// then the lead-out.
void BuildRoadSurface(SceneObject& parent, const LevelData& level, const RouteGeometry& road,
                      const ContentAssets& assets) {
    SceneObject& o = parent.AddChild("Road");
    o.tag = "Ground";
    o.layer = Layers::Ground;
    constexpr float kLead = kStreetLead;
    std::vector<Vec3> points;
    for (float d = -kLead; d < 0.f; d += 4.f) points.push_back(road.ExtendedPositionAt(d));
    for (const Vec3& p : road.Sample(2.f)) points.push_back(p);
    // Starts one step past the route's end, because the loop above covers the route itself.
    for (float d = 4.f; d <= kLead; d += 4.f) points.push_back(road.ExtendedPositionAt(road.length() + d));
    MeshBuilder b("Road " + std::to_string(level.number));
    // The wider strip goes in at height 0 and shows 3 units on each side of the road.
    b.AddRoadStrip(points, level.roadWidth + 6.f, Color::Hex(0xc9ccd6), true);
    // Lifts the asphalt slightly above the wide strip, since two surfaces at the same height would
    // flicker. The dashes sit higher again, at 0.035.
    b.SetTransform(Vec3{0.f, 0.02f, 0.f});
    b.AddRoadStrip(points, level.roadWidth, Color::Hex(0x4a4e5a), true);
    // Dashes down the middle, only on the straight runs.
    for (float d = 4.f - kLead; d < road.length() + kLead; d += 8.f) {
        // Distances in the lead stretches are clamped to the route before the corner test: -12 is
        // judged as 0. The tangent below is clamped likewise, while the position uses the
        // unclamped distance.
        if (road.NearCorner(std::clamp(d, 0.f, road.length()), 2.f)) continue;
        Vec3 p = road.ExtendedPositionAt(d);
        b.SetTransform(p + Vec3{0.f, 0.035f, 0.f},
                       AngleAxis(Yaw(road.TangentAt(std::clamp(d, 0.f, road.length()))), kUp));
        b.AddBox(Vec3{0.f}, {0.25f, 0.02f, 3.f}, Color::Hex(0xf5f5f5));
    }
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = b.Build();
    r.SetMaterial(assets.white);
    // The solid ground a crashed car rolls on and a blown-away hazard lands on: the level's whole area, top at y 0.
    Vec2 lo{1e9f}, hi{-1e9f};
    // The bounds start inverted, so the first waypoint replaces both corners.
    for (const Vec2& p : level.waypoints) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const Vec2 mid = (lo + hi) * 0.5f;
    // The 240 leaves a margin of 120 on each side: waypoints spanning x from 0 to 100 give a
    // centre of 50 and a width of 340, from -120 to 220. A thickness of 1 centred at -0.5 puts the
    // top at 0.
    AddSolidBox(o, {mid.x, -0.5f, mid.y}, {hi.x - lo.x + 240.f, 1.f, hi.y - lo.y + 240.f});
}

// Client i waits at the start of checkpoint i, so both lists must be in the same order; the loop
// ends with the shorter one.
void BuildClients(SceneObject& container, const LevelData& level, const RouteGeometry& road) {
    for (std::size_t i = 0; i < level.clients.size() && i < level.checkpoints.size(); ++i) {
        const ClientData& data = level.clients[i];
        const float d = level.checkpoints[i].startPoint;
        // The sign mirrors the whole placement: it moves the client to the left or right of the
        // route and, negated below, turns it back toward the road.
        const float side = data.side == RoadSide::Right ? 1.f : -1.f;
        const float out = level.roadWidth / 2 + kClientPavementOffset;
        SceneObject& client = container.AddChild("Client" + std::to_string(i));
        client.layer = Layers::Clients;
        // On the pavement, facing the road: it walks straight toward the car.
        client.transform().SetLocalPosition(road.PositionAt(d) + road.RightAt(d) * side * out);
        // The client's local z now points across the road, so a box offset forward by `out` is
        // centred on the road's middle.
        client.transform().SetLocalRotation(LookRotation(-road.RightAt(d) * side));
        auto& controller = client.AddComponent<ClientController>();
        controller.callMessage = data.callMessage;
        controller.greetMessage = data.greetMessage;
        // The level's records carry the look; the walk is the same for every client.
        controller.animator = "Client";
        controller.avatar = "Humanoid";
        // The volume covers the lane in front of the client; its centre is where the car ends up waiting.
        AddTriggerBox(client, {0.f, 1.2f, out}, {5.f, 2.4f, level.roadWidth});
    }
}

// Each stop becomes a trigger zone the car enters first, with a thinner hard-stop trigger at its
// far end. The tags tell the two apart, and the child order must stay as built.
void BuildTutorial(SceneObject& parent, const LevelData& level, const RouteGeometry& road, LevelBuildContext& context) {
    if (level.tutorial.empty()) return;
    SceneObject& tutorial = parent.AddChild("Tutorial");
    for (std::size_t i = 0; i < level.tutorial.size(); ++i) {
        const TutorialStopData& stop = level.tutorial[i];
        const bool police = stop.kind == TutorialStopData::Kind::Police;
        // The zone reaches back from the hard stop; its first child is the hard stop, its second the officer.
        const float zoneCentre = stop.position - stop.zoneLength / 2;
        SceneObject& zone = tutorial.AddChild(police ? "PoliceStopZone" : "PedestrianStopZone");
        zone.tag = "tutorialStopZoneTrigger";
        zone.transform().SetLocalPosition(road.PositionAt(zoneCentre));
        zone.transform().SetLocalRotation(AngleAxis(Yaw(road.TangentAt(zoneCentre)), kUp));
        AddTriggerBox(zone, {0.f, 1.f, 0.f}, {level.roadWidth, 2.f, stop.zoneLength});

        SceneObject& hard = zone.AddChild("HardStop");
        hard.tag = "tutorialStopTrigger";
        // Half a zone ahead of its centre is the stop itself: for position 60 and length 20, the
        // centre is 50, the zone covers 40 to 60 and the hard stop sits at 60. The zone is a
        // straight box, so this fits a straight stretch of road.
        hard.transform().SetLocalPosition({0.f, 0.f, stop.zoneLength / 2});
        AddTriggerBox(hard, {0.f, 1.f, 0.f}, {level.roadWidth, 2.f, 1.f});

        if (police) {
            // Used when the stop names no valid obstacle group: the crossing is then taken to be 6
            // units past the stop.
            float crossing = stop.position + 6.f;
            if (stop.obstacleGroup >= 0 && stop.obstacleGroup < static_cast<int>(level.obstacleGroups.size())) {
                crossing = level.obstacleGroups[static_cast<std::size_t>(stop.obstacleGroup)].position;
            }
            // Must come after the hard stop is added, since the officer is to be the zone's second
            // child.
            BuildPoliceOfficer(zone, road, crossing, level.roadWidth, context);
        }
    }
}

}  // namespace

// Pads to two digits: 7 gives "Level 07" and 123 gives "Level 123". Code that looks a level up by
// name must use the same format.
std::string LevelTemplateName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "Level %02d", number);
    return name;
}

namespace {

void FillLevelTemplate(SceneObject& root, const LevelData& level, LevelBuildContext& context) {
    const RouteGeometry road = level.route();
    const ContentAssets& assets = *context.assets;

    SceneObject& route = root.AddChild("Route");
    AddRoute(route, level.waypoints, level.cornerRadius, assets);
    SceneObject& alternative = root.AddChild("AlternativeRoute");
    // The alternative route object is made in either case; without an alternative car, or when
    // that car has no waypoints, it repeats the main route.
    if (level.alternativeCar && !level.alternativeCar->waypoints.empty()) {
        AddRoute(alternative, level.alternativeCar->waypoints, level.alternativeCar->cornerRadius, assets);
    } else {
        AddRoute(alternative, level.waypoints, level.cornerRadius, assets);
    }

    SceneObject& clients = root.AddChild("Clients");
    BuildClients(clients, level, road);

    SceneObject& groups = root.AddChild("ObstacleGroups");
    // The -1 marks groups no tutorial stop waits for.
    std::vector<float> tutorialReach(level.obstacleGroups.size(), -1.f);
    for (const TutorialStopData& stop : level.tutorial) {
        if (stop.obstacleGroup < 0 || stop.obstacleGroup >= static_cast<int>(tutorialReach.size())) continue;
        const auto g = static_cast<std::size_t>(stop.obstacleGroup);
        // Distance from the zone's start to the crossing: a group at 66 with a stop at 60 and a
        // zone of 20 gives 66 - 40 = 26. The floor of 0 matters because a negative reach would
        // mean no tutorial stop. If two stops name one group, the later one wins.
        tutorialReach[g] = std::max(0.f, level.obstacleGroups[g].position - (stop.position - stop.zoneLength));
    }
    for (std::size_t i = 0; i < level.obstacleGroups.size(); ++i) {
        BuildObstacleGroup(groups, level, level.obstacleGroups[i], static_cast<int>(i), road, context,
                           tutorialReach[i]);
    }
    BuildTutorial(root, level, road, context);
    BuildRoadSurface(root, level, road, assets);
    // Made by the first level that is filled and kept in the context, so later levels reuse the
    // same pieces.
    if (!context.streetPieces) context.streetPieces = MakeStreetPieces();
    BuildStreetScenery(root, level, road, *context.streetPieces, assets, GameSceneForLevel(level.number) == 2);

    auto& manager = root.AddComponent<LevelManager>();
    for (const auto& c : level.checkpoints) manager.checkpoints.push_back({c.startPoint, c.endPoint});
    for (const auto& c : level.reviveCheckpoints) manager.reviveCheckpoints.push_back({c.startPoint, c.endPoint});
    // Only weather 1 is rainy; other values give sun. The same test below decides whether rain
    // objects are built.
    manager.weatherType = level.weather == 1 ? WeatherType::Rainy : WeatherType::Sunny;
    manager.clientsContainer = &clients.transform();
    for (const auto& c : level.clients) {
        Client record;
        record.callMessage = c.callMessage;
        record.greetMessage = c.greetMessage;
        auto look = context.clientLooks.find(c.look);
        // A look name not found in the context leaves the record's properties at their defaults;
        // the client is still added, so the indexes stay in step with the level's list.
        if (look != context.clientLooks.end()) record.clientProperties = look->second;
        manager.clients.push_back(std::move(record));
    }

    if (level.alternativeCar) {
        manager.alternativeCarIndex = level.alternativeCar->index;
        // With no car list, or an index past its end, there is no car to show; the manager still
        // keeps the index, but no dummy is placed.
        const Car* car = context.cars && level.alternativeCar->index < static_cast<int>(context.cars->size())
                             ? &(*context.cars)[static_cast<std::size_t>(level.alternativeCar->index)]
                             : nullptr;
        if (car && car->dummyTemplate) {
            // Parked on the pavement near the start, where the start menu shows it off.
            const float d = std::min(18.f, road.length() / 4);
            SceneObject& dummy = Instantiate(*car->dummyTemplate, &root);
            dummy.name = "AlternativeCarDummy";
            // `d` is capped at a quarter of the route, so a route of 60 parks the car at 15 and
            // one of 100 at 18.
            dummy.transform().SetLocalPosition(road.PositionAt(d) + road.RightAt(d) * (level.roadWidth / 2 + 3.5f));
            dummy.transform().SetLocalRotation(AngleAxis(Yaw(road.TangentAt(d)) + 30.f, kUp));
            manager.alternativeCarDummy = &dummy;
        }
    }

    if (level.weather == 1) {
        // Rain falls around the start; the scenery's rain follows the car once it drives.
        SceneObject& rain = root.AddChild("Rain");
        rain.transform().SetLocalPosition(road.PositionAt(0.f) + Vec3{0.f, 15.f, 0.f});
        // Pitches the emitter so that its local z points straight down from its place 15 above the
        // road.
        rain.transform().SetLocalRotation(AngleAxis(90.f, kRight));
        auto& drops = rain.AddComponent<ParticleEffect>();
        assets.ApplyParticles(drops, "Rain");
        auto& shower = rain.AddComponent<Rain>();
        shower.weatherSound = assets.rainSound;
        shower.volume = 0.6f;
        rain.AddComponent<OvercastSky>();
    }
}

}  // namespace

// `level` and `context` are captured by reference and read when the template is filled, so both
// must stay alive and in place until then, with context.assets set. Changes made to them before
// the first use show up in the level.
ObjectTemplate& DeclareLevelTemplate(const LevelData& level, LevelBuildContext& context) {
    ObjectTemplate& tmpl = Resources::Store().CreateTemplate(LevelTemplateName(level.number));
    // A whole town per level is most of what the content costs to build and to keep, and a run plays a few.
    tmpl.FillOnFirstUse([&level, &context](SceneObject& root) { FillLevelTemplate(root, level, context); });
    return tmpl;
}

}  // namespace Tavrix::Content
