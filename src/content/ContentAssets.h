#pragma once
// The shared assets every content builder draws on: materials by role, the paint of every car, the generated sounds
// and the sprites. Made once per engine by Content::Install and registered in its resources by name, so templates
// share them instead of each holding a copy.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/ContentCatalog.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleEffect.h"

namespace Tavrix::Content {

struct ContentAssets {
    // Toon materials by colour, made on first use and shared.
    std::shared_ptr<Platform::Material> Toon(const Platform::Color& color);
    std::shared_ptr<Platform::Material> Unlit(const Platform::Color& color);

    std::shared_ptr<Platform::Material> white;                 // toon white: parts coloured by their vertices
    std::shared_ptr<Platform::Material> characterDefault;      // clients as they stand
    std::shared_ptr<Platform::Material> characterTransparent;  // clients fading into the car ("_BaseColor" alpha)
    std::shared_ptr<Platform::Material> road, roadMarking, kerb, ground, grass, water;
    std::shared_ptr<Platform::Material> guideLine;  // "_drivingLineColor" set per renderer
    std::shared_ptr<Platform::Material> stopLight, trail, tireMark, decal, zone;
    std::shared_ptr<Platform::Material> lockedCar;
    std::shared_ptr<Platform::Material> confetti, spark, dust, rain, shield, coin;
    // Per car, one material per paint colour (the garage's paint list).
    std::vector<std::vector<std::shared_ptr<Platform::Material>>> carPaints;
    // Paints of the traffic: highlightable ("_Highlited"), so a crossing car can glow.
    std::vector<std::shared_ptr<Platform::Material>> trafficPaints;
    // Shirts of the pedestrians: highlightable too.
    std::vector<std::shared_ptr<Platform::Material>> pedestrianShirts;

    // Sounds of the game.
    std::shared_ptr<Platform::AudioClip> enterCarSound, moneySound, finishLevelSound, blowerSound, buttonSound,
        rainSound;
    std::vector<std::shared_ptr<Platform::AudioClip>> carImpactSound, pedestrianImpactSound;

    // Gives an effect the preset of that name (assets/particles.json); the catalogue has checked every name the
    // builders use.
    void ApplyParticles(Platform::ParticleEffect& effect, const std::string& preset) const;

    // Makes everything and registers it in the current engine's resources.
    void Create(const ContentCatalog& catalog);

private:
    std::map<unsigned, std::shared_ptr<Platform::Material>> toon_, unlit_;
    std::map<std::string, ParticlePreset> particles_;
};

// The 8-bit key of a colour (for caches).
unsigned ColorKey(const Platform::Color& c);

}  // namespace Tavrix::Content
