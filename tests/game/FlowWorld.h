/*
 * Boot fills the current engine's resource store with level, car and UI templates and registers
 * three scene builders, which run only when a scene is loaded. SetUp calls it before each test,
 * and Relaunch calls it again inside a new engine. The fields at the end of the fixture decide the
 * content: Boot reads levelCount, levelShape and remoteSource, while configure is read when a game
 * scene is built. The scene builder uses the template pointers stored by the last Boot, so those
 * three fields must be set before Boot and the scene opened after it. The remaining helpers open
 * scenes, step frames and reach into the running GameController.
 */
#pragma once
// A tiny game for the game-flow tests: a loading scene (0) and two game scenes (1, 2) built the way the content
// builds them, with small level templates made here (a straight route, a few clients) and one or two cars.
// Header-only, so the persistence tests use it too.
#include <gtest/gtest.h>

#include <chrono>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "game/LoadGame.h"
#include "passengers/ClientController.h"
#include "persistence/RemoteConfigLoader.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/services/RemoteConfigService.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "support/TestWorld.h"
#include "testdrive/TestdriveController.h"
#include "ui/UIManager.h"
#include "ui/UpgradesController.h"

namespace Tavrix::Testing {

namespace P = Tavrix::Platform;

// Client objects and client records are counted apart, so a level can have more of one than of the
// other, or none of either with 0.
struct LevelShape {
    // Left at this default, the name gets the level number from Boot; any other name is used
    // unchanged.
    std::string name = "Level";
    P::Vec3 direction{1.f, 0.f, 0.f};  // the route runs straight this way from the origin
    // This is the true length only while `direction` has length 1.
    float routeLength = 400.f;
    // Each pair holds distances along the route, and the second number is the end a car has to
    // pass.
    std::vector<Checkpoint> checkpoints{{10.f, 50.f}, {60.f, 100.f}, {110.f, 150.f}};
    std::vector<Checkpoint> reviveCheckpoints{{0.f, 30.f}, {0.f, 80.f}};
    int clientObjects = -1;                // default: one per checkpoint
    int clientRecords = -1;                // default: one per checkpoint
    std::vector<std::string> clientNames;  // names of the client objects in sibling order (default Client0, …)
};

class FlowWorld : public TestWorld {
protected:
    FlowWorld() {
        // The store is opened once per test and not by Boot, so saves written before a Relaunch
        // are still there for the next launch.
        P::SaveStore::OpenInMemory();
        // The flags are static, so without this a test would start with whatever the previous one
        // in the process left set.
        RemoteConfigLoader::ResetFlags();
    }
    ~FlowWorld() override {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which matters inside
        // a destructor.
        for (const std::string& path : writtenFiles) std::filesystem::remove(path, ignored);
    }
    // SetUp runs after the constructors of derived fixtures, so a levelCount or levelShape set
    // there is already in place for this Boot.
    void SetUp() override { Boot(); }

    // Everything one launch registers with its engine: resources, scenes, the service settings. Tests that change
    // the content fields below call it again before anything is built.
    void Boot() {
        auto& store = P::Engine::Current().resources();
        store.CreateTemplate("FinnishLine").root().name = "FinnishLine";
        store.CreateTemplate("CameraGarage").root().AddComponent<P::VirtualCamera>();
        store.CreateTemplate("CarCamera").root().AddComponent<P::VirtualCamera>();
        auto& segment = store.CreateTemplate("ProgressSegment").root();
        segment.AddChild("Fill").AddComponent<P::Image>();

        // The old pointers belong to an earlier Boot. Keeping them would put stale levels in front
        // of the new ones in the controller's list.
        levelTemplates.clear();
        for (int i = 0; i < levelCount; ++i) {
            LevelShape shape = levelShape ? levelShape(i) : LevelShape{};
            // Index i becomes level i + 1: index 0 is "Level1". Tests compare the built level's
            // name with its level number.
            if (shape.name == "Level") shape.name = "Level" + std::to_string(i + 1);
            levelTemplates.push_back(&MakeLevel(shape));
        }
        carTemplates.clear();
        // Cars are numbered from 0, unlike levels, so "Car1" is the car at index 1.
        for (int i = 0; i < 2; ++i) carTemplates.push_back(&MakeCar("Car" + std::to_string(i)));

        auto& scenes = P::Engine::Current().scenes();
        // The builders capture the fixture and not its values, so they see the fields as they are
        // when the scene loads.
        scenes.RegisterScene(0, "Loading", {[this](P::Scene& s) { BuildLoadingScene(s); }});
        scenes.RegisterScene(1, "Game1", {[this](P::Scene& s) { BuildGameScene(s); }});
        scenes.RegisterScene(2, "Game2", {[this](P::Scene& s) { BuildGameScene(s); }});

        P::RemoteConfigSettings settings;
        settings.source = remoteSource;
        P::RemoteConfigService::Instance().SetSettings(settings);
    }

