// What the content builds from the shipped files: the named resources, the level templates in the shape the game
// relies on, the cars and people, and the three scenes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>

#include "car/CarController.h"
#include "content/Content.h"
#include "content/WidgetTree.h"
#include "content/GameInterface.h"
#include "content/InterfaceBindings.h"
#include "content/LevelBuilder.h"
#include "difficulty/DifficultyManager.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "game/LoadGame.h"
#include "passengers/ClientController.h"
#include "persistence/RemoteConfigLoader.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RagdollRig.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/route/PolylineSplitter.h"
#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/SnapPagedScrollView.h"
#include "platform/widgets/Text.h"
#include "scenery/DecalsController.h"
#include "scenery/WeatherController.h"
#include "support/TestWorld.h"
#include "traffic/AICarController.h"
#include "traffic/EnemyNotification.h"
#include "traffic/ObstacleGroupController.h"
#include "traffic/PedestrianController.h"
#include "traffic/PoliceTutorialController.h"
#include "ui/UIManager.h"

using namespace Tavrix;
using namespace Tavrix::Platform;
namespace fs = std::filesystem;

namespace {

// The path comes from a macro set by the build, so the directory is fixed when the test is
// compiled.
std::string AssetsDir() { return TAVRIX_SOURCE_ASSETS; }

// Installs the complete content into the engine before each test, so a test can look up templates
// at once and needs to load a scene only when it wants live objects. The catalog pointer is
// borrowed from the installed content.
class ContentBuild : public Testing::TestWorld {
protected:
    void SetUp() override {
        // This capture ends with SetUp; a test that expects noise later on makes a capture of its
        // own.
        ScopedLogCapture quiet;
        installError = Content::Install(engine(), AssetsDir());
        // An empty string means success. A fatal failure here makes gtest skip the test body, so
        // no test runs on content that was not installed.
        ASSERT_EQ(installError, "");
        // Building refers to sprites, materials and templates by name: none may be missing.
        for (const auto& line : quiet.Lines()) {
            // Not fatal, so one run lists all the missing names and not just the first.
            if (line.level == LogLevel::Error) ADD_FAILURE() << line.text;
        }
        catalog = Content::InstalledCatalog(engine());
        ASSERT_NE(catalog, nullptr);
    }
    // The first scene built and settled, and the interface it made.
    UIManager* BuildFirstScene() {
        // Scene 1 is the first game scene; scene 0 is the loading screen. The three steps give the
        // new objects time to set themselves up before a test looks at them.
        engine().scenes().LoadScene(1);
        Step(3);
        // Passing true finds the interface even while it is inactive. The result can be null,
        // which the callers assert against.
        return FindObjectOfType<UIManager>(true);
    }
    std::string installError;
    const Content::ContentCatalog* catalog = nullptr;
};

}  // namespace

// These names are looked up as strings while the game runs, so a missing one would otherwise show
// up only when play reaches the moment that needs it.
TEST_F(ContentBuild, EveryNamedResourceExists) {
    for (const char* name :
         {"CoinImage", "BlowerParticle", "Confetti", "FinnishLine", "CameraGarage", "CarCamera", "ConfettiScreen",
          "ParticleBang", "ParticlePow", "ScareSign", "ShieldPurple", "Card", "CarButton", "CarButtonTestdrive",
          "CarPanel", "ProgressSegment", "TutorialCamera", "Police"}) {
        EXPECT_NE(Resources::LoadTemplate(name), nullptr) << name;
    }
    EXPECT_NE(Resources::Load<Material>("CharactersTransparentMaterial"), nullptr);
    // The name alone proves nothing about the look: a material used for fading has to be drawn
    // with the transparent shader.
    EXPECT_EQ(Resources::Load<Material>("CharactersTransparentMaterial")->shader, ShaderKind::Transparent);
    for (const auto& car : catalog->cars.cars) {
        EXPECT_NE(Resources::LoadTemplate(car.name), nullptr) << car.name;
        // Each car needs two templates, one under its plain name and one with " Display" added.
        EXPECT_NE(Resources::LoadTemplate(car.name + " Display"), nullptr) << car.name;
    }
    // Level numbers start at 1, so the loop runs up to and including the size of the list.
    for (std::size_t i = 1; i <= catalog->levels.size(); ++i) {
        EXPECT_NE(Resources::LoadTemplate(Content::LevelTemplateName(static_cast<int>(i))), nullptr) << i;
    }
}

