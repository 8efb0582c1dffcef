/*
 * Turns each car's data into two object templates and builds a fixed set of traffic models.
 * BuildCars only declares its templates: DeclareCarTemplate stores a callback, and FillDrivable or
 * FillDisplay runs later, when the template is first used, reading the catalogue and the assets by
 * reference. BuildTrafficModels fills its templates at once. Positions come from LayoutCar, so the
 * wheels, lights and collider of one look agree with each other. The order in which children are
 * added to a root matters, because other code finds them by index.
 */
#include "content/CarBuilder.h"

#include "car/CarController.h"
#include "content/LowPolyMeshes.h"
#include "content/PhysicsParts.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/core/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TrailRenderer.h"
#include "platform/widgets/Sprite.h"
#include "traffic/CollisionChecker.h"

namespace Tavrix::Content {

using namespace Platform;

namespace {

// Serves both as the travel handed to AddWheel and as the height of the wheel object above the
// tyre's centre. The two uses must stay equal: a centre at height 0.38 puts the wheel object at
// 0.58, and the full 0.2 of travel brings the wheel back down to 0.38.
constexpr float kSuspension = 0.2f;

std::shared_ptr<Mesh> BlowerMesh() {
    MeshBuilder b("Blower");
    b.AddCylinder({0.f, 0.25f, 0.f}, 0.45f, 0.5f, 10, Color::Hex(0x9e9e9e));
    // Set after the first cylinder, so it places only the second. The quarter turn about the right
    // axis carries Y onto Z: what points up in the part's own space points along the car.
    b.SetTransform({0.f, 0.25f, 0.28f}, AngleAxis(90.f, kRight));
    b.AddCylinder(Vec3{0.f}, 0.38f, 0.06f, 10, Color::Hex(0x7b2ff7));
    return b.Build();
}

// Adds Body before any other child, because repainting goes by child position. The details hang
// beside it and not below it, so they keep their white material when the paint changes.
// CarController is added before the loops, which then hand it the parts they create.
void FillDrivable(SceneObject& root, const CarData& data, const std::vector<std::shared_ptr<Material>>& paints,
                  ContentAssets& assets) {
    root.tag = "Player";
    root.layer = Layers::Player;
    const CarLook& look = data.look;
    const CarLayout layout = LayoutCar(look);

    // Child 0: the painted shell.
    SceneObject& body = root.AddChild("Body");
    auto& shell = body.AddComponent<MeshRenderer>();
    shell.mesh = CarShellMesh(look);
    shell.SetMaterial(paints.empty() ? assets.white : paints.front());

    SceneObject& details = root.AddChild("Details");
    auto& detailRenderer = details.AddComponent<MeshRenderer>();
    detailRenderer.mesh = CarDetailMesh(look);
    detailRenderer.SetMaterial(assets.white);

    auto& car = root.AddComponent<CarController>();
    car.maxSpeed = data.speed;
    car.acceleration = data.acceleration;
    car.braking = data.brake;
    car.verticalOffset = kCarVerticalOffset;
    // The number is the position of the engine's name in the list ReadCars accepts and is cast
    // without a check, so Engines must keep the order Muscle, Performance, Gas, Diesel.
    car.engine = static_cast<Engines>(data.engine);
    // The mask takes in the police officer too, since BuildPerson puts every role but Client on
    // the Pedestrians layer. Clients have a layer of their own and stay out of it.
    car.obstacleLayerMask = Layers::Mask(Layers::TrafficCars) | Layers::Mask(Layers::Pedestrians);

    // Wheels: the visible tyres, and the physical wheels that take over after a crash. 0 and 1 are the front pair.
    SceneObject& tyres = root.AddChild("Tyres");
    SceneObject& wheels = root.AddChild("Wheels");
    auto wheelMesh = WheelMesh(look.wheelRadius, layout.wheelWidth);
    const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    // Tyre i and wheel i are pushed in the same pass, so tireMeshes and wheelColliders line up by
    // index: entry 2 of both is the rear left. AddWheel has to run before GetComponent can find
    // the WheelCollider.
    for (int i = 0; i < 4; ++i) {
        SceneObject& tyre = tyres.AddChild(std::string("Tyre") + names[i]);
        tyre.transform().SetLocalPosition(layout.wheel[i]);
        auto& r = tyre.AddComponent<MeshRenderer>();
        r.mesh = wheelMesh;
        r.SetMaterial(assets.white);
        car.tireMeshes.emplace_back(&tyre);

        SceneObject& wheel = wheels.AddChild(std::string("Wheel") + names[i]);
        // The wheel's object is the top of its travel; at rest the tyre sits at the layout's centre.
        wheel.transform().SetLocalPosition(layout.wheel[i] + Vec3{0.f, kSuspension, 0.f});
        AddWheel(wheel, look.wheelRadius, kSuspension);
        car.wheelColliders.emplace_back(wheel.GetComponent<WheelCollider>());
    }

    // Stop lights with their brake trails, and the tire marks behind the rear wheels.
    auto lightMesh = StopLightMesh(look);
    for (int i = 0; i < 2; ++i) {
        SceneObject& light = root.AddChild(i == 0 ? "StopLightLeft" : "StopLightRight");
        light.transform().SetLocalPosition(layout.stopLight[i]);
        auto& r = light.AddComponent<MeshRenderer>();
        r.mesh = lightMesh;
        r.SetMaterial(assets.stopLight);
        car.stopLights.emplace_back(&r);

        SceneObject& trailObject = light.AddChild("BrakeTrail");
        auto& trail = trailObject.AddComponent<TrailRenderer>();
        trail.time = 0.35f;
        trail.startWidth = 0.16f;
        trail.endWidth = 0.f;
        trail.startColor = Color::Hex(0xff3030, 0.9f);
        trail.endColor = Color::Hex(0xff3030, 0.f);
        // Off in the template, so a new car draws no trail until emitting is switched on.
        trail.emitting = false;
        trail.SetMaterial(assets.trail);
        car.brakeTrails.emplace_back(&trail);

        SceneObject& marks = root.AddChild(i == 0 ? "TireMarksLeft" : "TireMarksRight");
        // Wheel entries 2 and 3 are the rear pair, hence 2 + i. Lowering by the radius less 0.05
        // keeps the emitter just above the tyre's lowest point: with a radius of 0.38 it sits 0.33
        // below the wheel's centre.
        marks.transform().SetLocalPosition(layout.wheel[2 + i] - Vec3{0.f, look.wheelRadius - 0.05f, 0.f});
        // The smoke billows out past the car's sides and up, and goes along with the car while it pulls away:
        // left behind on the road it would only show under the interface at the bottom of the screen, where the
        // chase camera keeps the car's tail.
        const float side = layout.wheel[2 + i].x < 0.f ? -1.f : 1.f;
        // For the right wheel the direction normalises to about (0.85, 0.51, -0.17): mostly
        // outwards, half as much up and a little backwards. The left wheel mirrors only the X
        // part.
        marks.transform().SetLocalRotation(LookRotation(glm::normalize(Vec3{side, 0.6f, -0.2f})));
        auto& smoke = marks.AddComponent<ParticleEffect>();
        assets.ApplyParticles(smoke, "TireSmoke");
        car.tireMarks.emplace_back(&smoke);
    }

    SceneObject& blower = root.AddChild("BlowerContainer");
    blower.transform().SetLocalPosition({0.f, layout.bodyTop, look.length * 0.2f});
    auto& blowerRenderer = blower.AddComponent<MeshRenderer>();
    blowerRenderer.mesh = BlowerMesh();
    blowerRenderer.SetMaterial(assets.white);
    car.blowerContainer = &blower;

    // The solid body, and in front of it the proximity box that wakes obstacles up just before contact. The box
    // sits on its own object so that a client's volume, which answers only to the car itself, is not set off by it.
    AddCarBody(root, {0.f, (layout.bodyBottom + layout.size.y) / 2, 0.f},
               {look.width, layout.size.y - layout.bodyBottom, look.length}, 1200.f);
    SceneObject& proximity = root.AddChild("Proximity");
    proximity.layer = Layers::Player;
    // With a car 4.2 long the box is centred at Z 3.7 and 5 deep, so it runs from 1.2 to 6.2. The
    // nose is at 2.1, which leaves 4.1 of warning ahead and an overlap of 0.9 with the body. It
    // stands on the road and is one unit wider than the car on each side.
    AddTriggerBox(proximity, {0.f, 1.2f, look.length / 2 + 1.6f}, {look.width + 2.f, 2.4f, 5.f});

    auto& engine = root.AddComponent<EngineSoundSynth>();
    // Cylinders and rev limit are chosen separately from the same index: a Diesel (3) gets 6
    // cylinders and 6500, a Performance engine (1) gets 4 and 8500.
    engine.cylinders = data.engine == 0 ? 8 : (data.engine == 3 ? 6 : 4);
    engine.SetRPMLimit(data.engine == 1 ? 8500.f : 6500.f);
}

// Here the mesh sits on the root itself, and the box starts at the ground and takes the layout's
// whole size, whereas the drivable car's box starts at the underside of the body.
void FillDisplay(SceneObject& root, const CarData& data, const std::vector<std::shared_ptr<Material>>& paints,
                 ContentAssets& assets) {
    root.tag = "GarageItem";
    auto& r = root.AddComponent<MeshRenderer>();
    r.mesh = CarDisplayMesh(data.look);
    r.SetMaterial(paints.empty() ? assets.white : paints.front());
    const CarLayout layout = LayoutCar(data.look);
    AddCarBody(root, {0.f, layout.size.y / 2, 0.f}, layout.size, 1200.f);
}

// A car's two templates are declared for all 36 cars and built when a run first drives or shows that car.
ObjectTemplate& DeclareCarTemplate(std::string name, const CarData& data,
                                   const std::vector<std::shared_ptr<Material>>& paints, ContentAssets& assets,
                                   void (*fill)(SceneObject&, const CarData&,
                                                const std::vector<std::shared_ptr<Material>>&, ContentAssets&)) {
    ObjectTemplate& tmpl = Resources::Store().CreateTemplate(std::move(name));
    // The callback outlives this call, so what it captures matters: the paints are copied as
    // shared pointers, while data and assets are references to objects that must stay at the same
    // address until the template has been filled.
    tmpl.FillOnFirstUse([&data, paints, &assets, fill](SceneObject& root) { fill(root, data, paints, assets); });
    return tmpl;
}

}  // namespace

std::vector<Car> BuildCars(const ContentCatalog& catalog, ContentAssets& assets) {
    std::vector<Car> cars;
    for (std::size_t i = 0; i < catalog.cars.cars.size(); ++i) {
        const CarData& data = catalog.cars.cars[i];
        // A car with no paint list of its own index borrows the first car's list.
        const auto& paints = i < assets.carPaints.size() ? assets.carPaints[i] : assets.carPaints.front();
        Car car;
        car.name = data.name;
        car.category = static_cast<CarCategories>(data.category);
        car.materials = paints;
        // The car's name doubles as the template's name, which is one reason ReadCars reports
        // duplicates.
        car.carTemplate = &DeclareCarTemplate(data.name, data, paints, assets, FillDrivable);
        car.dummyTemplate = &DeclareCarTemplate(data.name + " Display", data, paints, assets, FillDisplay);
        car.carSprite = Sprite::Register("Car" + std::to_string(i), {256, 128},
                                         data.paints.empty() ? Color::White() : data.paints.front(), "car");
        cars.push_back(std::move(car));
    }
    return cars;
}

std::vector<ObjectTemplate*> BuildTrafficModels(ContentAssets& assets) {
    std::vector<ObjectTemplate*> out;
    struct Style {
        const char* name;
        BodyStyle body;
        float length, width, height, cabinLength, cabinHeight, cabinOffset, wheelRadius;
    };
    // The figures follow the order of Style's fields. The Sedan's cabin is 2.2 long and centred at
    // -0.1, so it reaches from -1.2 to 1.0 on a body that ends at 2.25 either way.
    const Style styles[] = {
        {"Hatch", BodyStyle::Hatch, 3.9f, 1.8f, 0.75f, 2.1f, 0.65f, -0.25f, 0.36f},
        {"Sedan", BodyStyle::Sedan, 4.5f, 1.85f, 0.7f, 2.2f, 0.6f, -0.1f, 0.37f},
        {"Van", BodyStyle::Van, 4.9f, 2.0f, 1.0f, 3.8f, 0.9f, -0.3f, 0.4f},
        {"Pickup", BodyStyle::Pickup, 5.0f, 2.0f, 0.85f, 1.6f, 0.7f, 0.6f, 0.45f},
        {"Wagon", BodyStyle::Wagon, 4.7f, 1.85f, 0.72f, 2.9f, 0.62f, -0.45f, 0.37f},
        {"Truck", BodyStyle::Truck, 5.6f, 2.2f, 1.1f, 1.9f, 1.0f, 1.4f, 0.52f},
    };
    for (const Style& s : styles) {
        CarLook look;
        look.body = s.body;
        look.length = s.length;
        look.width = s.width;
        look.height = s.height;
        look.cabinLength = s.cabinLength;
        look.cabinHeight = s.cabinHeight;
        look.cabinOffset = s.cabinOffset;
        look.wheelRadius = s.wheelRadius;
        const CarLayout layout = LayoutCar(look);

        ObjectTemplate& tmpl = Resources::Store().CreateTemplate(std::string("Traffic ") + s.name);
        SceneObject& root = tmpl.root();
        root.tag = "Enemy";
        root.layer = Layers::TrafficCars;
        // The box reaches from the underside to the roof, so its centre is the mean of the two
        // heights: an underside at 0.2 and a roof at 1.4 give a centre of 0.8 and a height of 1.2.
        AddCarBody(root, {0.f, (layout.bodyBottom + layout.size.y) / 2, 0.f},
                   {look.width, layout.size.y - layout.bodyBottom, look.length}, 1000.f);
        SceneObject& tyres = root.AddChild("Tyres");
        SceneObject& wheels = root.AddChild("Wheels");
        auto wheelMesh = WheelMesh(look.wheelRadius, layout.wheelWidth);
        for (int i = 0; i < 4; ++i) {
            SceneObject& tyre = tyres.AddChild("Tyre" + std::to_string(i));
            tyre.transform().SetLocalPosition(layout.wheel[i]);
            auto& r = tyre.AddComponent<MeshRenderer>();
            r.mesh = wheelMesh;
            r.SetMaterial(assets.white);
            SceneObject& wheel = wheels.AddChild("Wheel" + std::to_string(i));
            wheel.transform().SetLocalPosition(layout.wheel[i] + Vec3{0.f, kSuspension, 0.f});
            AddWheel(wheel, look.wheelRadius, kSuspension);
        }
        SceneObject& bodyRoot = root.AddChild("Body");
        SceneObject& meshObject = bodyRoot.AddChild("Mesh");
        auto& skin = meshObject.AddComponent<SkinnedMeshRenderer>();
        skin.mesh = CarTwoSlotMesh(look);
        // The mesh has two slots, and the order counts: the first takes the traffic paint, the
        // second stays white.
        skin.SetMaterials({assets.trafficPaints.front(), assets.white});
        SceneObject& front = root.AddChild("Front");
        front.transform().SetLocalPosition(layout.front);
        root.AddComponent<CollisionChecker>();
        // The pointer is only borrowed; the template belongs to the resource store.
        out.push_back(&tmpl);
    }
    return out;
}

}  // namespace Tavrix::Content