    // --- content ---
    P::ObjectTemplate& MakeLevel(const LevelShape& shape) {
        auto& tmpl = P::Engine::Current().resources().CreateTemplate(shape.name);
        P::SceneObject& root = tmpl.root();
        root.name = shape.name;
        auto& manager = root.AddComponent<LevelManager>();
        manager.checkpoints = shape.checkpoints;
        manager.reviveCheckpoints = shape.reviveCheckpoints;

        auto& route = root.AddChild("Route");
        // Two control points make a straight line: with the defaults it runs from the origin to
        // (400, 0, 0).
        route.AddComponent<P::RouteSpline>().controlPoints = {P::Vec3{0.f}, shape.direction * shape.routeLength};
        route.AddComponent<P::RouteMover>();  // the car's
        route.AddComponent<P::RouteMover>();  // the car's look-ahead
        auto& alternative = root.AddChild("AlternativeRoute");
        alternative.AddComponent<P::RouteSpline>().controlPoints = {P::Vec3{0.f}, shape.direction * shape.routeLength};
        alternative.AddComponent<P::RouteMover>();
        alternative.AddComponent<P::RouteMover>();

        auto& clients = root.AddChild("Clients");
        manager.clientsContainer = &clients.transform();
        // Only a negative count means the default. With three checkpoints, -1 gives three clients
        // and 0 gives none.
        const int objects = shape.clientObjects < 0 ? static_cast<int>(shape.checkpoints.size()) : shape.clientObjects;
        for (int i = 0; i < objects; ++i) {
            // Names may be fewer than clients: two clients with the single name "Anna" become
            // "Anna" and "Client1".
            std::string name =
                i < static_cast<int>(shape.clientNames.size()) ? shape.clientNames[i] : "Client" + std::to_string(i);
            auto& client = clients.AddChild(name).AddComponent<ClientController>();
            // The "own" texts differ from the record texts made below ("call 0", "greet 0"), so a
            // test can tell which of the two was shown.
            client.callMessage = "own call " + name;
            client.greetMessage = "own greet " + name;
        }
        const int records = shape.clientRecords < 0 ? static_cast<int>(shape.checkpoints.size()) : shape.clientRecords;
        for (int i = 0; i < records; ++i) {
            auto look = std::make_shared<ClientProperties>();
            look->clientAvatar = "avatar" + std::to_string(i);
            manager.clients.push_back({"call " + std::to_string(i), "greet " + std::to_string(i), std::move(look)});
        }
        return tmpl;
    }

    // The wheel hangs below the body, so the car has renderers at two depths. Both start with a
    // material named "factory", which shows up any part that a repaint misses.
    P::ObjectTemplate& MakeCar(const std::string& name) {
        auto& tmpl = P::Engine::Current().resources().CreateTemplate(name);
        tmpl.root().name = name;
        tmpl.root().AddComponent<CarController>();
        auto& body = tmpl.root().AddChild("Body");
        body.AddComponent<P::MeshRenderer>().materials = {std::make_shared<P::Material>("factory")};
        body.AddChild("Wheel").AddComponent<P::MeshRenderer>().materials = {std::make_shared<P::Material>("factory")};
        return tmpl;
    }

    void BuildLoadingScene(P::Scene& scene) {
        auto& boot = scene.CreateObject("Boot");
        boot.AddComponent<RemoteConfigLoader>();
        boot.AddComponent<LoadGame>();
    }

