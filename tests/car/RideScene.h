/*
 * Builds a small playable ride inside the current engine and keeps plain pointers to its parts.
 * Build puts saves in memory, registers the named templates, then makes ground, camera, interface
 * and controller, and after them the level and car templates. The order matters: the controller
 * template stores the interface pointer, and the car is instantiated as a child of the live level.
 * Level, car and the initialised flag are then written straight into the controller. A caller
 * still has to run one frame through SetUpCar before using the car, and an engine must already be
 * current when Build is called.
 */
#pragma once
// A tiny ride built the way the content builds one, for the car and passenger tests and the ride benchmark: a game
// controller with an interface, the main camera with its virtual camera, and a level template (a route with two
// route movers, guide line and polyline, one client per checkpoint) with the player car instantiated under it, as
// the game flow does at a level start. No test framework in here, so the benchmark can use it too.
#include <memory>
#include <string>
#include <vector>

#include "car/CarController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "passengers/ClientController.h"
#include "persistence/RemoteConfigLoader.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/route/PolylineSplitter.h"
#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/AnimatorController.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "ui/UIManager.h"

namespace Tavrix::Testing {

namespace P = Tavrix::Platform;

// What a test can choose before Build; left alone, it gives a level 2 ride with two clients and a
// car without wheel colliders.
struct RideSceneOptions {
    // A straight run north, a bend east: distances are easy to place and the bend gives the corner detection
    // something to find.
    std::vector<P::Vec3> routePoints{{0.f, 0.f, 0.f}, {0.f, 0.f, 300.f}, {300.f, 0.f, 300.f}};
    // Distances along the route, not world coordinates. The defaults all lie well before the
    // corner at 300, so both default pickups are on the northward straight. Each entry also
    // produces one client in MakeLevel.
    std::vector<Checkpoint> checkpoints{{40.f, 120.f}, {160.f, 260.f}};
    int level = 2;  // level 1 is the tutorial level
    bool tutorialStops = false;  // the level carries the tutorial's stops
    // When set, MakeCar adds four wheel colliders and four tire objects; otherwise it adds nothing
    // to the car's wheel lists.
    bool wheels = false;
    float verticalOffset = 0.5f;
};

// The pointers are null until Build has run and do not own what they point at. The accessors
// dereference them unchecked, so nothing here may be called before Build or after the engine's
// objects are gone.
class RideScene {
public:
    GameController* controller = nullptr;
    UIManager* ui = nullptr;
    P::SceneObject* camera = nullptr;
    P::SceneObject* level = nullptr;
    P::SceneObject* carObject = nullptr;
    CarController* car = nullptr;
    // The templates that level and carObject were instantiated from, kept so that a test can make
    // further copies.
    P::ObjectTemplate* levelTemplate = nullptr;
    P::ObjectTemplate* carTemplate = nullptr;

