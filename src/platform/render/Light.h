#pragma once
// A light. The sun of each level is one directional light; the toon shader takes its direction from the global
// "_lightDirection", which the scenery sets from the light's forward axis.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

enum class LightType { Directional, Point };

class Light : public ComponentOf<Light> {
public:
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.f;
    float range = 10.f;  // point lights
    bool shadows = false;

    // The way the light shines (its object's forward axis).
    Vec3 direction() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Tavrix::Platform
