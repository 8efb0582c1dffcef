// CarController: the one-time set-up that wires a new car to its level, the labelling of the guide-line points by
// checkpoint, and the car's sound sources.
#include <string>

#include "car/CarController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "passengers/RideInterface.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/route/PolylineSplitter.h"
#include "platform/route/RouteSpline.h"
#include "platform/widgets/Text.h"
#include "ui/UIManager.h"

namespace Tavrix {

using Platform::Vec3;

namespace {

constexpr float kLookAheadMoverSpeed = 0.05f;
constexpr float kCarRotationSmoothing = 30.f;
// Crash() sets the volume to 0, and InitializeCar() brings it back to this level for the next car.
constexpr float kEngineMasterVolume = 0.1f;
constexpr float kPointMatchDistance = 1.f;
// Spelled the same as the property that SetGPSLineAlpha() writes for the fade; change both
// together.
constexpr const char* kGuideLineColorProperty = "_drivingLineColor";

// One walk over the polyline: entry i counts how many of `marks` (route distances, in order) have been passed by
// point i. A mark counts as passed at the first point within 1 unit of it; the last entry stays 0.
std::vector<int> CountMarksPassed(const std::vector<Vec3>& points, const Platform::RouteSpline& spline,
                                  const std::vector<float>& marks) {
    // On a straight route with points at 0, 5, 10 and 15 and marks at 5 and 15, the result is 0,
    // 1, 1, 0. The point at 5 passes the first mark; the one at 15 would pass the second, but the
    // loop ends before the last point.
    std::vector<int> passed(points.size(), 0);
    if (marks.empty() || points.empty()) return passed;
    const int markCount = static_cast<int>(marks.size());
    Vec3 cursor = spline.GetPositionAtDistance(marks[0]);
    int j = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // Marks are matched strictly in order, at most one per point. If no point comes within 1
        // unit of a mark, the cursor stays there and no later mark is counted, so the polyline
        // must be dense enough around each of them.
        if (j < markCount && Platform::Distance(points[i], cursor) <= kPointMatchDistance) {
            // After the last mark there is no further position to look up; the old cursor is
            // harmless because j then equals markCount and ends the matching.
            if (j < markCount - 1) cursor = spline.GetPositionAtDistance(marks[static_cast<std::size_t>(j) + 1]);
            ++j;
        }
        // Stored after the increment, so the matching point itself already counts the mark as
        // passed.
        passed[i] = j;
    }
    return passed;
}

}  // namespace

// The order of the steps matters. The level manager, the chase camera and the route are found
// first; the look-ahead, the placement, the guide line and the sounds then build on them. Most
// steps tolerate a missing part and leave their references empty, so a faulty level gives an
// incomplete car instead of stopping the set-up.
Platform::TimedSequence CarController::InitializeCar() {
    // The level and the controller finish their own start in this frame.
    co_await Platform::EndOfFrame{};

    GameController* controller = GameController::Instance();
    Platform::SceneObject* levelRoot = gameObject().parentObject();
    ResetForAttempt(controller);
    SetUpCarCamera(controller, levelRoot);
    ShareConfettiScreen(controller);
    // Has to happen before TakeRideParts(), which copies currentCheckpoint into nextClientIndex.
    // Otherwise a new scene would begin with the previous scene's client.
    if (controller && controller->sceneChanged) {
        controller->currentCheckpoint = 0;
        controller->currentReviveCheckpoint = 0;
        controller->sceneChanged = false;
    }
    FindLevelManager(controller);
    SetUpTutorialCamera(controller, levelRoot);
    // Found by object name, so renaming "Camera" in the scene would leave the car without a chase
    // camera and without a host for its sounds.
    if (Platform::SceneObject* cameraObject = Platform::SceneObject::Find("Camera")) {
        virtualCamera = cameraObject->GetComponent<Platform::VirtualCamera>();
    }
    Platform::SceneObject* route = FindRoute(controller, levelRoot);
    TakeRouteMovers(route);
    SetUpLookAhead(levelRoot);
    TakeRideParts(controller);
    PlaceOnRoute();
    engineSynth = GetComponentInChildren<Platform::EngineSoundSynth>(true);
    if (Platform::EngineSoundSynth* synth = engineSynth.Get()) synth->masterVolume = kEngineMasterVolume;
    SetUpGuideLine(route);
    // Needs the splitter from SetUpGuideLine(), the mover from TakeRouteMovers() and the level
    // from FindLevelManager().
    IndexPolylinePoints();
    UpdateStats();
    AudioSetUp();
}