// Code that runs a level finds its parts by child index and by matching positions in parallel
// lists. The test walks each level in that order: route, alternative route, clients, then obstacle
// groups.
TEST_F(ContentBuild, LevelTemplatesHaveTheShapeTheGameReliesOn) {
    for (const auto& level : catalog->levels) {
        SCOPED_TRACE(level.file);
        ObjectTemplate* tmpl = Resources::LoadTemplate(Content::LevelTemplateName(level.number));
        ASSERT_NE(tmpl, nullptr);
        SceneObject& root = tmpl->root();
        auto* manager = root.GetComponent<LevelManager>();
        ASSERT_NE(manager, nullptr);

        // Child 0: the main route, measured exactly as the level file's checkpoints are.
        ASSERT_GE(root.children().size(), 3u);
        SceneObject& route = *root.children()[0];
        auto* spline = route.GetComponent<RouteSpline>();
        ASSERT_NE(spline, nullptr);
        // The allowed difference is 0.2 percent, or 1 unit on a route of 500. Checkpoints and
        // obstacle groups are distances along this spline, so a route of another length would
        // shift all of them.
        EXPECT_NEAR(spline->length(), level.route().length(), level.route().length() * 0.002f);
        EXPECT_EQ(route.GetComponents<RouteMover>().size(), 2u);
        EXPECT_NE(route.GetComponent<LineRenderer>(), nullptr);
        EXPECT_NE(route.GetComponent<PolylineSplitter>(), nullptr);
        EXPECT_NE(root.children()[1]->GetComponent<RouteSpline>(), nullptr) << "child 1: the alternative route";

        // One client per checkpoint, in checkpoint order, waiting beside its boarding point.
        ASSERT_EQ(manager->checkpoints.size(), level.checkpoints.size());
        Transform* container = manager->clientsContainer.Get();
        ASSERT_NE(container, nullptr);
        // The checkpoints, the container's children and manager->clients are matched by index, so
        // all three must have the same length before the loop below may use one index for them.
        ASSERT_EQ(container->childCount(), static_cast<int>(level.checkpoints.size()));
        ASSERT_EQ(manager->clients.size(), level.checkpoints.size());
        for (int i = 0; i < container->childCount(); ++i) {
            SceneObject& client = container->GetChild(i)->gameObject();
            ASSERT_NE(client.GetComponent<ClientController>(), nullptr);
            auto* volume = client.GetComponent<BoxCollider>();
            ASSERT_NE(volume, nullptr);
            EXPECT_TRUE(volume->isTrigger);
            const Vec3 stop = spline->GetPositionAtDistance(level.checkpoints[static_cast<std::size_t>(i)].startPoint);
            // The volume's centre is given in the client's own frame, so it is turned into a world
            // position before it is compared with the stop.
            const Vec3 centre = client.transform().TransformPoint(volume->center);
            // Measured on the ground plane only: the centre is raised above the road, and its
            // height must not count as distance.
            EXPECT_LT(glm::length(Vec2(centre.x - stop.x, centre.z - stop.z)), 0.5f) << "client " << i;
            EXPECT_NE(manager->clients[static_cast<std::size_t>(i)].clientProperties, nullptr);
        }

        // Obstacle groups anywhere below the root, standing where their level file puts them.
        auto groups = root.GetComponentsInChildren<ObstacleGroupController>(true);
        // Groups are compared with the level file by index below, so a different count has to end
        // the test here.
        ASSERT_EQ(groups.size(), level.obstacleGroups.size());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const auto& data = level.obstacleGroups[g];
            EXPECT_FLOAT_EQ(groups[g]->positionOnAxis, data.position);
            // The position is a distance along the route; the spline turns it into the point where
            // the group must stand.
            const Vec3 at = spline->GetPositionAtDistance(groups[g]->positionOnAxis);
            EXPECT_LT(Distance(groups[g]->transform().localPosition(), at), 0.5f);
            // Each hazard rides a route of its own (its child 0) straight across the road, through the crossing.
            Transform& group = groups[g]->transform();
            int hazards = 0, decals = 0, zones = 0;
            for (int c = 0; c < group.childCount(); ++c) {
                SceneObject& child = group.GetChild(c)->gameObject();
                // rfind with a start of 0 asks whether the name begins with the text, so names
                // with something added at the end count as well.
                if (child.name.rfind("CrossingCar", 0) == 0 || child.name.rfind("Pedestrian", 0) == 0) {
                    ++hazards;
                    ASSERT_GT(child.transform().childCount(), 0);
                    auto* route = child.transform().GetChild(0)->gameObject().GetComponent<RouteSpline>();
                    ASSERT_NE(route, nullptr);
                    // Two control points make a straight line, so the first and last point are all
                    // that has to be checked.
                    ASSERT_EQ(route->controlPoints.size(), 2u);
                    const Vec3 a = route->controlPoints[0], b = route->controlPoints[1];
                    // In the group's frame x runs across the road with 0 on its centre line. The
                    // product is negative only when the ends lie on opposite sides, as in -20 ×
                    // 20; an end on the line itself gives 0 and fails.
                    EXPECT_LT(a.x * b.x, 0.f) << "starts on one side of the road and ends on the other";
                    // Traffic cars start their route over when they reach its end, while
                    // pedestrians stay there.
                    EXPECT_EQ(child.transform().GetChild(0)->gameObject().GetComponent<RouteMover>()->overflow,
                              data.watches() == Content::HazardKind::TrafficCar ? RouteOverflow::Cycle
                                                                                : RouteOverflow::Clamp);
                } else if (child.name == "Decal") {
                    ++decals;
                } else if (child.name == "NotificationZone") {
                    ++zones;
                    ASSERT_NE(child.GetComponent<BoxCollider>(), nullptr);
                    EXPECT_TRUE(child.GetComponent<BoxCollider>()->isTrigger);
                }
            }
            // Children with other names are passed over, so the three counts show that nothing
            // expected was left out or added twice.
            EXPECT_EQ(hazards, static_cast<int>(data.hazards.size()));
            EXPECT_EQ(decals, 1);
            EXPECT_EQ(zones, 1);
        }
        // Both sides are yes or no: the dummy must exist exactly when the level file describes an
        // alternative car.
        EXPECT_EQ(manager->alternativeCarDummy.Get() != nullptr, level.alternativeCar.has_value());
    }
}