    // Each load of a game scene runs this again and so brings another GameController with its own
    // UI; the tests check that only the first one stays.
    void BuildGameScene(P::Scene& scene) {
        auto& camera = scene.CreateObject("MainCamera");
        camera.tag = "MainCamera";
        camera.AddComponent<P::Camera>();
        scene.CreateObject("Camera").AddComponent<P::VirtualCamera>();  // the chase camera rig

        auto& root = scene.CreateObject("GameController");
        auto& ui = root.AddComponent<UIManager>();
        // The canvases are children of the controller's object, so they go with it when it moves
        // to the scene that outlives loads.
        auto canvas = [&](const char* name) {
            auto& object = root.AddChild(name);
            object.AddComponent<P::Canvas>();
            return P::Ref<P::SceneObject>(&object);
        };
        ui.startMenuCanvas = canvas("StartMenu");
        ui.gameplayCanvas = canvas("Gameplay");
        ui.carsCanvas = canvas("Cars");
        ui.testDriveCanvas = canvas("TestDrive");
        ui.loadingCanvas = canvas("Loading");
        ui.consentCanvas = canvas("Consent");
        ui.tutorialCanvas = canvas("Tutorial");
        ui.levelCompleteCanvas = canvas("LevelComplete");
        ui.dailyChallengesCanvas = canvas("DailyChallenges");
        // This is the only canvas hidden here; the others are left active for the code under test
        // to arrange.
        ui.consentCanvas->SetActive(false);
        auto& hud = ui.gameplayCanvas->AddChild("Hud");
        ui.progressImageContainer = &hud.AddChild("ProgressBar").transform();
        ui.currentLevelText = &hud.AddChild("Current").AddComponent<P::Text>();
        ui.nextLevelText = &hud.AddChild("Next").AddComponent<P::Text>();
        ui.coinsText = &hud.AddChild("Coins").AddComponent<P::Text>();
        auto& start = ui.startMenuCanvas->AddChild("StartButton");
        start.AddChild("Hint");
        ui.startButton = &start;
        ui.tutorialImage = &ui.startMenuCanvas->AddChild("TutorialImage");
        ui.levelName = &ui.startMenuCanvas->AddChild("LevelName").AddComponent<P::Text>();
        // The written return type keeps this a reference; a deduced one would drop it and ask for
        // a copy of the scene object.
        auto side = [&](const char* name) -> P::SceneObject& { return ui.startMenuCanvas->AddChild(name); };
        ui.carsButtonPanel = &side("CarsButton").AddComponent<P::RectTransform>();
        ui.tryButtonPanel = &side("TryButton").AddComponent<P::RectTransform>();
        ui.winCarButton = &side("WinCar");

        auto& controller = root.AddComponent<GameController>();
        controller.uIManager = &ui;
        controller.adApplicationKey = "0a1b2c3d";
        // The list keeps template order, so level n is entry n - 1.
        for (P::ObjectTemplate* level : levelTemplates) controller.levels.push_back({"", level->name(), level});
        for (P::ObjectTemplate* car : carTemplates) {
            Car data;
            data.name = car->name();
            data.carTemplate = car;
            // Colour indices run from 0 to 11, and the names carry them: index 7 of Car1 is "Car1
            // paint 7".
            for (int c = 0; c < 12; ++c) {
                data.materials.push_back(std::make_shared<P::Material>(car->name() + " paint " + std::to_string(c)));
            }
            controller.cars.push_back(data);
        }
        // Tests read these by position: 0 is Inactive, 1 is InProgress and 2 is Done.
        controller.progressColors = {{Colors::Inactive, P::Color::Hex(0x808080)},
                                     {Colors::InProgress, P::Color::Hex(0xFFFF00)},
                                     {Colors::Done, P::Color::Hex(0x00FF00)}};
        // The hook runs after the lists and colours are filled, so it can change any of them, but
        // before the three controllers below exist.
        if (configure) configure(controller);
        root.AddComponent<TestdriveController>();
        root.AddComponent<UpgradesController>();
        root.AddComponent<DailyChallengesController>();
    }

