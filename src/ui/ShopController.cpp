/*
 * Runs the garage view while its component is enabled. OnEnable shows the matching target, starts
 * the shop build outside the test drive and raises the level's garage camera. Update then turns
 * that camera and clears the props in front of it, and OnDisable lowers the camera again. The
 * garage camera reference links these steps: while it is empty, Update does nothing but look for
 * it.
 */
#include "ui/ShopController.h"

#include <algorithm>

#include "game/GameController.h"
#include "game/LevelManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/VirtualCamera.h"

namespace Tavrix {

namespace {
constexpr int kLivePriority = 100;
constexpr float kViewProbeAhead = 3.f;   // the props this far in front of the camera block the view…
constexpr float kViewProbeRadius = 2.f;  // …when they reach this close to that point
}  // namespace

void ShopController::OnEnable() {
    if (!gameController) gameController = GameController::Instance();
    GameController* controller = gameController.Get();
    if (!controller) return;
    if (!isTestdrive) controller->StartSequence(controller->InitializeShopCoroutine());
    // The two targets exclude each other: one is switched on by the same flag that switches the
    // other off.
    if (Platform::Transform* target = controller->garageTestdriveTarget.Get()) {
        target->gameObject().SetActive(isTestdrive);
    }
    if (Platform::Transform* target = controller->garageShopTarget.Get()) target->gameObject().SetActive(!isTestdrive);
    TakeGarageCamera();
}

// Walks from the controller through the current level and its manager to the garage camera. If a
// link is missing it returns with garageCamera unchanged, so an empty reference makes Update try
// again on the next frame.
void ShopController::TakeGarageCamera() {
    GameController* controller = gameController.Get();
    Platform::SceneObject* level = controller ? controller->currentLevel.Get() : nullptr;
    LevelManager* manager = level ? level->GetComponent<LevelManager>() : nullptr;
    Platform::VirtualCamera* camera = manager ? manager->virtualCameraGarage.Get() : nullptr;
    if (!camera) return;
    garageCamera = camera;
    camera->priority = kLivePriority;
    camera->orbital.horizontalValue = kOrbitStartDegrees;
}

void ShopController::Update() {
    // A level rebuilt while the garage is open brings a new garage camera.
    if (!garageCamera) TakeGarageCamera();
    Platform::VirtualCamera* camera = garageCamera.Get();
    if (!camera) return;
    if (Platform::Input::touchCount() > 0) {
        const Platform::Touch touch = Platform::Input::GetTouch(0);
        if (touch.position.y > static_cast<float>(Platform::Screen::height() / 2)) {
            // The drag distance is added directly as degrees, so a move of 15 turns the camera by
            // 15. The return skips both the automatic turn and the prop check for this frame.
            camera->orbital.horizontalValue += touch.deltaPosition.x;
            return;
        }
    }
    // At 10 degrees per second a full turn takes 36 seconds.
    camera->orbital.horizontalValue += kOrbitDegreesPerSecond * Platform::Time::deltaTime();
    HidePropsInView();
}

void ShopController::HidePropsInView() {
    if (!cameraTransform) {
        if (Platform::Camera* main = Platform::Camera::main()) cameraTransform = &main->transform();
    }
    Platform::Transform* eye = cameraTransform.Get();
    if (!eye) return;
    // Dead references must go first, because the last loop uses each prop without a null check.
    std::erase_if(hideableObjects, [](const Platform::Ref<Platform::SceneObject>& prop) { return !prop; });
    const Platform::Vec3 probe = eye->position() + eye->forward() * kViewProbeAhead;
    std::vector<Platform::SceneObject*> inView;
    for (Platform::Collider* collider : Platform::Physics::OverlapSphere(probe, kViewProbeRadius)) {
        Platform::SceneObject& prop = collider->gameObject();
        // Untagged objects land here too, but without effect, since only props in hideableObjects
        // are switched below.
        inView.push_back(&prop);
        if (!prop.CompareTag("GarageItem")) continue;
        // A prop can turn up again through a second collider or in a later frame, and this search
        // keeps it in the list once.
        const bool known = std::any_of(hideableObjects.begin(), hideableObjects.end(),
                                       [&](const Platform::Ref<Platform::SceneObject>& p) { return p.Get() == &prop; });
        if (!known) hideableObjects.emplace_back(&prop);
    }
    // Goes through all remembered props, not just those found now, so that a prop which has left
    // the probe sphere gets its renderer back. Only the renderer is switched, which leaves the
    // object active for the next overlap test.
    for (const Platform::Ref<Platform::SceneObject>& ref : hideableObjects) {
        Platform::SceneObject* prop = ref.Get();
        auto* renderer = prop->GetComponent<Platform::MeshRenderer>();
        if (!renderer) continue;
        const bool blocking = std::find(inView.begin(), inView.end(), prop) != inView.end();
        renderer->SetEnabled(!blocking);
    }
}

void ShopController::OnDisable() {
    // Undoes the priority of 100 given on opening, so this camera no longer outranks the others.
    if (Platform::VirtualCamera* camera = garageCamera.Get()) camera->priority = 0;
}

void ShopController::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(gameController);
    map.Remap(garageCamera);
    map.Remap(cameraTransform);
    map.Remap(hideableObjects);
}

}  // namespace Tavrix
