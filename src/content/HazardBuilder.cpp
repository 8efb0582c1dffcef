#include "content/HazardBuilder.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "content/LowPolyMeshes.h"
#include "content/PhysicsParts.h"
#include "platform/core/Objects.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"
#include "platform/widgets/Animator.h"
#include "scenery/DecalColors.h"
#include "scenery/DecalsController.h"
#include "traffic/AICarController.h"
#include "traffic/EnemyNotification.h"
#include "traffic/ObstacleGroupController.h"
#include "traffic/PedestrianController.h"
#include "traffic/PoliceTutorialController.h"

namespace Tavrix::Content {

using namespace Platform;

namespace {

float Yaw(const Vec3& tangent) { return std::atan2(tangent.x, tangent.z) * kRad2Deg; }

SceneObject& CrossingRoute(SceneObject& hazard, float fromX, float toX, float z, RouteOverflow overflow) {
    SceneObject& route = hazard.AddChild("Route");
    auto& spline = route.AddComponent<RouteSpline>();
    spline.controlPoints = {{fromX, 0.f, z}, {toX, 0.f, z}};
    spline.cornerRadius = 0.f;
    spline.space = RouteSpace::Local;
    auto& mover = route.AddComponent<RouteMover>();
    mover.overflow = overflow;
    mover.moveObject = true;
    return route;
}

// A crossing hazard sets off when the player's car comes within reach of the crossing along the road: timed, so that
// it is in the middle of the car's lane when the car gets there. A hazard the level marks as waiting for the car, and
// the hazards of a tutorial stop, set off when the car is near.
constexpr float kCloseStartReach = 9.f;
// From the middle of the cross street to the middle of a crossing car's lane: two cars side by side stay clear of each
// other's look-ahead (1.5 around the front).
constexpr float kCrossingLane = 1.6f;

// The hazards of a group meet the car one behind another, in the order of their delays: far enough apart that a car
// following another from the same side is clear of its look-ahead, close enough to make one wave a player waits for.
constexpr float kFollowSeconds = 0.8f;

StartReach CrossingStartReach(const HazardData& h, float toLane, float tutorialReach, float follow) {
    if (tutorialReach >= 0.f) return {tutorialReach, 0.f};
    if (h.triggerStart) return {kCloseStartReach, 0.f};
    return {0.f, toLane, follow};
}

// Hazards look out for each other; a crossing car also stops for the player's car standing in its way (a player who
// drives into it still crashes).
constexpr unsigned kCarsLayers = Layers::Mask(Layers::TrafficCars);
constexpr unsigned kCrossingCarLooksFor = kCarsLayers | Layers::Mask(Layers::Player);

void BuildCrossingCar(SceneObject& group, const HazardData& h, int index, float roadWidth, float tutorialReach,
                      float lane, float follow, LevelBuildContext& context) {
    SceneObject& car = group.AddChild("CrossingCar" + std::to_string(index));
    car.layer = Layers::TrafficCars;
    const float dir = h.from == RoadSide::Left ? 1.f : -1.f;
    // The car drives across the road and round again: its route wraps to the start. Where cars come from both sides,
    // each keeps to its own lane of the cross street, so they pass each other instead of stopping nose to nose for
    // good; cars from one side alone take the two lanes in turn.
    CrossingRoute(car, -dir * kCarCrossingHalfLength, dir * kCarCrossingHalfLength, h.offset - dir * lane,
                  RouteOverflow::Cycle);
    auto& controller = car.AddComponent<AICarController>();
    controller.startReach = CrossingStartReach(h, CrossingToLane(h, roadWidth), tutorialReach, follow);
    for (ObjectTemplate* model : context.trafficModels)
        controller.cars.push_back({model, context.assets->trafficPaints});
    controller.delay = h.delay;
    controller.triggerStart = true;
    controller.isInteractable = true;
    controller.pedestrianLayerMask = LayerMask(Layers::Mask(Layers::Pedestrians));
    controller.carsLayerMask = LayerMask(kCrossingCarLooksFor);
}

void BuildCrossingPedestrian(SceneObject& group, const HazardData& h, int index, float roadWidth, float tutorialReach,
                             float follow, LevelBuildContext& context) {
    SceneObject& walker = group.AddChild("Pedestrian" + std::to_string(index));
    walker.layer = Layers::Pedestrians;
    const float dir = h.from == RoadSide::Left ? 1.f : -1.f;
    const float reach = CrossingToLane(h, roadWidth);
    CrossingRoute(walker, -dir * reach, dir * reach, h.offset, RouteOverflow::Clamp);
    auto& controller = walker.AddComponent<PedestrianController>();
    controller.startReach = CrossingStartReach(h, reach, tutorialReach, follow);
    for (ObjectTemplate* model : context.pedestrianModels) {
        controller.characters.push_back({model, context.assets->pedestrianShirts});
    }
    controller.delay = h.delay;
    controller.triggerStart = true;
    controller.isInteractable = true;
    controller.animatorControllers = {"Pedestrian", "PedestrianTexting"};
    controller.pedestrianAnimations = h.texting ? PedestrianAnimations::Texting : PedestrianAnimations::Default;
    controller.carsLayerMask = LayerMask(kCarsLayers);
    controller.playerLayerMask = LayerMask(Layers::Mask(Layers::Player));
}

// How many hazards of the group wait at `hazards[i]`'s end of the cross street before it: the timed ones in the order
// they meet the car, then the ones that wait for the car to come close.
int SideQueuePlace(const std::vector<HazardData>& hazards, std::size_t i) {
    const auto key = [&hazards](std::size_t k) { return std::tuple(hazards[k].triggerStart, hazards[k].delay, k); };
    int place = 0;
    for (std::size_t k = 0; k < hazards.size(); ++k) {
        place += hazards[k].from == hazards[i].from && key(k) < key(i) ? 1 : 0;
    }
    return place;
}

}  // namespace

float CrossingToLane(const HazardData& hazard, float roadWidth) {
    return hazard.kind == HazardKind::TrafficCar ? kCarCrossingHalfLength : roadWidth / 2 + kPedestrianCrossingOverhang;
}

int MeetingRank(const std::vector<HazardData>& hazards, std::size_t i) {
    int rank = 0;
    for (std::size_t k = 0; k < hazards.size(); ++k) {
        if (hazards[k].triggerStart) continue;
        const bool before = hazards[k].delay < hazards[i].delay || (hazards[k].delay == hazards[i].delay && k < i);
        rank += before ? 1 : 0;
    }
    return rank;
}

void BuildObstacleGroup(SceneObject& parent, const LevelData& level, const ObstacleGroupData& data, int index,
                        const RouteGeometry& road, LevelBuildContext& context, float tutorialReach) {
    SceneObject& group = parent.AddChild("ObstacleGroup" + std::to_string(index));
    group.transform().SetLocalPosition(road.PositionAt(data.position));
    group.transform().SetLocalRotation(AngleAxis(Yaw(road.TangentAt(data.position)), kUp));
    auto& controller = group.AddComponent<ObstacleGroupController>();
    controller.positionOnAxis = data.position;
    controller.checkpoint = data.checkpoint;
    controller.startCheckpoint = data.startCheckpoint;

    const bool cars = data.watches() == HazardKind::TrafficCar;
    const auto from = [&data](RoadSide side) {
        return std::any_of(data.hazards.begin(), data.hazards.end(),
                           [side](const HazardData& h) { return h.from == side; });
    };
    const bool bothSides = from(RoadSide::Left) && from(RoadSide::Right);
    for (std::size_t i = 0; i < data.hazards.size(); ++i) {
        const float follow = static_cast<float>(MeetingRank(data.hazards, i)) * kFollowSeconds;
        // Cars from both sides keep to their own lanes; a lone car drives down the middle of the cross street. Cars
        // from one side alone take its two lanes in turn: a car hurrying to meet a player pulling away sets off with
        // the one behind it, and from one spot they would knock each other off their routes.
        float lane = bothSides ? kCrossingLane : 0.f;
        if (!bothSides && data.hazards.size() > 1) {
            lane = (SideQueuePlace(data.hazards, i) % 2 == 0 ? 1.f : -1.f) * kCrossingLane;
        }
        if (cars) {
            BuildCrossingCar(group, data.hazards[i], static_cast<int>(i), level.roadWidth, tutorialReach, lane, follow,
                             context);
        } else {
            BuildCrossingPedestrian(group, data.hazards[i], static_cast<int>(i), level.roadWidth, tutorialReach, follow,
                                    context);
        }
    }

    // The warning painted on the road before the crossing, lying flat and facing up.
    SceneObject& decal = group.AddChild("Decal");
    decal.transform().SetLocalPosition({0.f, 0.05f, -(data.zoneLength / 2 + 4.f)});
    decal.transform().SetLocalRotation(AngleAxis(90.f, kRight));
    auto& sprite = decal.AddComponent<SpriteRenderer>();
    sprite.sprite = cars ? "carcrossing" : "pedestriancrossing";
    sprite.size = {level.roadWidth * 0.7f, 4.f};
    sprite.SetMaterial(context.assets->decal);
    decal.AddComponent<DecalsController>();

    // The notification zone covers the crossing, wide enough to see a hazard step onto the road.
    SceneObject& zone = group.AddChild("NotificationZone");
    AddTriggerBox(zone, {0.f, 1.5f, 0.f}, {level.roadWidth + (cars ? 10.f : 4.f), 3.f, data.zoneLength});
    auto& notification = zone.AddComponent<EnemyNotification>();
    notification.decalType = cars ? DecalType::Cars : DecalType::Pedestrians;
    notification.inactive = data.inactiveZone;

    if (!cars) {
        SceneObject& zebra = group.AddChild("Zebra");
        auto& r = zebra.AddComponent<MeshRenderer>();
        r.mesh = CrossingMesh(level.roadWidth, 4.f);
        r.SetMaterial(context.assets->white);
    }
}

void BuildPoliceOfficer(SceneObject& zone, const RouteGeometry& road, float crossing, float roadWidth,
                        LevelBuildContext& context) {
    // On the far pavement, just short of the crossing; the crossing car passes through the officer's volume.
    const Vec3 at = road.PositionAt(crossing - 2.5f) + road.RightAt(crossing) * (roadWidth / 2 + 1.5f);
    SceneObject* officer = nullptr;
    if (context.policeModel) {
        officer = &Instantiate(*context.policeModel, &zone);
    } else {
        officer = &zone.AddChild("Officer");
    }
    officer->name = "PoliceOfficer";
    officer->transform().SetLocalPosition(zone.transform().InverseTransformPoint(at));
    officer->transform().SetLocalRotation(glm::inverse(zone.transform().localRotation()) *
                                          LookRotation(-road.RightAt(crossing)));
    // Facing the road, the officer's x runs with the road, so the crossing car's path is the line x = 2.5 in its
    // own axes: the volume straddles it.
    AddTriggerBox(*officer, {2.5f, 1.f, 0.f}, {4.f, 2.f, 3.f});
    officer->AddComponent<PoliceTutorialController>();
    SceneObject& sign = officer->AddChild("StopSign");
    sign.transform().SetLocalPosition({0.35f, 0.6f, 0.25f});
    auto& r = sign.AddComponent<MeshRenderer>();
    r.mesh = SignMesh(Color::Hex(0xe53935));
    r.SetMaterial(context.assets->white);
}

}  // namespace Tavrix::Content