TEST_F(ContentBuild, HazardsCarryWhatMakesThemLiveAndRainFallsOnRainyLevelsOnly) {
    for (const auto& level : catalog->levels) {
        SCOPED_TRACE(level.file);
        SceneObject& root = Resources::LoadTemplate(Content::LevelTemplateName(level.number))->root();
        // Weather 1 is the rainy one and must have a single Rain component; any other value must
        // have none, not even an inactive one, because the search includes inactive objects.
        EXPECT_EQ(root.GetComponentsInChildren<Rain>(true).size(), level.weather == 1 ? 1u : 0u);
        for (const auto* car : root.GetComponentsInChildren<AICarController>(true)) {
            // A hazard takes its look from these lists, so an empty one would leave it nothing to
            // choose from. Levels without such hazards simply pass the loops.
            EXPECT_FALSE(car->cars.empty());
            for (const NPCCar& model : car->cars) EXPECT_FALSE(model.materials.empty());
        }
        for (const auto* walker : root.GetComponentsInChildren<PedestrianController>(true)) {
            EXPECT_FALSE(walker->characters.empty());
        }
        for (auto* group : root.GetComponentsInChildren<ObstacleGroupController>(true)) {
            EXPECT_NE(group->GetComponentInChildren<EnemyNotification>(true), nullptr);
            EXPECT_NE(group->GetComponentInChildren<DecalsController>(true), nullptr);
        }
    }
    SceneObject& first = Resources::LoadTemplate("Level 01")->root();
    EXPECT_EQ(first.GetComponentsInChildren<PoliceTutorialController>(true).size(), 1u);
}

// The hazards of a crossing timed by the car's approach come one behind another, the first due with the car; one
// that waits for the car to come close takes no turn, or the first timed one would come on behind a car it never meets.
TEST_F(ContentBuild, EveryTimedCrossingHasOneHazardDueWithTheCarAndTheOthersBehindIt) {
    int behindAWaitingOne = 0;
    for (const auto& level : catalog->levels) {
        SCOPED_TRACE(level.file);
        SceneObject& root = Resources::LoadTemplate(Content::LevelTemplateName(level.number))->root();
        for (auto* group : root.GetComponentsInChildren<ObstacleGroupController>(true)) {
            // Collects the turns of cars and pedestrians together, because both kinds share one
            // queue at a crossing.
            std::vector<float> follows;
            bool waiting = false;
            for (const auto* car : group->GetComponentsInChildren<AICarController>(true)) {
                // A toLane above 0 marks a car timed by the player's approach. A car with a road
                // value but a toLane of 0 is one that waits for the player to come close, and it
                // must not take a turn.
                if (car->startReach.toLane > 0.f) follows.push_back(car->startReach.follow);
                waiting = waiting || (car->startReach.road > 0.f && car->startReach.toLane == 0.f);
            }
            for (const auto* walker : group->GetComponentsInChildren<PedestrianController>(true)) {
                if (walker->startReach.toLane > 0.f) follows.push_back(walker->startReach.follow);
            }
            // A crossing without timed hazards has no queue to check.
            if (follows.empty()) continue;
            // Components come in the order of the hierarchy, not of their turns, so they are
            // sorted before being compared by place.
            std::sort(follows.begin(), follows.end());
            for (std::size_t i = 0; i < follows.size(); ++i) {
                // The places are 0.8 apart, starting at 0: three hazards give 0, 0.8 and 1.6. If a
                // waiting car had used up the first turn, the list would start at 0.8 and fail
                // here.
                EXPECT_FLOAT_EQ(follows[i], 0.8f * static_cast<float>(i)) << group->gameObject().name;
            }
            // Counts the crossings that have both kinds, the case this test is mainly about; the
            // check at the end makes sure there was at least one.
            behindAWaitingOne += waiting ? 1 : 0;
        }
    }
    EXPECT_GT(behindAWaitingOne, 0) << "the levels no longer mix waiting and timed crossing cars: find another case";
}