void CarController::ResetForAttempt(GameController* controller) {
    gameController = controller;
    mainCamera = Platform::Camera::main();
    if (Platform::SceneObject* blower = blowerContainer.Get()) blower->SetActive(false);
    crashed = false;
    if (Platform::Camera* camera = mainCamera.Get()) {
        // Puts the main camera 7 units above the car with the car's rotation: a car at (3, 0, 8)
        // gives (3, 7, 8).
        camera->transform().SetPositionAndRotation(transform().position() + Vec3(0.f, 7.f, 0.f),
                                                   transform().rotation());
    }
}

void CarController::SetUpCarCamera(GameController* controller, Platform::SceneObject* levelRoot) {
    // The car camera belongs to the level: a car swapped in under the same level keeps using it.
    if (controller && controller->virtualCameraCar) {
        virtualCameraCar = controller->virtualCameraCar;
    } else if (Platform::ObjectTemplate* cameraTemplate = Platform::Resources::LoadTemplate("CarCamera")) {
        Platform::SceneObject& made = Platform::Instantiate(*cameraTemplate, transform().position(),
                                                            Platform::Quat(1.f, 0.f, 0.f, 0.f), levelRoot);
        virtualCameraCar = made.GetComponentInChildren<Platform::VirtualCamera>();
        // Stored on the controller so that the next car takes the first branch instead of creating
        // a second camera.
        if (controller) controller->virtualCameraCar = virtualCameraCar;
    } else {
        Platform::Log::Error("the car finds no \"CarCamera\" template; it has no car camera");
    }
    if (Platform::VirtualCamera* carCamera = virtualCameraCar.Get()) {
        // Done for a reused camera too, which would otherwise keep following the car it was set up
        // for before.
        carCamera->SetFollow(&transform());
        carCamera->SetLookAt(&transform());
    }
}

void CarController::ShareConfettiScreen(GameController* controller) {
    if (!controller || controller->confettiScreen) return;
    if (Platform::ObjectTemplate* confetti = Platform::Resources::LoadTemplate("ConfettiScreen")) {
        // Refers to the template's own root, not to an instance of it; nothing is created in the
        // scene here.
        controller->confettiScreen = &confetti->root();
    }
}

void CarController::FindLevelManager(GameController* controller) {
    // The level above the car in the hierarchy wins; the controller's current level is only asked
    // when the car has no such parent.
    levelManager = GetComponentInParent<LevelManager>();
    if (!levelManager && controller) {
        if (Platform::SceneObject* level = controller->currentLevel.Get()) {
            levelManager = level->GetComponent<LevelManager>();
        }
    }
}

void CarController::SetUpTutorialCamera(GameController* controller, Platform::SceneObject* levelRoot) {
    // On levels without stops virtualCameraTutorial is left as it was, which is why the stop
    // sequence checks it before each use.
    if (!controller || !controller->LevelTeachesStops() || !controller->tutorialCameraTemplate) return;
    Platform::SceneObject& tutorial = Platform::Instantiate(*controller->tutorialCameraTemplate, levelRoot);
    virtualCameraTutorial = tutorial.GetComponentInChildren<Platform::VirtualCamera>();
    if (Platform::VirtualCamera* camera = virtualCameraTutorial.Get()) {
        // Starts out aimed at the car; a stop with a target later turns the view towards that
        // target.
        camera->SetFollow(&transform());
        camera->SetLookAt(&transform());
    }
}

