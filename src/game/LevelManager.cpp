/*
 * Builds up a level instance in one pass through Awake, whose steps lean on each other. The
 * controller reference comes first because the finish line, the garage camera and the delayed name
 * label all read from it, and the controller's templates are filled in before the line is placed.
 * A step that lacks its object gives up on its own work, in some cases with a log entry, and the
 * remaining steps still run.
 */
#include "game/LevelManager.h"

#include <algorithm>

#include "game/GameController.h"
#include "passengers/ClientController.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "traffic/ObstacleGroupController.h"
#include "ui/UIManager.h"

namespace Tavrix {

namespace {
// The garage is built far above the town, out of every other camera's sight.
constexpr Platform::Vec3 kGaragePosition{0.f, 500.f, 0.f};
// The finish line stands this far past the last drop-off.
constexpr float kFinishLineBeyondLastCheckpoint = 2.f;
}  // namespace

// Binds the string to the method so that the Invoke call in Awake can find it; the two strings
// must stay identical.
LevelManager::LevelManager() { DefineInvoke("ShowLevelText", &LevelManager::ShowLevelText); }

void LevelManager::Awake() {
    gameController = GameController::Instance();
    GameController* controller = gameController.Get();

    CollectClients();

    weatherController = Platform::FindObjectOfType<WeatherController>();
    obstacleGroupControllers.clear();
    obstaclePositions.clear();
    // The two lists run in parallel: obstaclePositions[i] is the position of group i, copied now,
    // so a later change to positionOnAxis does not show up in it.
    for (ObstacleGroupController* group : GetComponentsInChildren<ObstacleGroupController>(true)) {
        obstacleGroupControllers.emplace_back(group);
        obstaclePositions.push_back(group->positionOnAxis);
    }
    // Without an enabled weather controller the level's weatherType has no effect.
    if (WeatherController* weather = weatherController.Get(); weather && weather->enabled()) {
        weather->SetWeather(weatherType);
    }

    if (controller) {
        // Only empty slots are filled, so a template already set on the controller wins.
        if (!controller->confetti) controller->confetti = Platform::Resources::LoadTemplate("Confetti");
        if (!controller->finnishLine) controller->finnishLine = Platform::Resources::LoadTemplate("FinnishLine");
    }

    PlaceFinishLine();
    Invoke("ShowLevelText", 0.1f);
    PlaceGarageCamera();

    if (controller && controller->alternativeCar) {
        if (Platform::SceneObject* dummy = alternativeCarDummy.Get()) Platform::Destroy(dummy);
    }
}

// Rebuilds clientControllers, then copies record i onto the i-th client in sibling order.
void LevelManager::CollectClients() {
    clientControllers.clear();
    Platform::Transform* container = clientsContainer.Get();
    if (!container) return;
    std::vector<ClientController*> found = container->GetComponentsInChildren<ClientController>(true);
    // Service order is the sibling order of the client objects, whatever they are called.
    std::stable_sort(found.begin(), found.end(), [](const ClientController* a, const ClientController* b) {
        return a->transform().GetSiblingIndex() < b->transform().GetSiblingIndex();
    });
    for (ClientController* client : found) clientControllers.emplace_back(client);

    // Records match clients by position alone, so unequal counts make every pairing doubtful: with
    // 3 records for 4 clients none is applied. Having no records at all is accepted without a log
    // entry.
    if (clients.empty() || clients.size() != found.size()) {
        if (!clients.empty()) {
            Platform::Log::Info("level '", gameObject().name, "' has ", clients.size(), " client records for ",
                                found.size(), " clients; the clients keep their own looks and messages");
        }
        return;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        ClientController& client = *found[i];
        const Client& record = clients[i];
        client.callMessage = record.callMessage;
        client.greetMessage = record.greetMessage;
        // A record without properties still delivers its two messages; the client keeps its own
        // look.
        if (const ClientProperties* look = record.clientProperties.get()) {
            client.characterTemplate = look->characterTemplate;
            client.avatar = look->clientAvatar;
            client.clientSprite = look->clientSprite;
            client.defaultMaterial = look->defaultMaterial;
            client.transparentMaterial = look->transparentMaterial;
        }
    }
}

// Adds a temporary mover to the route to turn a distance into a position and a direction, then
// destroys it once the line stands.
void LevelManager::PlaceFinishLine() {
    Platform::Transform* route = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    if (!route) {
        Platform::Log::Error("level '", gameObject().name, "' has no main route (child 0); no finish line");
        return;
    }
    Platform::RouteMover& mover = route->gameObject().AddComponent<Platform::RouteMover>();
    // The mover sits on the route object itself, which must stay where it is while the distance is
    // set.
    mover.moveObject = false;
    carTrs = &mover;
    // A last endPoint of 120 puts the line at 122; with no checkpoints it lands at the route's
    // start. This relies on the checkpoints being in route order.
    mover.distance = checkpoints.empty() ? 0.f : checkpoints.back().endPoint + kFinishLineBeyondLastCheckpoint;

    GameController* controller = gameController.Get();
    if (controller && controller->finnishLine && mover.GetSpline()) {
        // Routes run along the world axes: 90° turns the line across a road running along x.
        const Platform::Quat turn = Platform::Euler(0.f, 90.f * mover.tangent().x, 0.f);
        Platform::Instantiate(*controller->finnishLine, mover.position(), turn, &gameObject());
    } else if (controller && !controller->finnishLine) {
        Platform::Log::Error("no \"FinnishLine\" template; level '", gameObject().name, "' has no finish line");
    }
    Platform::Destroy(&mover);
}

void LevelManager::PlaceGarageCamera() {
    Platform::ObjectTemplate* cameraTemplate = Platform::Resources::LoadTemplate("CameraGarage");
    if (!cameraTemplate) {
        Platform::Log::Error("no \"CameraGarage\" template; level '", gameObject().name, "' has no garage camera");
        return;
    }
    Platform::SceneObject& camera =
        Platform::Instantiate(*cameraTemplate, kGaragePosition, Platform::Quat{1.f, 0.f, 0.f, 0.f}, &gameObject());
    camera.name = "CameraGarage";
    virtualCameraGarage = camera.GetComponentInChildren<Platform::VirtualCamera>(true);

    GameController* controller = gameController.Get();
    Platform::Transform* target = controller ? controller->garageTarget.Get() : nullptr;
    // The target belongs to the controller, not to this level, so it is moved up to the garage
    // before the camera is told to follow and face it.
    if (target) target->SetPosition(kGaragePosition);
    if (Platform::VirtualCamera* garageCamera = virtualCameraGarage.Get()) {
        garageCamera->SetFollow(target);
        garageCamera->SetLookAt(target);
    }
}

// The pointer leads into the camera component, so fetch it anew for each use instead of keeping it
// beyond the camera's life.
Platform::VirtualCamera::OrbitalStage* LevelManager::garageCameraOrbit() const {
    Platform::VirtualCamera* camera = virtualCameraGarage.Get();
    return camera ? &camera->orbital : nullptr;
}

// Controller, UI and label are looked up when the call fires, and a missing one ends it quietly.
// With names turned off the label is actively hidden, not just left alone.
void LevelManager::ShowLevelText() {
    GameController* controller = gameController.Get();
    UIManager* ui = controller ? controller->uIManager.Get() : nullptr;
    Platform::Text* label = ui ? ui->levelName.Get() : nullptr;
    if (!label) return;
    if (controller->showLevelName) {
        label->text = gameObject().name;
        label->gameObject().SetActive(true);
    } else {
        label->gameObject().SetActive(false);
    }
}

// A new Ref member that points into the level's own objects needs a line here too. gameController
// is left out because Awake sets it from the running instance.
void LevelManager::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(clientsContainer);
    map.Remap(alternativeCarDummy);
    map.Remap(weatherController);
    map.Remap(clientControllers);
    map.Remap(obstacleGroupControllers);
    map.Remap(carTrs);
    map.Remap(virtualCameraGarage);
}

}  // namespace Tavrix