// Cars that all come from one side of a crossing wait in the cross street's two lanes in turn: hurrying to meet a car
// pulling away from a stop, the first sets off with the next, and from one spot they would knock each other away.
TEST_F(ContentBuild, CarsFromOneSideOfACrossingWaitInTheCrossStreetsLanesInTurn) {
    // Counts the crossings actually compared, so that the test cannot pass by skipping all of
    // them.
    int pairs = 0;
    for (const auto& level : catalog->levels) {
        SCOPED_TRACE(level.file);
        SceneObject& root = Resources::LoadTemplate(Content::LevelTemplateName(level.number))->root();
        const auto groups = root.GetComponentsInChildren<ObstacleGroupController>(true);
        ASSERT_EQ(groups.size(), level.obstacleGroups.size());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const auto& hazards = level.obstacleGroups[g].hazards;
            // For a group without hazards all_of returns true without calling the predicate, so
            // hazards[0] is not touched. Such a group then drops out below for having fewer than
            // two cars.
            const bool oneSide = std::all_of(hazards.begin(), hazards.end(),
                                             [&](const Content::HazardData& h) { return h.from == hazards[0].from; });
            const auto cars = groups[g]->GetComponentsInChildren<AICarController>(true);
            if (!oneSide || cars.size() < 2) continue;
            // Waiting spots across the road (x) and along it (z), in the order the cars meet the player.
            std::vector<std::pair<float, Vec3>> spots;
            for (const auto* car : cars) {
                const auto* route = car->gameObject().transform().Find("Route");
                ASSERT_NE(route, nullptr);
                // The first control point of a car's route is the spot where it waits.
                const Vec3 at = route->gameObject().GetComponent<RouteSpline>()->controlPoints.front();
                // Timed cars by their turn, then those that wait for the car to come close by their delays.
                spots.push_back({car->startReach.toLane > 0.f ? car->startReach.follow : 1e3f + car->delay, at});
            }
            std::sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 1; i < spots.size(); ++i) {
                // An equal x means the same distance from the road; a gap of more than 3 in z
                // means another lane. Only neighbours in the sorted order are compared, so the
                // third car may wait in the first one's lane.
                EXPECT_FLOAT_EQ(spots[i].second.x, spots[i - 1].second.x);
                EXPECT_GT(std::fabs(spots[i].second.z - spots[i - 1].second.z), 3.f) << groups[g]->gameObject().name;
            }
            ++pairs;
        }
    }
    EXPECT_GT(pairs, 0);
}

// The stops are found by child index and tag, so both are checked: the police stop is child 0 and
// the pedestrian stop child 1. Level 02 serves as the counterexample without stops.
TEST_F(ContentBuild, TheFirstLevelCarriesBothTutorialStops) {
    SceneObject& root = Resources::LoadTemplate("Level 01")->root();
    Transform* tutorial = root.transform().Find("Tutorial");
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(root.GetComponent<LevelManager>(), nullptr);
    EXPECT_TRUE(root.GetComponent<LevelManager>()->tutorialStops) << "the stops run on this level wherever it is played";
    EXPECT_FALSE(Resources::LoadTemplate("Level 02")->root().GetComponent<LevelManager>()->tutorialStops);
    ASSERT_EQ(tutorial->childCount(), 2);
    Transform* police = tutorial->GetChild(0);
    EXPECT_EQ(police->gameObject().tag, "tutorialStopZoneTrigger");
    ASSERT_EQ(police->childCount(), 2) << "hard stop first, then the officer";
    EXPECT_EQ(police->GetChild(0)->gameObject().tag, "tutorialStopTrigger");
    EXPECT_EQ(police->GetChild(1)->gameObject().name, "PoliceOfficer");
    // The crossing car passes through the officer's volume: it straddles the crossing line of the police group.
    const auto& first = catalog->levels.front();
    // The tutorial entry names its obstacle group by index, and that group's position is the
    // distance of the crossing along the route.
    const float crossing = first.obstacleGroups[static_cast<std::size_t>(first.tutorial[0].obstacleGroup)].position;
    const Vec3 line = first.route().PositionAt(crossing);
    const Vec3 along = first.route().TangentAt(crossing);
    SceneObject& officer = police->GetChild(1)->gameObject();
    auto* volume = officer.GetComponent<BoxCollider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger);
    const Vec3 centre = officer.transform().TransformPoint(volume->center);
    // The dot product with the road's direction keeps only the offset along the road, so the
    // officer may stand well to the side and still be within 1 unit of the crossing line.
    EXPECT_LT(std::fabs(glm::dot(centre - line, along)), 1.f);
    // More than half the road's width from the centre line, so the middle of the volume is beside
    // the road: over 4 units for a road 8 wide.
    EXPECT_GT(glm::length(Vec2(centre.x - line.x, centre.z - line.z)), first.roadWidth / 2);
    Transform* pedestrians = tutorial->GetChild(1);
    ASSERT_EQ(pedestrians->childCount(), 1) << "the pedestrian stop has no officer";
    EXPECT_EQ(pedestrians->GetChild(0)->gameObject().tag, "tutorialStopTrigger");
}

