#pragma once
// The particle effects of the game as written in assets/particles.json: each preset sets the fields of a particle
// effect by name, and the builders that give an object an effect apply the preset of its name.
#include <map>
#include <string>
#include <vector>

#include "content/JsonReader.h"
#include "platform/core/Math.h"

namespace Tavrix::Content {

// The presets the builders apply; the file must hold each of them.
inline const char* const kParticlePresetNames[] = {"Confetti",     "ConfettiScreen",    "BlowerParticle",
                                                   "ParticleBang", "ParticleBangSmoke", "ParticlePow",
                                                   "ShieldPurple", "TireSmoke",         "Rain"};
// The particle materials a preset can name (ContentAssets holds one of each).
inline const char* const kParticleMaterialNames[] = {"confetti", "spark", "dust", "rain"};

struct ParticlePreset {
    bool playOnAwake = true;
    bool looping = true;
    float duration = 1.f;
    float emissionRate = 10.f;
    int burstCount = 0;
    float startLifetime = 1.f;
    float startSpeed = 5.f;
    float startSize = 0.3f;
    float endSizeScale = 1.f;
    Platform::Color startColor = Platform::Color::White();
    Platform::Color endColor = Platform::Color{1, 1, 1, 0};
    std::vector<Platform::Color> colorChoices;
    float gravityModifier = 0.f;
    float spreadAngle = 25.f;
    float shapeRadius = 0.f;
    float velocityStretch = 0.f;
    bool worldSpace = true;
    std::string material;  // one of kParticleMaterialNames
};

std::map<std::string, ParticlePreset> ReadParticlePresets(const JsonValue& root);

}  // namespace Tavrix::Content
