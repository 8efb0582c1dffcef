#pragma once
// The root component of every level object. When a level is instantiated it hands its client records to the
// client objects, finds its obstacle groups and the weather, and puts up the finish line and the garage camera.
//
// Level object layout the game relies on:
//   child 0 of the root: the main route (RouteSpline, two RouteMovers, guide line, PolylineSplitter) on which every
//            distance below is measured;
//   child 1: the alternative car's route;
//   clientsContainer: one client object per checkpoint, in checkpoint order (sibling order);
//   obstacle groups anywhere below the root.
// The controller reads `checkpoints` and `reviveCheckpoints` from the level's template; everything else is read
// from the instance.
#include <string>
#include <vector>

#include "game/Checkpoint.h"
#include "game/Client.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/VirtualCamera.h"
#include "platform/route/RouteMover.h"
#include "scenery/WeatherController.h"

namespace Tavrix {

class ClientController;
class GameController;
class ObstacleGroupController;

class LevelManager : public Platform::ComponentOf<LevelManager> {
public:
    // Editor data.
    std::vector<Checkpoint> checkpoints;        // one per client, in route order
    std::vector<Checkpoint> reviveCheckpoints;  // only endPoint is used
    WeatherType weatherType = WeatherType::Sunny;
    Platform::Ref<Platform::Transform> clientsContainer;
    std::vector<Client> clients;                               // in checkpoint order
    Platform::Ref<Platform::SceneObject> alternativeCarDummy;  // may be empty: no alternative car offered
    int alternativeCarIndex = 0;
    bool tutorialStops = false;  // the level carries the tutorial's police and pedestrian stops

    // Filled when the level is created.
    Platform::Ref<GameController> gameController;
    Platform::Ref<WeatherController> weatherController;
    std::vector<Platform::Ref<ClientController>> clientControllers;  // by sibling order under clientsContainer
    std::vector<Platform::Ref<ObstacleGroupController>> obstacleGroupControllers;
    std::vector<float> obstaclePositions;
    Platform::Ref<Platform::RouteMover> carTrs;  // only while the finish line is placed
    Platform::Ref<Platform::VirtualCamera> virtualCameraGarage;

    LevelManager();

    // The garage camera's orbital stage; null when the level has no garage camera.
    Platform::VirtualCamera::OrbitalStage* garageCameraOrbit() const;
    // Runs 0.1 s after the level is created: the level's name on the start menu, when the game shows names.
    void ShowLevelText();

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;

private:
    void CollectClients();
    void PlaceFinishLine();
    void PlaceGarageCamera();
};

}  // namespace Tavrix