TEST_F(ContentBuild, ACarTemplateCanBeDrivenAndPainted) {
    ScopedLogCapture quiet;  // a car without its level says so
    // One car serves as the sample; the index needs a catalog of at least six cars.
    const auto& data = catalog->cars.cars[5];
    // Works on a live copy and not on the template, because the references checked below have to
    // be redirected when the copy is made.
    SceneObject& car = Instantiate(*Resources::LoadTemplate(data.name));
    Step(1);
    EXPECT_EQ(car.tag, "Player");
    auto* controller = car.GetComponent<CarController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->wheelColliders.size(), 4u);
    EXPECT_EQ(controller->tireMeshes.size(), 4u);
    EXPECT_EQ(controller->stopLights.size(), 2u);
    EXPECT_EQ(controller->brakeTrails.size(), 2u);
    EXPECT_FALSE(controller->tireMarks.empty());
    for (const auto& wheel : controller->wheelColliders) {
        // Checked before the next line dereferences it; a reference still pointing into the
        // template would pass this and fail the parent check.
        ASSERT_TRUE(wheel);
        EXPECT_TRUE(wheel->transform().IsChildOf(car.transform())) << "references point into the copy";
    }
    auto* body = car.GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic) << "only a crash frees the car";
    // The game repaints every renderer under the first child: that must be the painted shell alone.
    auto painted = car.children()[0]->GetComponentsInChildren<Renderer>(true);
    ASSERT_EQ(painted.size(), 1u);
    // Compares addresses: the shell must use the very material registered under the car's name
    // with " Paint 0", not a copy that looks the same.
    EXPECT_EQ(painted[0]->GetSharedMaterial(), catalog ? Resources::Load<Material>(data.name + " Paint 0") : nullptr);
}

// One client and one pedestrian stand for the rest. Game code reaches the parts by index, the
// ragdoll as child 1 and the model as child 2, so the order of the children is what is tested.
TEST_F(ContentBuild, PeopleHaveTheirRagdollBodyAndMeshWhereTheGameLooks) {
    for (const char* name : {"Client chef", "Pedestrian chef"}) {
        SCOPED_TRACE(name);
        SceneObject& person = Resources::LoadTemplate(name)->root();
        ASSERT_GE(person.children().size(), 3u);
        SceneObject& ragdoll = *person.children()[1];
        EXPECT_NE(ragdoll.GetComponent<RagdollRig>(), nullptr);
        auto* bodyCollider = ragdoll.GetComponent<Collider>();
        ASSERT_NE(bodyCollider, nullptr);
        const bool pedestrian = std::string(name).rfind("Pedestrian", 0) == 0;
        // Both sides are yes or no, so this also fails when a client carries the Enemy tag.
        EXPECT_EQ(ragdoll.tag == "Enemy", pedestrian);
        // A pedestrian's body is solid, while a client's is a trigger that other bodies pass
        // through.
        EXPECT_EQ(bodyCollider->isTrigger, !pedestrian);
        SceneObject& model = *person.children()[2];
        ASSERT_FALSE(model.children().empty());
        auto* skin = model.children()[0]->GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        // A search through the whole person stops at the first renderer, so one added ahead of the
        // body would be picked instead.
        EXPECT_EQ(person.GetComponentInChildren<Renderer>(true), skin) << "the first renderer is the body";
        // Pedestrians have a second material on the body; clients have just one.
        EXPECT_EQ(skin->materialCount(), pedestrian ? 2 : 1);
    }
}

