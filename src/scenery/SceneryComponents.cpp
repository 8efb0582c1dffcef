/*
 * Sets render state from scene objects: the light direction is written on enable and the depth
 * flag at start, while the billboard turns itself in Update.
 */
#include "scenery/SceneryComponents.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Tavrix {

void ToonLight::OnEnable() {
    light = GetComponent<Platform::Light>();
    const Platform::Vec3 toLight = -transform().forward();
    // The w of 0 marks a direction, not a point. It is written only here, so turning the light
    // later changes nothing until it is enabled again.
    Platform::Shader::SetGlobalVector("_lightDirection", Platform::Vec4(toLight, 0.f));
}

void WaterDepthCamera::Start() {
    if (auto* camera = GetComponent<Platform::Camera>(); camera && !camera->depthTexture) camera->depthTexture = true;
}

void LookAtCamera::Start() {
    if (Platform::Camera* camera = Platform::Camera::main()) cameraTransform = &camera->transform();
    renderer = GetComponent<Platform::Renderer>();
}

void LookAtCamera::Update() {
    Platform::Renderer* r = renderer.Get();
    Platform::Transform* camera = cameraTransform.Get();
    if (!r || !camera || !r->IsVisible()) return;
    const Platform::Vec3 toCamera = camera->position() - transform().position();
    // Normalizing a vector of almost no length would divide by zero, so the last rotation is kept.
    if (glm::length(toCamera) < 1e-4f) return;
    transform().SetRotation(Platform::LookRotation(glm::normalize(toCamera)));
}

}  // namespace Tavrix
