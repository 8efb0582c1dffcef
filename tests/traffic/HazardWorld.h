/*
 * A test fixture that places hazards in the ride's scene. A group object fixes where the crossing
 * is and which checkpoints apply; each hazard is its child, with a route below it and a controller
 * that gets its model from a template shared by name. Layers tie the parts together, since the
 * masks handed to the controllers select the layers the templates put their bodies on. The
 * fixtures call Tuning after building the scene, because it writes to that scene's controller.
 */
#pragma once
// The ride of RideScene with hazards built beside it the way the level builder builds them: an obstacle group at a
// crossing of the ride's straight road, holding crossing cars or pedestrians on short routes across the road, the
// decal and the notification zone; small car and character models of the shapes the hazards rely on.
#include <string>

#include "car/RideTestWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RagdollRig.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"
#include "platform/widgets/Animator.h"
#include "scenery/DecalsController.h"
#include "traffic/AICarController.h"
#include "traffic/CollisionChecker.h"
#include "traffic/EnemyNotification.h"
#include "traffic/ObstacleGroupController.h"
#include "traffic/PedestrianController.h"

namespace Tavrix::Testing {

// A test's own body put on one of these layers is picked up by the hazards' look ahead, as a
// person on the pedestrian layer makes a crossing car stop.
inline constexpr int kTrafficLayer = 9;
inline constexpr int kPedestrianLayer = 10;

class HazardWorld : public RideTestWorld {
protected:
    // The ride's road runs north along x = 0; a crossing at `z` runs along x.
    P::SceneObject& Group(float z, int checkpoint = 0, int startCheckpoint = 0) {
        P::SceneObject& group = Create("Group", scene.level);
        group.transform().SetLocalPosition({0.f, 0.f, z});
        auto& g = group.AddComponent<ObstacleGroupController>();
        g.checkpoint = checkpoint;
        g.startCheckpoint = startCheckpoint;
        // On the straight road z and route distance agree, so one number serves as both. A group
        // moved beyond a bend must get its route distance here instead.
        g.positionOnAxis = z;
        return group;
    }

    static P::SceneObject& Route(P::SceneObject& hazard, float fromX, float toX, P::RouteOverflow overflow) {
        P::SceneObject& route = hazard.AddChild("Route");
        auto& spline = route.AddComponent<P::RouteSpline>();
        // The points are local to the hazard, so x = 0 is the middle of the road and the route
        // turns with its group.
        spline.controlPoints = {{fromX, 0.f, 0.f}, {toX, 0.f, 0.f}};
        spline.cornerRadius = 0.f;
        auto& mover = route.AddComponent<P::RouteMover>();
        mover.overflow = overflow;
        return route;
    }

    P::ObjectTemplate& CarModel() {
        // Later calls return the template built first, so a change made to it would reach the
        // hazards created afterwards.
        if (P::ObjectTemplate* t = engine().resources().FindTemplate("TestTraffic")) return *t;
        P::ObjectTemplate& tmpl = engine().resources().CreateTemplate("TestTraffic");
        P::SceneObject& root = tmpl.root();
        root.tag = "Enemy";
        root.layer = kTrafficLayer;
        auto& box = root.AddComponent<P::BoxCollider>();
        box.size = {1.8f, 1.4f, 4.f};
        // Half the height of 1.4, which puts the underside of the box at road level.
        box.center = {0.f, 0.7f, 0.f};
        auto& rb = root.AddComponent<P::Rigidbody>();
        // Kinematic while the route carries the car; a crash clears this and leaves a free body.
        rb.isKinematic = true;
        rb.mass = 1000.f;
        P::SceneObject& tyres = root.AddChild("Tyres");
        P::SceneObject& wheels = root.AddChild("Wheels");
        for (int i = 0; i < 4; ++i) {
            tyres.AddChild("Tyre" + std::to_string(i));
            P::SceneObject& w = wheels.AddChild("Wheel" + std::to_string(i));
            // Even wheels are on the left, odd on the right, the first two in front: wheel 0 is at
            // (-0.8, 1.3) in x and z, wheel 3 at (0.8, -1.3).
            w.transform().SetLocalPosition({i % 2 ? 0.8f : -0.8f, 0.4f, i < 2 ? 1.3f : -1.3f});
            w.AddComponent<P::WheelCollider>().radius = 0.35f;
        }
        auto& skin = root.AddChild("Body").AddChild("Mesh").AddComponent<P::SkinnedMeshRenderer>();
        skin.mesh = P::Meshes::Box(P::Vec3(1.8f, 1.4f, 4.f));
        skin.SetMaterials({std::make_shared<P::Material>("Template paint"), std::make_shared<P::Material>("Glass")});
        // On the front face of the box, half its length of 4 ahead of the centre.
        root.AddChild("Front").transform().SetLocalPosition({0.f, 0.7f, 2.f});
        root.AddComponent<CollisionChecker>();
        return tmpl;
    }