TEST_F(ContentBuild, TheLoadingSceneAndBothGameScenesBuild) {
    // Spans all the scene loads below, so the check at the end sees the errors of the loading
    // scene as well as of both game scenes.
    ScopedLogCapture quiet;
    ASSERT_TRUE(engine().scenes().HasScene(0));
    ASSERT_TRUE(engine().scenes().HasScene(1));
    ASSERT_TRUE(engine().scenes().HasScene(2));

    engine().scenes().LoadScene(0);
    Step(1);
    EXPECT_EQ(engine().scenes().GetActiveScene().buildIndex(), 0);
    auto* load = FindObjectOfType<LoadGame>();
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->loadingSlider);
    EXPECT_NE(FindObjectOfType<RemoteConfigLoader>(), nullptr);

    // Both game scenes are held to the same checks, one after the other in the same engine, so the
    // second load also shows that a scene can follow another.
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        // The controller sends a level to the scene that holds it: level 11 is played in scene 2.
        if (GameController* controller = GameController::Instance()) controller->level = index == 1 ? 1 : 11;
        engine().scenes().LoadScene(index);
        Step(3);
        EXPECT_EQ(engine().scenes().GetActiveScene().buildIndex(), index);
        SceneObject* camera = SceneObject::Find("Camera");
        ASSERT_NE(camera, nullptr);
        EXPECT_NE(camera->GetComponent<CameraBrain>(), nullptr);
        EXPECT_NE(camera->GetComponent<VirtualCamera>(), nullptr);
        ASSERT_NE(GameController::Instance(), nullptr);
        auto* ui = FindObjectOfType<UIManager>(true);
        ASSERT_NE(ui, nullptr);
        EXPECT_TRUE(ui->startButton);
        EXPECT_TRUE(ui->gameplayCanvas);
        auto* bindings = ui->gameObject().GetComponent<Content::InterfaceBindings>();
        ASSERT_NE(bindings, nullptr);
        // Takes the list of field names the interface needs and returns those without a bound
        // object. The message checks for an empty list first because front() on an empty vector is
        // undefined.
        const auto missing = bindings->Missing(Content::InterfaceFieldNames());
        EXPECT_TRUE(missing.empty()) << "first missing: " << (missing.empty() ? "" : missing.front());
        GameController& controller = *GameController::Instance();
        EXPECT_EQ(controller.levels.size(), catalog->levels.size());
        // A fixed number, so adding or removing a car means changing it here.
        EXPECT_EQ(controller.cars.size(), 36u);
        // The controller built its level and car from the content's templates.
        ASSERT_TRUE(controller.currentLevel);
        EXPECT_NE(controller.currentLevel->GetComponent<LevelManager>(), nullptr);
        ASSERT_TRUE(controller.currentCar);
        EXPECT_NE(controller.currentCar->GetComponent<CarController>(), nullptr);
    }
    // Nothing the game looked for in the content was missing (the offline ad and remote services may complain).
    for (const auto& line : quiet.Lines()) {
        const std::string& text = line.text;
        const bool service =
            text.rfind("Ads:", 0) == 0 || text.rfind("Remote config:", 0) == 0 || text.rfind("Fetch", 0) == 0;
        // Service errors are told apart by how their line begins; any other error fails the test
        // with its own text, and the loop goes on to report the rest.
        if (line.level == LogLevel::Error && !service) ADD_FAILURE() << text;
    }
}

TEST_F(ContentBuild, TheGameOverRestartButtonCountsARestartForTheSkillModel) {
    ScopedLogCapture quiet;
    auto* ui = BuildFirstScene();
    ASSERT_NE(ui, nullptr);
    // Held in a std::function because a lambda cannot call itself by name. The search goes depth
    // first and returns the first match, or null when there is none.
    std::function<SceneObject*(SceneObject&)> find = [&](SceneObject& o) -> SceneObject* {
        if (o.name == "RestartButton") return &o;
        for (const auto& child : o.children()) {
            if (SceneObject* found = find(*child)) return found;
        }
        return nullptr;
    };
    SceneObject* restart = find(ui->gameObject());
    ASSERT_NE(restart, nullptr);
    ASSERT_NE(restart->GetComponent<Button>(), nullptr);
    // An object is active in the hierarchy only if all its parents are, so the button and each
    // object above it are switched on before the click.
    for (SceneObject* shown = restart; shown; shown = shown->parentObject()) shown->SetActive(true);  // game over
    restart->GetComponent<Button>()->Click();
    Difficulty::DifficultyManager& model = GameController::Instance()->DifficultyManager();
    // One click has to reach both numbers: the restart streak of the current level and the skill
    // value derived for the player.
    EXPECT_EQ(model.SkillTracker.CurrentLevelRestartStreak, 1);
    EXPECT_FLOAT_EQ(model.PlayerSkill(), -1.f);
}

// What a player waiting at a level start sees: the progress bar empty, and after a while the hold-to-drive hint.
TEST_F(ContentBuild, ALevelStartShowsAnEmptyProgressBarAndThenTheHoldHint) {
    ScopedLogCapture quiet;
    engine().scenes().LoadScene(1);
    Step(3);
    GameController* controller = GameController::Instance();
    ASSERT_NE(controller, nullptr);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(controller->progressImages.empty());
    for (const auto& segment : controller->progressImages) {
        ASSERT_TRUE(segment);
        EXPECT_FLOAT_EQ(segment->fillAmount(), 0.f) << "a segment not yet ridden must not look full";
    }
    auto* ui = FindObjectOfType<UIManager>(true);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->tutorialImage);
    // Checked before the wait too, so the later check proves that the hint appeared and was not
    // there from the start.
    EXPECT_FALSE(ui->tutorialImage->activeInHierarchy());
    // Half a second past the controller's own delay, so the check does not depend on the exact
    // frame in which the hint comes up.
    RunSeconds(controller->tutorialTime + 0.5f);
    EXPECT_TRUE(ui->tutorialImage->activeInHierarchy()) << "the hint is shown under a screen that is up";
}

