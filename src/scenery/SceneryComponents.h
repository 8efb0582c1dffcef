#pragma once
// Small components that dress a level: the toon light's direction, the water camera's depth texture, billboards that
// face the camera, and the confetti holder of the level end.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {
class Light;
class Renderer;
class Transform;
}  // namespace Tavrix::Platform

namespace Tavrix {

class GameController;
class LevelManager;

// Points the toon shader's "_lightDirection" along the light: the negated forward axis of its object.
class ToonLight : public Platform::ComponentOf<ToonLight> {
public:
    Platform::Ref<Platform::Light> light;

protected:
    void OnEnable() override;
};

// The water shader reads the scene's depth: the camera it sits on renders a depth texture.
class WaterDepthCamera : public Platform::ComponentOf<WaterDepthCamera> {
protected:
    void Start() override;
};

// A billboard: while its renderer is on screen it turns to face the main camera.
class LookAtCamera : public Platform::ComponentOf<LookAtCamera> {
public:
    Platform::Ref<Platform::Transform> cameraTransform;
    Platform::Ref<Platform::Renderer> renderer;

protected:
    void Start() override;
    void Update() override;
};

// Holds the level-end confetti's references; it has no behaviour of its own.
class ConfettiController : public Platform::ComponentOf<ConfettiController> {
public:
    Platform::Ref<GameController> gameController;
    Platform::Ref<LevelManager> levelManager;
};

}  // namespace Tavrix
