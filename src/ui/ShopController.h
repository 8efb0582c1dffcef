#pragma once
// On the garage canvas: while the garage is open it starts the garage's build, puts the level's garage camera
// live and turns it around the car on show (by itself, or by a drag in the upper half of the screen), and hides
// the props tagged "GarageItem" that come between the camera and the car.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Tavrix::Platform {
class VirtualCamera;
}

namespace Tavrix {

class GameController;

class ShopController : public Platform::ComponentOf<ShopController> {
public:
    static constexpr float kOrbitStartDegrees = 144.f;
    static constexpr float kOrbitDegreesPerSecond = 10.f;

    Platform::Ref<GameController> gameController;
    bool isTestdrive = false;
    // The level's garage camera while the garage is open; its orbital stage is the garage orbit.
    Platform::Ref<Platform::VirtualCamera> garageCamera;
    Platform::Ref<Platform::Transform> cameraTransform;  // the main camera's node
    // Props once found in front of the camera. Props a level rebuild destroyed drop out of the list.
    std::vector<Platform::Ref<Platform::SceneObject>> hideableObjects;

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void TakeGarageCamera();
    void HidePropsInView();
};

}  // namespace Tavrix