// Every button label stands out from its button (white on amber did not), and each switch row of the settings
// screen shows an icon beside its caption.
TEST_F(ContentBuild, ButtonLabelsReadOnTheirButtonsAndEverySettingsSwitchHasAnIcon) {
    ScopedLogCapture quiet;
    auto* ui = BuildFirstScene();
    ASSERT_NE(ui, nullptr);
    int labels = 0;
    // Visits the whole interface, inactive screens included, since it follows the children and
    // does not ask whether they are shown.
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        const auto* fill = o.GetComponent<Image>();
        // Only a first child called Label that has a Text counts as a button's label, so buttons
        // that show just an icon are passed over. Buttons whose fill is half transparent or less
        // are skipped too, because what lies behind them affects how the text reads.
        Transform* first = o.transform().childCount() > 0 ? o.transform().GetChild(0) : nullptr;
        const auto* label = first && first->gameObject().name == "Label" ? first->gameObject().GetComponent<Text>()
                                                                         : nullptr;
        // (The start button's label is built white for the start-menu sequence, which fades it in to white.)
        if (o.GetComponent<Button>() && fill && label && fill->color.a > 0.5f) {
            ++labels;
            EXPECT_GE(Content::ContrastRatio(label->color, fill->color), Content::kLightLabelContrast)
                << o.name << ": '" << label->text << "'";
        }
        for (const auto& child : o.children()) visit(*child);
    };
    visit(ui->gameObject());
    // Guards the walk itself: if labels were renamed or moved, the contrast check would find none
    // and pass.
    EXPECT_GT(labels, 20);

    const auto& b = *ui->gameObject().GetComponent<Content::InterfaceBindings>();
    SceneObject* restart = nullptr;
    // Each match overwrites the one before, so this keeps the last RestartButton met on the walk.
    std::function<void(SceneObject&)> findRestart = [&](SceneObject& o) {
        if (o.name == "RestartButton") restart = &o;
        for (const auto& child : o.children()) findRestart(*child);
    };
    findRestart(ui->gameObject());
    ASSERT_NE(restart, nullptr);
    const auto* restartLabel = restart->transform().GetChild(0)->gameObject().GetComponent<Text>();
    ASSERT_NE(restartLabel, nullptr);
    // Held to a fixed ratio of 4.5, independent of the constant used for the other labels.
    EXPECT_GE(Content::ContrastRatio(restartLabel->color, restart->GetComponent<Image>()->color), 4.5f);

    for (const char* row : {"soundToggleRow", "vibrationToggleRow", "gfxToggleRow"}) {
        SceneObject* r = b.Object(row);
        ASSERT_NE(r, nullptr) << row;
        bool icon = false;
        for (const auto& child : r->children()) {
            const auto* image = child->GetComponent<Image>();
            // The icon must be an image with a real texture. Children that are buttons do not
            // count, or the switch itself could pass for the icon.
            icon = icon || (image && image->sprite && !image->sprite->texture.empty() && !child->GetComponent<Button>());
        }
        EXPECT_TRUE(icon) << row << " has no icon";
    }
}

