/*
 * Create builds the materials, paints and sounds from a loaded catalogue, and each passes through
 * Make or Keep, which put it in the resource store under its own name and hand back a shared
 * pointer. Toon and Unlit also serve later callers: they look a colour up by its ColorKey and make
 * a material only when that key has none yet. ApplyParticles reads the presets and material
 * pointers that Create stored, so it has to come after Create.
 */
#include "content/ContentAssets.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Material.h"

namespace Tavrix::Content {

using Platform::AudioClip;
using Platform::Color;
using Platform::Material;
using Platform::ShaderKind;

namespace {

// Clamps first, so a channel outside 0 to 1 cannot spill into its neighbours in ColorKey. Rounds
// to the nearest step: 0.5 gives 127.5 and so 128.
unsigned Byte(float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// The name serves twice, as the material's own and as its key in the store, so each caller needs
// to build a name that no other material uses.
std::shared_ptr<Material> Make(const std::string& name, ShaderKind kind, const Color& color) {
    auto m = std::make_shared<Material>(name, kind, color);
    Platform::Resources::Store().Add<Material>(name, m);
    return m;
}

// Returns the same clip it registers, not a copy, so a caller can still mix into it afterwards and
// the store's clip changes with it.
std::shared_ptr<AudioClip> Keep(std::shared_ptr<AudioClip> clip) {
    Platform::Resources::Store().Add<AudioClip>(clip->name, clip);
    return clip;
}

// A short rising two-note chime.
std::shared_ptr<AudioClip> Chime(const std::string& name, float a, float b, float step) {
    auto clip = AudioClip::Tone(name, a, step, 0.35f, Platform::Waveform::Triangle);
    // The second note's length and offset both scale with `step`: for 0.22 they are 0.352 and
    // 0.176. The offset is below one step, so the notes overlap slightly instead of leaving a gap.
    clip->MixIn(*AudioClip::Tone(name + " b", b, step * 1.6f, 0.35f, Platform::Waveform::Triangle), step * 0.8f);
    return clip;
}

}  // namespace

// Packs red into the top byte, then green, blue and alpha: (1, 0, 0.5, 1) gives 0xff0080ff.
// Colours that round to the same four bytes share a key, and so share a cached material.
unsigned ColorKey(const Color& c) { return Byte(c.r) << 24 | Byte(c.g) << 16 | Byte(c.b) << 8 | Byte(c.a); }

// The reference into the map creates an empty slot for a new key, which is then filled in place.
// The first colour to arrive with a key decides the exact colour that later callers get.
std::shared_ptr<Material> ContentAssets::Toon(const Color& color) {
    auto& slot = toon_[ColorKey(color)];
    if (!slot) {
        // "Toon ", eight hex digits and the terminator take 14 characters, so the name is not cut.
        // It carries the key, which keeps it different for each slot.
        char name[32];
        std::snprintf(name, sizeof name, "Toon %08x", ColorKey(color));
        slot = Make(name, ShaderKind::Toon, color);
    }
    return slot;
}

// Has its own cache because the key holds no shader kind: the same colour in Toon and in Unlit
// must give two materials, told apart in the store by the name's prefix.
std::shared_ptr<Material> ContentAssets::Unlit(const Color& color) {
    auto& slot = unlit_[ColorKey(color)];
    if (!slot) {
        char name[32];
        std::snprintf(name, sizeof name, "Unlit %08x", ColorKey(color));
        slot = Make(name, ShaderKind::Unlit, color);
    }
    return slot;
}

// An unknown preset is logged and leaves the effect exactly as it was. A known one overwrites the
// settings below, so a caller's own adjustments belong after this call.
void ContentAssets::ApplyParticles(Platform::ParticleEffect& p, const std::string& preset) const {
    auto it = particles_.find(preset);
    if (it == particles_.end()) {
        Platform::Log::Error("content: no particle preset \"", preset, "\"");
        return;
    }
    const ParticlePreset& s = it->second;
    p.playOnAwake = s.playOnAwake;
    p.looping = s.looping;
    p.duration = s.duration;
    p.emissionRate = s.emissionRate;
    p.burstCount = s.burstCount;
    p.startLifetime = s.startLifetime;
    p.startSpeed = s.startSpeed;
    p.startSize = s.startSize;
    p.endSizeScale = s.endSizeScale;
    p.startColor = s.startColor;
    p.endColor = s.endColor;
    p.gravityModifier = s.gravityModifier;
    p.spreadAngle = s.spreadAngle;
    p.shapeRadius = s.shapeRadius;
    p.velocityStretch = s.velocityStretch;
    p.worldSpace = s.worldSpace;
    p.startColorChoices = s.colorChoices;
    // Three names are matched, and any other text, an empty one included, falls back to dust. A
    // new particle material needs its own branch here, or presets naming it will silently use
    // dust.
    p.material = s.material == "confetti" ? confetti
                 : s.material == "spark"  ? spark
                 : s.material == "rain"   ? rain
                                          : dust;
}

void ContentAssets::Create(const ContentCatalog& catalog) {
    // A copy, so ApplyParticles does not depend on the catalogue staying alive.
    particles_ = catalog.particles;
    // Goes through the cache, so a later Toon call for white returns this same material.
    white = Toon(Color::White());
    characterDefault = Make("CharacterDefault", ShaderKind::Toon, Color::White());
    characterTransparent = Make("CharactersTransparentMaterial", ShaderKind::Transparent, Color::White());
    road = Make("Road", ShaderKind::Toon, Color::Hex(0x4a4e5a));
    roadMarking = Make("RoadMarking", ShaderKind::Toon, Color::Hex(0xf5f5f5));
    kerb = Make("Kerb", ShaderKind::Toon, Color::Hex(0xc9ccd6));
    ground = Make("Ground", ShaderKind::Toon, Color::Hex(0x8bc34a));
    grass = Make("Grass", ShaderKind::Toon, Color::Hex(0x7cb342));
    water = Make("Water", ShaderKind::Transparent, Color::Hex(0x4fc3f7, 0.85f));
    guideLine = Make("GuideLine", ShaderKind::Line, catalog.tuning.lineColorEmpty);
    // The line colour is set again under the property name that renderers override, so a renderer
    // that sets nothing still starts from the tuning's empty colour.
    guideLine->SetColor("_drivingLineColor", catalog.tuning.lineColorEmpty);
    stopLight = Make("StopLight", ShaderKind::Unlit, Color::Hex(0xff1a1a));
    trail = Make("BrakeTrail", ShaderKind::Line, Color::Hex(0xff3030, 0.8f));
    tireMark = Make("TireMark", ShaderKind::Transparent, Color::Hex(0x333333, 0.7f));
    decal = Make("Decal", ShaderKind::Transparent, Color::White());
    zone = Make("NotificationZone", ShaderKind::Transparent, Color::Clear());
    lockedCar = Make("LockedCar", ShaderKind::Toon, Color::Hex(0x22242c));
    confetti = Make("Confetti", ShaderKind::Unlit, Color::White());
    spark = Make("Spark", ShaderKind::Unlit, Color::Hex(0xffd23f));
    dust = Make("Dust", ShaderKind::Transparent, Color::Hex(0xe0e0e0, 0.6f));
    rain = Make("RainDrop", ShaderKind::Transparent, Color::Hex(0xe8f4fc, 0.85f));
    shield = Make("Shield", ShaderKind::Transparent, Color::Hex(0xa259ff, 0.45f));
    coin = Make("CoinGold", ShaderKind::Toon, Color::Hex(0xffc83d));

    carPaints.clear();
    // The outer index is the car's place in the catalogue and the inner one its paint's. A car
    // without paints still adds an empty list, otherwise every car after it would shift by one.
    for (const auto& car : catalog.cars.cars) {
        std::vector<std::shared_ptr<Material>> paints;
        for (std::size_t i = 0; i < car.paints.size(); ++i) {
            paints.push_back(Make(car.name + " Paint " + std::to_string(i), ShaderKind::Toon, car.paints[i]));
        }
        carPaints.push_back(std::move(paints));
    }
    trafficPaints.clear();
    for (const Color& paint : catalog.cars.trafficPaints) {
        // The number is the list's size before the push, so names run from 0 upwards. This relies
        // on the list having been cleared first.
        auto m = Make("Traffic Paint " + std::to_string(trafficPaints.size()), ShaderKind::Highlight, paint);
        m->SetFloat("_Highlited", 0.f);
        trafficPaints.push_back(m);
    }
    pedestrianShirts.clear();
    for (unsigned rgb : {0xef476fu, 0x118ab2u, 0x06d6a0u, 0xffd166u, 0x8338ecu, 0xf4a261u}) {
        auto m = Make("Shirt " + std::to_string(pedestrianShirts.size()), ShaderKind::Highlight, Color::Hex(rgb));
        m->SetFloat("_Highlited", 0.f);
        pedestrianShirts.push_back(m);
    }

    // Sounds are made here rather than shipped: short synthesised effects in the game's toy-like style.
    enterCarSound = Keep(AudioClip::Chirp("EnterCar", 320.f, 620.f, 0.18f, 0.4f));
    moneySound = Keep(Chime("Money", 988.f, 1319.f, 0.07f));
    finishLevelSound = Keep(Chime("FinishLevel", 523.f, 784.f, 0.22f));
    // Mixed in after Keep, which works because Keep returned the registered clip itself: the third
    // note is heard by whoever fetches "FinishLevel" from the store.
    finishLevelSound->MixIn(*AudioClip::Tone("FinishLevel c", 1047.f, 0.5f, 0.3f, Platform::Waveform::Triangle), 0.4f);
    blowerSound = Keep(AudioClip::NoiseBurst("Blower", 1.2f, 0.5f, 2.f, 7));
    buttonSound = Keep(AudioClip::Click("Button"));
    // A steady hiss that loops without a seam (no decay to restart from).
    rainSound = Keep(AudioClip::NoiseBurst("Rain", 4.f, 0.12f, 0.f, 11));
    carImpactSound.clear();
    pedestrianImpactSound.clear();
    for (int i = 0; i < 3; ++i) {
        // The index varies several values at once so the three crashes differ: 6, 8, 10 and 21,
        // 22, 23 for the noise, and 140, 120, 100 as the thud's starting pitch. Only the finished
        // mix is registered; the thud layer is not.
        auto crash = AudioClip::NoiseBurst("CarImpact" + std::to_string(i), 0.6f, 0.8f,
                                           6.f + 2.f * static_cast<float>(i), static_cast<std::uint32_t>(21 + i));
        crash->MixIn(*AudioClip::Chirp("Thud", 140.f - 20.f * static_cast<float>(i), 50.f, 0.25f, 0.6f), 0.f);
        carImpactSound.push_back(Keep(crash));
    }
    for (int i = 0; i < 2; ++i) {
        // Two variants in the same manner, with chirps falling from 420 and from 500 to 180.
        auto bump = AudioClip::Chirp("PedestrianImpact" + std::to_string(i), 420.f + 80.f * static_cast<float>(i),
                                     180.f, 0.2f, 0.5f);
        bump->MixIn(*AudioClip::NoiseBurst("Pow", 0.15f, 0.4f, 20.f, static_cast<std::uint32_t>(31 + i)), 0.f);
        pedestrianImpactSound.push_back(Keep(bump));
    }
}

}  // namespace Tavrix::Content
