#pragma once
// The level's weather: a selector of named weather settings ("SunnySettings", "RainySettings") that the level sets
// when it loads, and the rain that falls around the player's car on rainy levels.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/RenderSettings.h"

namespace Tavrix::Platform {
class AudioClip;
class AudioSource;
class Transform;
class SceneObject;
}  // namespace Tavrix::Platform

namespace Tavrix {

enum class WeatherType { Sunny = 0, Rainy = 1 };

// One weather setting, known by its asset name.
struct ScriptableWeather {
    std::string name;
};

class WeatherController : public Platform::ComponentOf<WeatherController> {
public:
    std::vector<std::shared_ptr<const ScriptableWeather>> weatherSettings;  // editor
    std::shared_ptr<const ScriptableWeather> selectedWeather;
    // The weather the current level asked for last.
    WeatherType selectedWeatherType = WeatherType::Sunny;

    void SetWeather(WeatherType weatherType);
};

// Particles with an ambient sound of their own.
class WeatherParticles : public Platform::Component {
public:
    std::shared_ptr<Platform::AudioClip> weatherSound;  // editor
    float volume = 1.f;                                 // editor
    Platform::Ref<Platform::AudioSource> audio;

    // Adds a looping source with the weather sound and plays it; nothing without a sound.
    void SetupAudio();

    void RemapRefs(const Platform::CloneMap& map) override;
};

// Rain that keeps falling around the player's car, whichever car that is now.
class Rain final : public WeatherParticles {
public:
    static constexpr float kHeightAboveCar = 15.f;
    Platform::Ref<Platform::Transform> _carTransform;

    std::unique_ptr<Platform::Component> CloneComponent() const override { return std::make_unique<Rain>(*this); }
    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Start() override;
    void Update() override;

private:
    void FollowCurrentCar();
    Platform::Ref<Platform::SceneObject> carObject;
};

// A grey sky, a misty distance and duller light while it is enabled (a rainy level's); the scene's look before it
// comes back when the last one goes (the next level may be built before the last one is taken down).
class OvercastSky final : public Platform::ComponentOf<OvercastSky> {
public:
    Platform::Color skyColor = Platform::Color::Hex(0x9aa7b4);
    Platform::Color fogColor = Platform::Color::Hex(0xb4bec8);
    float fogStartDistance = 45.f, fogEndDistance = 190.f;
    float ambientScale = 0.85f;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool applied = false;
};

}  // namespace Tavrix