    P::ObjectTemplate& CharacterModel() {
        if (P::ObjectTemplate* t = engine().resources().FindTemplate("TestWalker")) return *t;
        P::ObjectTemplate& tmpl = engine().resources().CreateTemplate("TestWalker");
        P::SceneObject& root = tmpl.root();
        root.layer = kPedestrianLayer;
        P::SceneObject& hips = root.AddChild("Armature").AddChild("Hips");
        hips.transform().SetLocalPosition({0.f, 1.f, 0.f});
        P::SceneObject& ragdoll = root.AddChild("Ragdoll");
        // Unlike the car, a character has its tag and body collider on this child, not on the
        // root.
        ragdoll.tag = "Enemy";
        ragdoll.layer = kPedestrianLayer;
        auto& body = ragdoll.AddComponent<P::CapsuleCollider>();
        body.radius = 0.3f;
        body.height = 1.8f;
        body.center = {0.f, 0.9f, 0.f};
        ragdoll.AddComponent<P::RagdollRig>().AddSphereMuscle("pelvis", hips.transform(), P::Vec3{0.f}, 0.2f, 10.f);
        P::SceneObject& model = root.AddChild("Model");
        model.AddComponent<P::Animator>();
        auto& skin = model.AddChild("Mesh").AddComponent<P::SkinnedMeshRenderer>();
        skin.mesh = P::Meshes::Box(P::Vec3(0.5f, 1.8f, 0.3f));
        skin.SetMaterials({std::make_shared<P::Material>("Shirt")});
        return tmpl;
    }

    // A crossing car of `group` that drives from x = −30 toward +x across the road.
    AICarController& CrossingCar(P::SceneObject& group, float delay = 0.f) {
        P::SceneObject& hazard = Create("CrossingCar", &group);
        // Cycling brings the cursor back to the start after the far end, whereas a walker's
        // clamped route ends there.
        Route(hazard, -30.f, 30.f, P::RouteOverflow::Cycle);
        auto& car = hazard.AddComponent<AICarController>();
        car.cars = {NPCCar{&CarModel(), {paintA, paintB}}};
        car.delay = delay;
        car.pedestrianLayerMask = P::LayerMask::FromLayers({kPedestrianLayer});
        car.carsLayerMask = P::LayerMask::FromLayers({kTrafficLayer});
        return car;
    }

    PedestrianController& Walker(P::SceneObject& group, float fromX = -7.f, float toX = 7.f) {
        P::SceneObject& hazard = Create("Pedestrian", &group);
        Route(hazard, fromX, toX, P::RouteOverflow::Clamp);
        auto& walker = hazard.AddComponent<PedestrianController>();
        walker.characters = {Character{&CharacterModel(), {paintA}}};
        walker.carsLayerMask = P::LayerMask::FromLayers({kTrafficLayer});
        // Every layer counts, so finding the player doesn't depend on which layer the ride's car
        // uses.
        walker.playerLayerMask = P::LayerMask::Everything();
        return walker;
    }

    void Tuning() {
        // Tests count on these paces: a car needs 30 / 10 = 3 s from its start to the middle of
        // the road, a walker on the default route 7 / 2 = 3.5 s.
        controller().obstacleCarSpeed = 10.f;
        controller().obstaclePedestrianSpeed = 2.f;
        controller().carDetectDistance = 18.f;
    }

    std::shared_ptr<P::Material> paintA = std::make_shared<P::Material>("Paint A");
    std::shared_ptr<P::Material> paintB = std::make_shared<P::Material>("Paint B");
};

}  // namespace Tavrix::Testing
