#pragma once
// A fresh engine per test with a simulated clock and a fixed seed, so a test can run minutes of game time in
// milliseconds and repeat exactly.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Core.h"

namespace Tavrix::Testing {

class TestWorld : public ::testing::Test {
protected:
    TestWorld();
    ~TestWorld() override;

    // Runs `frames` frames of `frameSeconds` each.
    void Step(int frames = 1, float frameSeconds = 1.f / 60.f);
    // Runs frames of `frameSeconds` until `seconds` of unscaled time have passed.
    void RunSeconds(float seconds, float frameSeconds = 1.f / 60.f);

    Platform::Engine& engine() { return *engine_; }
    Platform::SceneObject& Create(const std::string& name, Platform::SceneObject* parent = nullptr) {
        return Platform::CreateObject(name, parent);
    }

private:
    std::unique_ptr<Platform::Engine> engine_;
};

}  // namespace Tavrix::Testing
