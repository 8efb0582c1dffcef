#pragma once
// The ride fixture for gtest: a fresh engine per test with the small ride of RideScene.h built in it.
#include <gtest/gtest.h>

#include "car/RideScene.h"
#include "platform/core/Log.h"
#include "support/TestWorld.h"

namespace Tavrix::Testing {

class RideTestWorld : public TestWorld {
protected:
    // Builds the ride and runs the car's first frame, so it has set itself up.
    void Build(const RideSceneOptions& options = {}) {
        scene.Build(options);
        scene.SetUpCar();
        ASSERT_TRUE(scene.car->initialized) << "the car did not set itself up";
    }

    CarController& car() { return *scene.car; }
    GameController& controller() { return *scene.controller; }
    P::RouteMover& mover() { return *scene.car->trs; }

    // Riding at `speed` with the screen held or released.
    void Ride(float speed, bool held) {
        car().active = true;
        mover().speed = speed;
        RideScene::Hold(held);
    }

    RideScene scene;
    // The ride reaches subsystems that may log that they are not built yet; keep the console quiet.
    P::ScopedLogCapture log;
};

}  // namespace Tavrix::Testing
