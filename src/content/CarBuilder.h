#pragma once
// The garage's cars as object templates, built from their looks:
//   "<name>"          the drivable car: CarController, a kinematic Rigidbody with its solid box and, on a child,
//                     the proximity trigger; child 0 Body carries the painted shell (the game repaints every
//                     renderer under the first child); then the details, four tyres, four WheelColliders, two stop
//                     lights with brake trails, tire-mark particles, the blower's visual and the engine sound;
//   "<name> Display"  the garage turntable's model: one mesh painted whole, on a kinematic Rigidbody;
// and the traffic's car models ("Traffic <body>"), shaped as the crossing cars expect (child 0 tyres, child 1
// wheels, child 2's child 0 the painted skinned mesh, child 3 the front point).
#include <vector>

#include "content/ContentAssets.h"
#include "content/ContentCatalog.h"
#include "platform/core/ObjectTemplate.h"
#include "ui/Car.h"

namespace Tavrix::Content {

// Raises the car this far above the route line (its origin sits on the road).
inline constexpr float kCarVerticalOffset = 0.f;

// Every car of the catalogue with its drivable and display templates (built when first used; `catalog` and `assets`
// must outlive them).
std::vector<Car> BuildCars(const ContentCatalog& catalog, ContentAssets& assets);
std::vector<Platform::ObjectTemplate*> BuildTrafficModels(ContentAssets& assets);

}  // namespace Tavrix::Content