    // Everything before the first frame: templates, interface, controller, the level and its car.
    void Build(const RideSceneOptions& options = {}) {
        // Saves and flags are reset before any component exists, so nothing built below can start
        // from what an earlier ride left behind.
        P::SaveStore::OpenInMemory();
        RemoteConfigLoader::ResetFlags();
        auto& store = P::Engine::Current().resources();

        // Templates are found by name, so the spelling of these strings is part of the contract,
        // odd or not. They are registered before the controller and the level are instantiated, so
        // a lookup during their setup finds them.
        store.CreateTemplate("FinnishLine");
        store.CreateTemplate("Confetti");
        store.CreateTemplate("ConfettiScreen").root().name = "ConfettiScreen";
        store.CreateTemplate("CameraGarage").root().AddComponent<P::VirtualCamera>();
        // The same priority as the virtual camera on the main camera below, so neither outranks
        // the other by number.
        store.CreateTemplate("CarCamera").root().AddComponent<P::VirtualCamera>().priority = 10;
        store.CreateTemplate("ParticleBang");
        store.CreateTemplate("ParticlePow");
        store.CreateTemplate("ShieldPurple").root().name = "ShieldPurple";
        P::SceneObject& coin = store.CreateTemplate("CoinImage").root();
        coin.AddComponent<P::RectTransform>();
        coin.AddComponent<P::Image>();
        P::SceneObject& segment = store.CreateTemplate("ProgressSegment").root();
        segment.AddChild("Fill").AddComponent<P::Image>();

        // Clients refer to their animator by string: MakeLevel gives each one this same name. The
        // Move flag works in both directions, Idle to Walk when it is true and back when it is
        // false.
        auto& walk = P::AnimatorController::Register("TestClientWalk");
        walk.AddState("Idle", 1.f).AddState("Walk", 1.f, true, 1.5f);
        walk.WhenBool("Move", true, "Idle", "Walk").WhenBool("Move", false, "Walk", "Idle");

        P::SceneObject& ground = P::CreateObject("Ground");
        ground.tag = "Ground";
        auto& floor = ground.AddComponent<P::BoxCollider>();
        // The top face lies at y = -0.5 + 1 / 2 = 0, the height of the default route points.
        // Centred on 150 and 1000 wide, the floor runs from -350 to 650 in x and z, which leaves
        // 350 units around the default route.
        floor.center = P::Vec3(150.f, -0.5f, 150.f);
        floor.size = P::Vec3(1000.f, 1.f, 1000.f);

        camera = &P::CreateObject("Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<P::Camera>();
        camera->AddComponent<P::CameraBrain>();
        camera->AddComponent<P::VirtualCamera>().priority = 10;

        // The interface has to exist before the controller, because BuildController copies the ui
        // pointer into the controller's template.
        BuildInterface();
        BuildController(options);
        levelTemplate = &MakeLevel(options);
        carTemplate = &MakeCar(options);
        controller->levels = {Level{"1", "Test", levelTemplate}};
        controller->level = options.level;
        // Level 2 runs the loop once and ends with two entries; level 1 adds none. The entries
        // share one template, so each level number up to options.level leads to the same road.
        if (options.level > 1) {
            // The controller's level list is as long as the level number needs.
            for (int i = 1; i < options.level; ++i) controller->levels.push_back(Level{"", "Test", levelTemplate});
        }

        // The level goes first because the car is created as its child. route() takes the level's
        // first child, so nothing may be placed ahead of Route.
        level = &P::Instantiate(*levelTemplate);
        carObject = &P::Instantiate(*carTemplate, level);
        car = carObject->GetComponent<CarController>();
        // Level and car were made here and not by the controller, so it is told about them
        // directly. Build runs no frame itself, so these values are in place before the first one.
        controller->currentLevel = level;
        controller->currentCar = carObject;
        controller->initialised = true;
        controller->coinImageTemplate = store.FindTemplate("CoinImage");
    }

    // The car sets itself up at the end of its first frame.
    void SetUpCar() { P::Engine::Current().RunFrame(1.f / 60.f); }

    LevelManager* levelManager() const { return level->GetComponent<LevelManager>(); }
    P::SceneObject& route() const { return *level->children()[0]; }
    // MakeLevel does not fill clientControllers, so this works only once the level manager has
    // collected its clients. The index is not checked here.
    ClientController* client(int i) const {
        return levelManager()->clientControllers[static_cast<std::size_t>(i)].Get();
    }

    // A finger on the screen, or none.
    static void Hold(bool held) {
        auto& input = P::Engine::Current().System<P::InputSystem>();
        if (held) {
            // Press and release must name the same pointer, here 1, or the release would not end
            // this hold.
            input.PressPointer(1, {270.f, 300.f});
        } else {
            input.ReleasePointer(1);
        }
    }

private:
    P::Text& Label(P::SceneObject& parent, const char* name) {
        P::SceneObject& o = P::CreateUIObject(name, &parent);
        return o.AddComponent<P::Text>();
    }

    // Makes the interface elements a ride needs and stores them in the UIManager's fields. The
    // nesting counts as much as the fields: the coin panel must be the parent of the coin image,
    // and the bubble the parent of the message text, because interface code reaches them by place.
    void BuildInterface() {
        P::SceneObject& root = P::CreateUIObject("Interface");
        ui = &root.AddComponent<UIManager>();
        P::SceneObject& levelPanel = P::CreateUIObject("LevelPanel", &root);
        levelPanel.AddComponent<P::CanvasGroup>().alpha = 0.f;
        ui->currentLevelText = &Label(levelPanel, "CurrentLevel");
        ui->coinsText = &Label(root, "Coins");
        ui->coinsTextLevelComplete = &Label(root, "CoinsLevelComplete");
        ui->progressImageContainer = &P::CreateUIObject("Progress", &root).transform();

        P::SceneObject& coinPanel = P::CreateUIObject("CoinPanel", &root);
        P::SceneObject& coinIcon = P::CreateUIObject("CoinImage", &coinPanel);
        coinIcon.AddComponent<P::Image>();
        coinIcon.GetComponent<P::RectTransform>()->SetAnchoredPosition({200.f, 400.f});
        ui->coinImage = &coinIcon.transform();

        P::SceneObject& timer = P::CreateUIObject("TimerPanel", &root);
        ui->timerPanel = timer.GetComponent<P::RectTransform>();
        // A zero scale keeps the timer panel out of sight while the object itself stays active,
        // unlike the brake text below, which is switched off.
        timer.transform().SetLocalScale(P::Vec3(0.f));
        ui->timerText = &Label(timer, "Timer");
        ui->potentialMoneyText = &Label(timer, "PotentialMoney");

        P::SceneObject& messages = P::CreateUIObject("MessagePanel", &root);
        ui->messagePanel = &messages;
        P::SceneObject& bubble = P::CreateUIObject("Bubble", &messages);
        bubble.GetComponent<P::RectTransform>()->sizeDelta = {300.f, 80.f};
        ui->messageText = &Label(bubble, "Message");
        P::SceneObject& frame = P::CreateUIObject("ClientFrame", &messages);
        ui->clientImage = &frame.AddComponent<P::Image>();
        // The portrait is looked for as the first child of the frame's first child, so the Mask
        // level in between cannot be dropped.
        P::CreateUIObject("Portrait", &P::CreateUIObject("Mask", &frame)).AddComponent<P::Image>();
        // At rest the frame sits at x = -120; its out position at x = -400 is 280 units further
        // left.
        ui->clientImageDefaultPos = P::Vec3(-120.f, 0.f, 0.f);
        ui->clientImageOutPos = P::Vec3(-400.f, 0.f, 0.f);

        ui->brakeText = &P::CreateUIObject("BrakeText", &root);
        ui->brakeText->SetActive(false);

        P::SceneObject& starRow = P::CreateUIObject("StarRow", &root);
        P::SceneObject& starLine = P::CreateUIObject("Stars", &starRow);
        // Each star carries a second image as its first child, and that child is the one that gets
        // coloured. The extra row above the line makes StarRow the grandparent of a star, where
        // the interface expects it.
        for (int i = 0; i < 3; ++i) {
            P::SceneObject& star = P::CreateUIObject("Star" + std::to_string(i), &starLine);
            ui->stars.emplace_back(&star.AddComponent<P::Image>());
            P::CreateUIObject("Fill", &star).AddComponent<P::Image>();
        }
    }

    // Sets the values on a template and instantiates that, so the live controller is created with
    // them already in place. The level list, current level and current car are added later by
    // Build, on the live object.
    void BuildController(const RideSceneOptions& options) {
        P::ObjectTemplate& game = P::Engine::Current().resources().CreateTemplate("TestGameController");
        GameController& c = game.root().AddComponent<GameController>();
        c.uIManager = ui;
        c.adApplicationKey = "0a1b2c3d";
        c.speedBaseValue = 30.f;
        c.accelerationBaseValue = 1.5f;
        c.brakeBaseValue = 4.f;
        // The three payouts differ, so the coins earned tell which rating a ride was given.
        c.cashEarnedBadRide = 10;
        c.cashEarnedOkRide = 20;
        c.cashEarnedGoodRide = 30;
        c.cameraDistanceBase = 12.f;
        c.cameraDistanceFactor = 10.f;
        c.lineColorEmpty = P::Color(0.f, 0.5f, 1.f);
        c.lineColorClient = P::Color(1.f, 0.8f, 0.f);
        c.starActiveColor = P::Color(1.f, 0.85f, 0.f);
        c.starInactiveColor = P::Color(0.3f, 0.3f, 0.3f);
        // With one message per rating, the text shown is fixed however a message is picked from
        // its list.
        c.goodMessages = {"Great ride!"};
        c.okMessages = {"Fine."};
        c.badMessages = {"Too slow."};
        c.progressColors = {{Colors::Inactive, P::Color::Hex(0x808080)},
                            {Colors::InProgress, P::Color::Hex(0xFFFF00)},
                            {Colors::Done, P::Color::Hex(0x00FF00)}};
        (void)options;
        P::SceneObject& made = P::Instantiate(game);
        controller = made.GetComponent<GameController>();
    }

    // The body is on the root, followed by two empty children. Ragdoll is child 1, the same place
    // the shipped people have theirs, so the order of the two AddChild calls matters.
    P::ObjectTemplate& MakeCharacter() {
        P::ObjectTemplate& tmpl = P::Engine::Current().resources().CreateTemplate("TestCharacter");
        P::SceneObject& root = tmpl.root();
        root.name = "Character";
        auto& body = root.AddComponent<P::MeshRenderer>();
        body.mesh = P::Meshes::Box(P::Vec3(0.5f, 1.8f, 0.3f));
        // A separate object from the opaque material that MakeLevel creates under the same name:
        // the two match by name, not by address.
        body.materials = {std::make_shared<P::Material>("ClientLook")};
        root.AddChild("Look");
        root.AddChild("Ragdoll");
        return tmpl;
    }

    // The order of the children is fixed: Route, then AlternativeRoute, then Clients. The route
    // spline must have its points and radius before the client loop, which reads positions from
    // it.
    P::ObjectTemplate& MakeLevel(const RideSceneOptions& options) {
        P::ObjectTemplate& character = MakeCharacter();
        auto transparent =
            std::make_shared<P::Material>("ClientFading", P::ShaderKind::Transparent, P::Color(0.9f, 0.3f, 0.3f, 1.f));
        auto opaque = std::make_shared<P::Material>("ClientLook");

        P::ObjectTemplate& tmpl = P::Engine::Current().resources().CreateTemplate("TestLevel");
        P::SceneObject& root = tmpl.root();
        root.name = "TestLevel";
        LevelManager& manager = root.AddComponent<LevelManager>();
        manager.checkpoints = options.checkpoints;
        manager.tutorialStops = options.tutorialStops;

        P::SceneObject& routeObject = root.AddChild("Route");
        auto& spline = routeObject.AddComponent<P::RouteSpline>();
        spline.controlPoints = options.routePoints;
        // Rounding cuts the corner, so the default route is a little shorter than the 600 units of
        // its two straight legs.
        spline.cornerRadius = 12.f;
        // Two movers sit on one object, as in the shipped levels, so code that needs both has to
        // ask for the list of components.
        routeObject.AddComponent<P::RouteMover>();
        routeObject.AddComponent<P::RouteMover>();
        routeObject.AddComponent<P::LineRenderer>();
        routeObject.AddComponent<P::PolylineSplitter>();
        P::SceneObject& alternative = root.AddChild("AlternativeRoute");
        alternative.AddComponent<P::RouteSpline>().controlPoints = options.routePoints;

        // One client per checkpoint, standing 4 units right of the road at its pickup and facing it; its volume
        // lies on the road.
        P::SceneObject& clients = root.AddChild("Clients");
        manager.clientsContainer = &clients.transform();
        for (std::size_t i = 0; i < options.checkpoints.size(); ++i) {
            P::Vec3 position, tangent;
            spline.GetPositionAndTangent(options.checkpoints[i].startPoint, position, tangent);
            // On the northward straight the tangent is (0, 0, 1) and up cross tangent gives (1, 0,
            // 0), which puts the default clients at x = 4. A vertical tangent would make the
            // product zero, so the road must not run straight up.
            const P::Vec3 right = P::Normalized(glm::cross(P::kUp, tangent));
            P::SceneObject& object = clients.AddChild("Client" + std::to_string(i));
            object.transform().SetLocalPosition(position + right * 4.f);
            // Looking along -right turns the client's own z axis towards the road. The volume
            // centre at local z = 4 then lands on the centre line: x = 4 - 4 = 0 on the default
            // straight.
            object.transform().SetLocalRotation(P::LookRotation(-right));
            auto& volume = object.AddComponent<P::BoxCollider>();
            volume.isTrigger = true;
            volume.center = P::Vec3(0.f, 1.f, 4.f);  // in the client's frame: 4 units ahead is the road
            // In the client's frame x runs along the road and z across it, so the volume covers 4
            // units of road and reaches 1.5 units to either side of the centre line.
            volume.size = P::Vec3(4.f, 2.f, 3.f);
            auto& client = object.AddComponent<ClientController>();
            client.characterTemplate = &character;
            client.defaultMaterial = opaque;
            client.transparentMaterial = transparent;
            client.animator = "TestClientWalk";
            // The index in both messages shows a test which client is speaking.
            client.callMessage = "Pick me up " + std::to_string(i);
            client.greetMessage = "Hello " + std::to_string(i);
        }
        return tmpl;
    }

    P::ObjectTemplate& MakeCar(const RideSceneOptions& options) {
        P::ObjectTemplate& tmpl = P::Engine::Current().resources().CreateTemplate("TestCar");
        P::SceneObject& root = tmpl.root();
        root.name = "TestCar";
        root.tag = "Player";
        CarController& c = root.AddComponent<CarController>();
        c.verticalOffset = options.verticalOffset;
        auto& body = root.AddComponent<P::Rigidbody>();
        // The car starts kinematic and without gravity, so it is carried along the route and
        // forces do not move it.
        body.isKinematic = true;
        body.useGravity = false;
        root.AddComponent<P::BoxCollider>().size = P::Vec3(2.f, 1.f, 4.f);
        root.AddComponent<P::EngineSoundSynth>();

        auto& light = root.AddChild("StopLight").AddComponent<P::MeshRenderer>();
        light.mesh = P::Meshes::Box(P::Vec3(0.2f));
        // These lists point at children of the template; instantiating it gives the copy
        // references to its own children.
        c.stopLights = {&light};
        c.brakeTrails = {&root.AddChild("Trail").AddComponent<P::TrailRenderer>()};
        auto& marks = root.AddChild("TireMarks").AddComponent<P::ParticleEffect>();
        // Without this the marks could start playing as soon as the car appears, before any
        // braking.
        marks.playOnAwake = false;
        c.tireMarks = {&marks};

        // Front wheels come first, left before right: x = -0.9 is left and z = 1.3 is front.
        // Collider and tire of one index are added in the same pass, so wheelColliders[i] and
        // tireMeshes[i] stay paired.
        if (options.wheels) {
            const P::Vec3 corners[4] = {
                {-0.9f, -0.2f, 1.3f}, {0.9f, -0.2f, 1.3f}, {-0.9f, -0.2f, -1.3f}, {0.9f, -0.2f, -1.3f}};
            for (int i = 0; i < 4; ++i) {
                P::SceneObject& wheel = root.AddChild("Wheel" + std::to_string(i));
                wheel.transform().SetLocalPosition(corners[i]);
                c.wheelColliders.emplace_back(&wheel.AddComponent<P::WheelCollider>());
                P::SceneObject& mesh = root.AddChild("Tire" + std::to_string(i));
                c.tireMeshes.emplace_back(&mesh);
            }
        }
        return tmpl;
    }
};

}  // namespace Tavrix::Testing