// Where the interface code looks for an element by its place rather than its name.
TEST_F(ContentBuild, InterfaceElementsSitWhereTheyAreLookedFor) {
    ScopedLogCapture quiet;
    auto* ui = BuildFirstScene();
    ASSERT_NE(ui, nullptr);
    const auto& b = *ui->gameObject().GetComponent<Content::InterfaceBindings>();
    // Returns null for a null object or when there are too few children, so calls can be nested: a
    // missing element anywhere in the chain makes its case false and does not crash. Indices start
    // at 0, so the fourth child is index 3.
    auto child = [](SceneObject* o, int i) -> SceneObject* {
        return o && o->transform().childCount() > i ? &o->transform().GetChild(i)->gameObject() : nullptr;
    };
    auto parent = [](SceneObject* o) { return o ? o->parentObject() : nullptr; };
    // The conditions are evaluated while the table is built, so each row has to guard its own null
    // pointers before it looks at a component, name or tag.
    struct Case {
        const char* what;
        bool holds;
    };
    // The first two are used by several nested lookups below; names with an index refer to one
    // element of a list field.
    SceneObject* speed = b.Object("speedButtonTransform");
    SceneObject* buy = b.Object("buyCarButtons[1]");
    SceneObject* star = b.Object("stars[0]");
    const Case cases[] = {
        {"the start button's label is its first child",
         child(b.Object("startButton"), 0) && child(b.Object("startButton"), 0)->GetComponent<Text>()},
        {"the revive button is the revive panel's first child",
         child(b.Object("revivePanel"), 0) && child(b.Object("revivePanel"), 0)->GetComponent<Button>()},
        {"the message bubble is the parent of the message text",
         parent(b.Object("messageText")) && parent(b.Object("messageText"))->GetComponent<Image>()},
        {"the star row is the grandparent of the first star",
         parent(parent(star)) && parent(parent(star))->name == "StarRow"},
        {"every star colours a child image", child(star, 0) && child(star, 0)->GetComponent<Image>()},
        {"the portrait is the client image's first child's first child",
         child(child(b.Object("clientImage"), 0), 0) &&
             child(child(b.Object("clientImage"), 0), 0)->GetComponent<Image>()},
        {"the level panel (parent of the level number) fades by its own group",
         parent(b.Object("currentLevelText")) && parent(b.Object("currentLevelText"))->GetComponent<CanvasGroup>()},
        {"the coin panel is the parent of the coin image",
         parent(b.Object("coinImage")) && parent(b.Object("coinImage"))->name == "CoinPanel"},
        {"the daily-challenges button is the parent of its dot",
         parent(b.Object("challengesButtonNotification")) &&
             parent(b.Object("challengesButtonNotification"))->GetComponent<Button>()},
        {"an upgrade button's child 4 holds its price",
         child(speed, 4) && b.Object("speedPriceText") &&
             b.Object("speedPriceText")->parentObject() == child(speed, 4)},
        {"an upgrade button's child 5 is the video badge", child(speed, 5) && child(speed, 5)->name == "VideoBadge"},
        {"a buy button's second child holds the notice in its second child",
         child(child(buy, 1), 1) && child(child(child(buy, 1), 1), 0) &&
             child(child(child(buy, 1), 1), 0)->GetComponent<Text>()},
        {"the loading tip is the loading panel's fourth child",
         child(b.Object("loadingPanel"), 3) && child(b.Object("loadingPanel"), 3)->GetComponent<Text>()},
        {"the switch layout's background holds the sub-panels",
         child(child(b.Object("backgroundsContainer"), 0), 0) &&
             child(child(b.Object("backgroundsContainer"), 0), 0)->tag == "subPanelsContainer"},
        {"the category title is found by its tag",
         b.Object("categoryText") && b.Object("categoryText")->tag == "categoryText"},
        {"ten progression markers and three stars",
         b.List("progressionImages").size() == 10 && b.List("stars").size() == 3},
        {"the garage's pages are made from the car panel",
         b.Get<SnapPagedScrollView>("categoryScrollers[0]") &&
             b.Get<SnapPagedScrollView>("categoryScrollers[0]")->pageTemplate == Resources::LoadTemplate("CarPanel")},
        {"one paint button per colour of the poorest car", child(b.Object("colorButtonContainers[1]"), 11) != nullptr},
    };
    // One soft check per row, so a single run names all the misplaced elements.
    for (const auto& c : cases) EXPECT_TRUE(c.holds) << c.what;
}

// Uses its own engine and not the fixture, whose SetUp would already have installed the good
// content.
TEST(ContentInstall, BadContentRegistersNothingAndNamesTheProblem) {
    Engine engine;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const fs::path dir = fs::temp_directory_path() / ("tavrix-content-bad-install-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir / "levels");
    // Copies the complete assets and then replaces a single file, so the broken setting is the one
    // difference from content that installs.
    fs::copy(AssetsDir(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    {
        // Opening the file empties the copied version. The stream closes at the end of this block,
        // so the text is on disk before Install reads it.
        std::ofstream broken(dir / "tuning.json");
        broken << "{ \"brakingMode\": \"fast\" }";
    }
    ScopedLogCapture capture;
    const std::string error = Content::Install(engine, dir.string());
    // The files are no longer needed once Install has returned, and removing them before the
    // checks cleans up whether or not those pass.
    fs::remove_all(dir);
    // The message has to name the file, the setting, the kind of value expected and the value
    // found, so that whoever edits the content can find the spot.
    EXPECT_NE(error.find("tuning.json: brakingMode: expected a whole number, got \"fast\""), std::string::npos)
        << error;
    // The problem is in one file, yet neither scenes nor level templates may be registered: a
    // failed install must not leave part of the content behind.
    EXPECT_FALSE(engine.scenes().HasScene(1));
    EXPECT_EQ(Resources::LoadTemplate("Level 01"), nullptr);
    EXPECT_TRUE(capture.Contains("brakingMode"));
}
