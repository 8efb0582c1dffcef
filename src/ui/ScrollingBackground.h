#pragma once
// A background strip that drifts sideways for ever: once it has left the screen entirely it jumps back so that its
// right half covers the screen's left edge, and drifts on.
#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/widgets/RectTransform.h"

namespace Tavrix {

class ScrollingBackground : public Platform::ComponentOf<ScrollingBackground> {
public:
    float speed = 20.f;  // canvas units per second, to the right

    void RemapRefs(const Platform::CloneMap& map) override { map.Remap(rect); }

protected:
    void Start() override;
    void Update() override;

private:
    Platform::Ref<Platform::Camera> camera;
    Platform::Ref<Platform::RectTransform> rect;
};

}  // namespace Tavrix
