/*
 * Picks a level's weather setting by name, keeps the rain and its sound with the player's car, and
 * changes the global render settings while an overcast sky is enabled. Rain compares the car it
 * follows with the controller's current one on each update. The skies share a file-wide count and
 * one saved look, so overlapping skies save the scene once and restore it once.
 */
#include "scenery/WeatherController.h"

#include "game/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Tavrix {

void WeatherController::SetWeather(WeatherType weatherType) {
    selectedWeatherType = weatherType;
    if (weatherSettings.empty()) {
        Platform::Log::Error("Please assign some Weather Settings to the Weather Manager!");
        return;
    }
    const char* wanted = nullptr;
    switch (weatherType) {
        case WeatherType::Sunny:
            wanted = "SunnySettings";
            break;
        case WeatherType::Rainy:
            wanted = "RainySettings";
            break;
    }
    if (!wanted) return;
    // Cleared before the search, so a name that is not in the list leaves no selection rather than
    // the previous weather.
    selectedWeather.reset();
    for (const auto& setting : weatherSettings) {
        if (setting && setting->name == wanted) {
            selectedWeather = setting;
            return;
        }
    }
}

void WeatherParticles::SetupAudio() {
    if (!weatherSound) return;
    Platform::AudioSource& source = gameObject().AddComponent<Platform::AudioSource>();
    source.clip = weatherSound;
    source.loop = true;
    source.volume = volume;
    source.Play();
    audio = &source;
}

void WeatherParticles::RemapRefs(const Platform::CloneMap& map) { map.Remap(audio); }

void Rain::Start() {
    SetupAudio();
    FollowCurrentCar();
}

void Rain::FollowCurrentCar() {
    GameController* controller = GameController::Instance();
    Platform::SceneObject* car = controller ? controller->currentCar.Get() : nullptr;
    carObject = car;
    _carTransform = car ? &car->transform() : nullptr;
}

void Rain::Update() {
    // A reloaded car (another car tried, a revive) replaces the one the rain was following.
    GameController* controller = GameController::Instance();
    // The object is compared, not its transform, so a replaced or vanished car is noticed; with no
    // car the rain stays where it is.
    if (controller && controller->currentCar.Get() != carObject.Get()) FollowCurrentCar();
    if (Platform::Transform* car = _carTransform.Get()) {
        transform().SetPosition(car->position() + Platform::Vec3(0.f, kHeightAboveCar, 0.f));
    }
}

namespace {
// The skies enabled now, and the look of the scene before the first of them.
int overcastSkies = 0;
// Holds a valid look only while overcastSkies is above zero.
Platform::RenderSettings clearLook;
}  // namespace

void OvercastSky::OnEnable() {
    if (applied) return;
    Platform::RenderSettings& look = Platform::RenderSettings::Current();
    // Only the first sky saves the look; a second one would save the already grey scene and bring
    // that back at the end.
    if (overcastSkies++ == 0) clearLook = look;
    applied = true;
    const Platform::RenderSettings& before = clearLook;
    look.skyColor = skyColor;
    look.fog = true;
    look.fogColor = fogColor;
    look.fogStartDistance = fogStartDistance;
    look.fogEndDistance = fogEndDistance;
    // Scaled from the saved light, not the current one: two overlapping skies at 0.85 give 0.85 of
    // it, not 0.7225.
    look.ambientLight = Platform::Color{before.ambientLight.r * ambientScale, before.ambientLight.g * ambientScale,
                                        before.ambientLight.b * ambientScale, before.ambientLight.a};
}

void OvercastSky::OnDisable() {
    if (!applied) return;
    applied = false;
    // While another sky is enabled, the look stays as the last enabled one set it.
    if (--overcastSkies > 0) return;
    // Only what the sky changed: the rest (the particle density of the graphics switch) may have moved since.
    Platform::RenderSettings& look = Platform::RenderSettings::Current();
    look.skyColor = clearLook.skyColor;
    look.fog = clearLook.fog;
    look.fogColor = clearLook.fogColor;
    look.fogStartDistance = clearLook.fogStartDistance;
    look.fogEndDistance = clearLook.fogEndDistance;
    look.ambientLight = clearLook.ambientLight;
}

void Rain::RemapRefs(const Platform::CloneMap& map) {
    WeatherParticles::RemapRefs(map);
    map.Remap(_carTransform);
    map.Remap(carObject);
}

}  // namespace Tavrix
