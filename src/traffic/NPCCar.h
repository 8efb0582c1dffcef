#pragma once
// The models a hazard draws from: one traffic car model, or one character, with the paints it may wear.
#include <memory>
#include <vector>

#include "platform/core/ObjectTemplate.h"
#include "platform/render/Material.h"

namespace Tavrix {

struct NPCCar {
    Platform::ObjectTemplate* templateObject = nullptr;          // the model to instantiate
    std::vector<std::shared_ptr<Platform::Material>> materials;  // one is drawn for material slot 0
};

// A pedestrian's character has the same shape of record.
struct Character {
    Platform::ObjectTemplate* templateObject = nullptr;  // the model to instantiate
    std::vector<std::shared_ptr<Platform::Material>> materials;
};

enum class PedestrianAnimations { Default = 0, Texting = 1 };

}  // namespace Tavrix