Platform::SceneObject* CarController::FindRoute(GameController* controller, Platform::SceneObject* levelRoot) const {
    // The route: the level's first child, or its second when the run uses the level's alternative car.
    Platform::SceneObject* route = nullptr;
    if (levelRoot) {
        // With alternativeCar set, the route is children()[1], otherwise children()[0]. The order
        // of the level's children is therefore part of the level's format.
        const std::size_t routeIndex = controller && controller->alternativeCar ? 1 : 0;
        if (levelRoot->children().size() > routeIndex) route = levelRoot->children()[routeIndex].get();
    }
    // Only reported: null is returned and the later steps skip whatever needs the route.
    if (!route) Platform::Log::Error("car '", gameObject().name, "' finds no route under its level");
    return route;
}

void CarController::TakeRouteMovers(Platform::SceneObject* route) {
    if (!route) return;
    // The order of the components decides their role: the first mover carries the car, the second
    // the look-ahead object. Swapping them on the route would swap the two.
    std::vector<Platform::RouteMover*> movers = route->GetComponents<Platform::RouteMover>();
    if (!movers.empty()) {
        trs = movers[0];
        movers[0]->heightOffset = verticalOffset;
        movers[0]->CalculateTangentsFromPositions();
    }
    if (movers.size() > 1) brakeCheckTrs = movers[1];
    // Not fatal. With a single mover the car still rides, but the look-ahead object has nothing to
    // move it.
    if (movers.size() < 2) {
        Platform::Log::Error("route '", route->name, "' has ", movers.size(),
                             " route movers; the car needs two (car, look-ahead)");
    }
}

void CarController::SetUpLookAhead(Platform::SceneObject* levelRoot) {
    // The object the chase camera follows, kept a few units ahead of the car, so the camera leads into bends.
    Platform::SceneObject& look = Platform::CreateObject("brakeTransform", levelRoot);
    brakeCheckGO = &look;
    if (Platform::RouteMover* lookMover = brakeCheckTrs.Get()) {
        lookMover->SetMovedObject(&look.transform());
        lookMover->speed = kLookAheadMoverSpeed;
    }
    if (Platform::VirtualCamera* chase = virtualCamera.Get()) {
        chase->SetFollow(&look.transform());
        chase->SetLookAt(&look.transform());
    }
    // Both references name the same chase camera, so a change made through one is seen through the
    // other.
    cameraAim = virtualCamera;
    cameraBody = virtualCamera;
}

void CarController::TakeRideParts(GameController* controller) {
    rb = GetComponent<Platform::Rigidbody>();
    if (controller) {
        if (Platform::Text* coins = RideInterface::CoinsText(controller->uIManager.Get())) {
            coins->text = std::to_string(controller->coins);
        }
        nextClientIndex = controller->currentCheckpoint;
    }
    // Either template may be missing; HitEffects() checks each one before creating an instance.
    particleBangTemplate = Platform::Resources::LoadTemplate("ParticleBang");
    particlePowTemplate = Platform::Resources::LoadTemplate("ParticlePow");
}

void CarController::PlaceOnRoute() {
    if (Platform::RouteMover* mover = trs.Get()) {
        mover->SetMovedObject(&transform());
        if (Platform::VirtualCamera* carCamera = virtualCameraCar.Get()) {
            // The position is read after the mover has been given the car, and the car camera
            // starts from that point on the route.
            carCamera->transform().SetPosition(mover->position());
        }
    }
    // Until a ride sets this flag, touching a hazard produces effects but no crash.
    active = false;
    RotateTarget();
    if (Platform::RouteMover* mover = trs.Get()) mover->rotationSmoothing = kCarRotationSmoothing;
}

void CarController::SetUpGuideLine(Platform::SceneObject* route) {
    if (route) {
        roadRenderer = route->GetComponent<Platform::LineRenderer>();
        splitterPolyline = route->GetComponent<Platform::PolylineSplitter>();
    }
    if (Platform::LineRenderer* line = roadRenderer.Get()) {
        // The line is drawn through world points in the guide-line colour; it shows once the ride starts.
        line->useWorldSpace = true;
        line->colorProperty = kGuideLineColorProperty;
        // Starts empty and hidden: SetGpsLine() supplies the points and SetGuideLineVisible()
        // switches the drawing on.
        line->SetPositionCount(0);
        line->SetEnabled(false);
    }
}

