#pragma once
// Two small movers of the town's background: NpcController, a route mover that sets off the first time its model is
// on screen, and DummyController, tyre meshes that follow their wheels.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {
class Renderer;
class RouteMover;
class Transform;
class WheelCollider;
}  // namespace Tavrix::Platform

namespace Tavrix {

class NpcController : public Platform::ComponentOf<NpcController> {
public:
    float speed = 0.f;  // editor
    Platform::Ref<Platform::RouteMover> trs;
    Platform::Ref<Platform::Renderer> renderer;

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void Update() override;
};

class DummyController : public Platform::ComponentOf<DummyController> {
public:
    std::vector<Platform::Ref<Platform::WheelCollider>> wheelColliders;  // editor, four
    std::vector<Platform::Ref<Platform::Transform>> tireMeshes;          // editor, four

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Update() override;
};

}  // namespace Tavrix
