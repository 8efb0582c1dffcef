/*
 * Reads the car list from JSON into a CarCatalog, checking ranges, names and order on the way. A
 * bad value is reported on the JSON node it came from and reading goes on, so one pass can gather
 * many errors. The caller must therefore look at the collected errors before using the result.
 */
#include "content/CarData.h"

#include <cctype>
#include <set>

namespace Tavrix::Content {

using Platform::Color;

Color ReadColor(const JsonValue& v) {
    std::string s = v.String();
    if (!v.IsString()) return Color::White();
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    // Stops at the first character that is not a hex digit. The cast is needed because isxdigit is
    // undefined for negative char values. Passing this check also means stoul below cannot throw.
    for (std::size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (!ok) {
        v.Error("expected a colour written as \"#rrggbb\", got \"" + s + "\"");
        return Color::White();
    }
    unsigned long rgb = std::stoul(s.substr(1, 6), nullptr, 16);
    // Two more digits give the alpha: "#ff800080" ends in 0x80, so 128 / 255, about 0.5. With six
    // digits the colour is opaque.
    float a = s.size() == 9 ? static_cast<float>(std::stoul(s.substr(7, 2), nullptr, 16)) / 255.f : 1.f;
    return Color::Hex(static_cast<unsigned>(rgb), a);
}

CarCatalog ReadCars(const JsonValue& root) {
    CarCatalog catalog;
    auto cars = root["cars"].Elements(kCarCount, kCarCount);
    std::set<std::string> names;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const JsonValue& c = cars[i];
        CarData car;
        car.name = c["name"].Text();
        // Empty names are left out of the set, so two of them are not also reported as duplicates
        // of each other.
        if (!car.name.empty() && !names.insert(car.name).second) c["name"].Error("another car has this name");
        JsonValue category = c["category"];
        car.category = category.Choice({kCategoryNames[0], kCategoryNames[1], kCategoryNames[2], kCategoryNames[3]});
        // The game finds a car's category as index / 9, so the list must keep the categories in order.
        // A car beyond the last category is already reported by the count above; it has no place to check.
        if (category.IsString() && static_cast<int>(i) < kCarCount &&
            car.category != static_cast<int>(i) / kCarsPerCategory) {
            category.Error(std::string("car ") + std::to_string(i) + " belongs to " +
                           kCategoryNames[i / kCarsPerCategory] + ": nine cars per category, in category order");
        }
        car.engine = c["engine"].Choice({"Muscle", "Performance", "Gas", "Diesel"});
        JsonValue stats = c["stats"];
        car.speed = stats["speed"].Float(5.f, 120.f);
        car.acceleration = stats["acceleration"].Float(0.1f, 20.f);
        car.brake = stats["brake"].Float(0.1f, 40.f);
        car.locked = c["locked"].Bool();
        car.adsToUnlock = c.Has("adsToUnlock") ? c["adsToUnlock"].Int(0, 20) : 0;
        for (const auto& p : c["paints"].Elements(kMinPaints, 64)) car.paints.push_back(ReadColor(p));

        JsonValue look = c["look"];
        CarLook& l = car.look;
        // The position in this list becomes the enum value, so both must keep the same order:
        // "pickup" is entry 3, as is BodyStyle::Pickup.
        l.body = static_cast<BodyStyle>(look["body"].Choice(
            {"hatch", "sedan", "wagon", "pickup", "van", "coupe", "muscle", "roadster", "super", "truck"}));
        l.length = look["length"].Float(2.5f, 8.f);
        l.width = look["width"].Float(1.2f, 3.f);
        l.height = look["height"].Float(0.3f, 2.f);
        l.cabinLength = look["cabinLength"].Float(0.f, 6.f);
        l.cabinHeight = look["cabinHeight"].Float(0.f, 2.f);
        l.cabinOffset = look.Has("cabinOffset") ? look["cabinOffset"].Float(-2.f, 2.f) : 0.f;
        l.wheelRadius = look["wheelRadius"].Float(0.2f, 0.8f);
        l.spoiler = look.Bool("spoiler", false);
        l.stripe = look.Bool("stripe", false);
        if (look.Has("trim")) l.trim = ReadColor(look["trim"]);
        if (look.Has("window")) l.window = ReadColor(look["window"]);
        if (l.cabinLength > l.length) look["cabinLength"].Error("the cabin is longer than the car");
        catalog.cars.push_back(std::move(car));
    }
    for (const auto& p : root["trafficPaints"].Elements(1, 64)) catalog.trafficPaints.push_back(ReadColor(p));
    // Every pass of the loop pushes exactly one car, so index 0 means the same car in both lists.
    if (!cars.empty() && !catalog.cars.empty() && catalog.cars[0].locked) {
        cars[0]["locked"].Error("the first car is the one a new player drives, so it cannot be locked");
    }
    return catalog;
}

}  // namespace Tavrix::Content
