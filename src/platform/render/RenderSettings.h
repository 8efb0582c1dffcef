#pragma once
// Scene-wide look: fog, the sky (clear) colour and ambient light. One set per engine, kept by the render system.
#include "platform/core/Math.h"

namespace Tavrix::Platform {

struct RenderSettings {
    bool fog = false;
    Color fogColor = Color::Hex(0xBFD9F2);
    float fogStartDistance = 60.f;
    float fogEndDistance = 250.f;
    Color skyColor = Color::Hex(0x8CC8F0);
    Color ambientLight = Color{0.45f, 0.45f, 0.5f, 1.f};
    // The share (0 … 1) of every particle effect's particles that are emitted, and of its cap: below 1 for a
    // lighter look on slow devices (fewer sparks, rain drops and confetti).
    float particleDensity = 1.f;

    // The current engine's settings.
    static RenderSettings& Current();
};

}  // namespace Tavrix::Platform
