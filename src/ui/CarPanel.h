#pragma once
// One category page of the garage.
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "ui/Car.h"

namespace Tavrix {

enum class CarPanelLayouts { Switch = 0, Default = 1, DefaultButtons = 2 };

struct CarPanel {
    CarCategories category = CarCategories::Generic;
    int carsNumber = 9;
    Platform::Ref<Platform::SceneObject> panel;  // the page, set when the garage is built
};

}  // namespace Tavrix
