#pragma once
// The garage's cars as written in assets/cars.json: 36 cars, nine per category in category order, each with its
// stats, paints and the proportions of its low-poly body; and the paints of the traffic.
#include <string>
#include <vector>

#include "content/JsonReader.h"
#include "platform/core/Math.h"

namespace Tavrix::Content {

inline constexpr int kCarCount = 36;
inline constexpr int kCarsPerCategory = 9;
inline constexpr int kMinPaints = 12;
inline const char* const kCategoryNames[4] = {"Generic", "Sport", "SportPlus", "Legendary"};

enum class BodyStyle { Hatch = 0, Sedan, Wagon, Pickup, Van, Coupe, Muscle, Roadster, Super, Truck };
inline const char* const kBodyStyleNames[] = {"hatch", "sedan",  "wagon",    "pickup", "van",
                                              "coupe", "muscle", "roadster", "super",  "truck"};

// Proportions of a car body, in units (a unit is about a metre).
struct CarLook {
    BodyStyle body = BodyStyle::Sedan;
    float length = 4.2f;
    float width = 1.9f;
    float height = 0.7f;       // the lower body
    float cabinLength = 2.0f;  // 0 for an open car
    float cabinHeight = 0.6f;
    float cabinOffset = 0.f;  // the cabin's centre, forward of the body's centre
    float wheelRadius = 0.38f;
    bool spoiler = false;
    bool stripe = false;
    Platform::Color trim = Platform::Color::Hex(0x2b2d42);
    Platform::Color window = Platform::Color::Hex(0x9fd8ff);
};

struct CarData {
    std::string name;
    int category = 0;
    int engine = 0;  // Muscle, Performance, Gas, Diesel
    float speed = 30;
    float acceleration = 1.2f;
    float brake = 4;
    bool locked = true;
    int adsToUnlock = 0;  // 0: not unlockable by videos
    std::vector<Platform::Color> paints;
    CarLook look;
};

struct CarCatalog {
    std::vector<CarData> cars;
    std::vector<Platform::Color> trafficPaints;  // the paints of the traffic's cars
};

CarCatalog ReadCars(const JsonValue& root);
// Parses "#rrggbb" (or "#rrggbbaa"); reports anything else.
Platform::Color ReadColor(const JsonValue& v);

}  // namespace Tavrix::Content