    // --- running ---
    GameController& Controller() {
        // Call this only once a game scene has brought up its controller; code that polls during a
        // load asks Instance() itself first.
        GameController* c = GameController::Instance();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    int ActiveScene() { return P::Engine::Current().scenes().GetActiveScene().buildIndex(); }

    // Frames until `done` holds; a little wall time between frames lets a worker thread finish its fetch.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        // The condition is tested before each frame and once more after the last. One that already
        // holds costs no frame, and one met by the final frame still counts. The default limit of
        // 600 frames is ten seconds of game time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            P::Engine::Current().RunFrame(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    // No wall time passes between these frames, so use StepUntil when something waits for a worker
    // thread.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) P::Engine::Current().RunFrame(1.f / 60.f);
    }

    // Ends this launch (its scenes go; the save store stays, as a phone keeps its files) and runs the next launch
    // in a fresh engine.
    void Relaunch(const std::function<void()>& nextLaunch) {
        // This has to come before `next` is made, while Engine::Current() still means the engine
        // that holds the old scenes.
        P::Engine::Current().scenes().UnloadAll();
        RemoteConfigLoader::ResetFlags();
        // The engine lives only until this function returns, so checks on its objects belong
        // inside `nextLaunch`, and no pointer to them may be kept afterwards.
        P::Engine next;
        Boot();
        nextLaunch();
    }

    // Straight into a game scene, as a launch after the loading scene does.
    void OpenGameScene(int buildIndex = 1) {
        P::Engine::Current().scenes().LoadScene(buildIndex);
        // The frame lets the requested load go through; callers use Controller() directly after
        // this returns.
        P::Engine::Current().RunFrame(1.f / 60.f);
    }

    // The program start: the loading scene, then the game scene it picks.
    void Launch() {
        P::Engine::Current().scenes().LoadScene(0);
        // The order of the conditions matters: Instance() is tested before Controller(), which
        // needs a controller to return.
        ASSERT_TRUE(StepUntil([&] {
            int active = ActiveScene();
            return (active == 1 || active == 2) && GameController::Instance() && Controller().initialised;
        })) << "the game scene never opened";
    }

    // Gives the player car a route mover on the level's route and lets the controller pick it up.
    P::RouteMover& DriveableCar() {
        GameController& c = Controller();
        auto* car = c.currentCar->GetComponent<CarController>();
        // Child 0 is the Route object, as MakeLevel adds it first.
        auto* mover = c.currentLevel->transform().GetChild(0)->gameObject().GetComponent<P::RouteMover>();
        car->trs = mover;
        // The controller takes over the car's mover during a frame, so PlayerTrs can be checked
        // only after one has run.
        Frames(1);
        EXPECT_EQ(c.PlayerTrs.Get(), mover);
        return *mover;
    }

    // The returned path is meant for remoteSource, which takes effect at the next Boot.
    std::string WriteRemoteConfig(const std::string& json) {
        // Tests run side by side in several processes, where one fixture's address may well be another's: the
        // process and the test name keep each test's document its own.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "remote";
        // Parameterised test names contain slashes, which would otherwise split the path into
        // directories. The cast is needed because isalnum is undefined for negative char values.
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.') ch = '_';
        }
        auto path = std::filesystem::path(::testing::TempDir()) /
                    ("tavrix-remote-" + std::to_string(::getpid()) + "-" + name + "-" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".json");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path) << json;
        writtenFiles.push_back(path.string());
        return path.string();
    }

    // The names are copied in the order the events were recorded, so the result does not change
    // when later frames add more.
    std::vector<std::string> DesignEvents() {
        std::vector<std::string> names;
        for (const auto& e : P::Analytics::Instance().Events()) {
            if (e.kind == "design") names.push_back(e.name);
        }
        return names;
    }

    int levelCount = 3;
    // Called with the index from 0, so level 1 is asked for as 0. When empty, each level gets the
    // default shape.
    std::function<LevelShape(int)> levelShape;
    std::function<void(GameController&)> configure;
    std::string remoteSource;  // empty: offline
    std::vector<std::string> writtenFiles;  // removed when the test ends
    // Plain pointers into the current engine's resource store. A test may alter a template through
    // them between Boot and the opening of a scene.
    std::vector<P::ObjectTemplate*> levelTemplates;
    std::vector<P::ObjectTemplate*> carTemplates;
};

}  // namespace Tavrix::Testing