// Labels each guide-line point with the number of drop-offs and pickups passed so far;
// SetGpsLine() picks the points of a segment by comparing these two numbers.
void CarController::IndexPolylinePoints() {
    // Cleared before the early return, so without a splitter both lists are empty and SetGpsLine()
    // finds no points to count.
    polylinePointsCheckpointIndex.clear();
    polylinePointsClientIndex.clear();
    Platform::PolylineSplitter* splitter = splitterPolyline.Get();
    if (!splitter) return;
    const std::vector<Vec3>& points = splitter->points();
    // Zeros of the right length keep the lists parallel to the points even if the spline or the
    // level is missing below.
    polylinePointsCheckpointIndex.assign(points.size(), 0);
    polylinePointsClientIndex.assign(points.size(), 0);

    Platform::RouteSpline* spline = nullptr;
    // The mover's spline comes first because it is the curve the car rides; the splitter's own is
    // the substitute.
    if (Platform::RouteMover* mover = trs.Get()) spline = mover->GetSpline();
    if (!spline) spline = splitter->GetSpline();
    LevelManager* level = levelManager.Get();
    if (!spline || !level) return;

    std::vector<float> ends, starts;
    for (const Checkpoint& checkpoint : level->checkpoints) {
        ends.push_back(checkpoint.endPoint);
        starts.push_back(checkpoint.startPoint);
    }
    // Take pickups at 10 and 60 and drop-offs at 50 and 90. A point at 30 gets checkpoint 0 and
    // client 1, meaning a client is on board for segment 0. A point at 55 gets 1 and 1, the empty
    // drive to the second pickup.
    polylinePointsCheckpointIndex = CountMarksPassed(points, *spline, ends);
    polylinePointsClientIndex = CountMarksPassed(points, *spline, starts);
}

void CarController::AudioSetUp() {
    Platform::VirtualCamera* chase = virtualCamera.Get();
    if (!chase) {
        Platform::Log::Error("car '", gameObject().name, "' has no main virtual camera to carry its sounds");
        return;
    }
    // The sources live on the chase camera's object, not on the car, so they remain when the car
    // is replaced.
    Platform::SceneObject& host = chase->gameObject();
    // The position in this array is the contract: clips are assigned by the same index, and a
    // later car finds its sources by it. Insert or reorder entries only together with the clips
    // below.
    Ref<Platform::AudioSource>* slots[] = {&enterCarAudio,         &moneyAudio,       &carImpactAudio,
                                           &pedestrianImpactAudio, &finishLevelAudio, &blowerAudio};
    std::vector<Platform::AudioSource*> existing = host.GetComponents<Platform::AudioSource>();
    if (!existing.empty()) {
        // An earlier car of this scene has set them up: they are taken in the order they were added.
        for (std::size_t i = 0; i < 6 && i < existing.size(); ++i) *slots[i] = existing[i];
        return;
    }

    GameController* controller = gameController.Get();
    std::shared_ptr<Platform::AudioClip> clips[6];
    // Without a controller the sources are still created, just with no clip, so the references are
    // filled either way.
    if (controller) {
        clips[0] = controller->enterCarSound;
        clips[1] = controller->moneySound;
        clips[4] = controller->finishLevelSound;
        clips[5] = controller->blowerSound;
    }
    // The two impact sources get a clip chosen at each impact.
    for (std::size_t i = 0; i < 6; ++i) {
        Platform::AudioSource& source = host.AddComponent<Platform::AudioSource>();
        // Switched off so that creating the sources does not itself start a sound.
        source.playOnAwake = false;
        source.clip = clips[i];
        *slots[i] = &source;
    }
}

}  // namespace Tavrix
