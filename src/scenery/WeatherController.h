#pragma once
// The level's weather selector. Only the entry point the level calls when it loads is declared so far; the
// weather settings and the rain effect come with the scenery work.
#include "platform/core/Component.h"

namespace Tavrix {

enum class WeatherType { Sunny = 0, Rainy = 1 };

class WeatherController : public Platform::ComponentOf<WeatherController> {
public:
    // The weather the current level asked for last.
    WeatherType selectedWeatherType = WeatherType::Sunny;

    void SetWeather(WeatherType weatherType) { selectedWeatherType = weatherType; }
};

}  // namespace Tavrix
