#pragma once
// A car of the garage: the drivable template, its display model, its picture and one material per paint colour.
// The car list is ordered by category, nine cars each.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ObjectTemplate.h"
#include "platform/render/Material.h"
#include "platform/widgets/Sprite.h"

namespace Tavrix {

enum class CarCategories { Generic = 0, Sport = 1, SportPlus = 2, Legendary = 3 };

struct Car {
    std::string name;
    Platform::ObjectTemplate* carTemplate = nullptr;    // the drivable car
    Platform::ObjectTemplate* dummyTemplate = nullptr;  // garage turntable and reward cards
    Platform::SpritePtr carSprite;
    std::vector<std::shared_ptr<Platform::Material>> materials;  // one per paint colour
    CarCategories category = CarCategories::Generic;
};

}  // namespace Tavrix
