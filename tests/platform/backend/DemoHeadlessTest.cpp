// The demo town without a window: the taxi drives its loop, picks up coins, revs its engine and the interface
// follows — all of it on the platform's components, in a headless run.
#include <gtest/gtest.h>

#include "content/demo/DemoTown.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/route/RouteMover.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "support/TestWorld.h"

namespace Tavrix::Testing {
namespace {

using namespace Platform;
using Content::Demo::DemoTown;

class DemoHeadlessTest : public TestWorld {
protected:
    DemoHeadlessTest() : backends(InstallHeadlessBackends(engine())), town(Content::Demo::BuildDemo()) {}

    HeadlessBackends backends;
    DemoTown& town;
};

TEST_F(DemoHeadlessTest, TheTaxiDrivesItsLoopCollectingCoins) {
    RouteMover* mover = town.mover.Get();
    ASSERT_NE(mover, nullptr);
    const float length = mover->length();
    ASSERT_GT(length, 150.f);
    const Vec3 start = town.car.Get()->position();

    RunSeconds(5.f);
    EXPECT_GT(Distance(town.car.Get()->position(), start), 20.f);
    EXPECT_GT(town.driver.Get()->speed(), 5.f);
    // The chase camera is live and looks at the taxi.
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    Vec3 onScreen = camera->WorldToViewportPoint(town.car.Get()->position());
    EXPECT_GT(onScreen.z, 0.f);
    EXPECT_NEAR(onScreen.x, 0.5f, 0.15f);
    EXPECT_GT(onScreen.y, 0.05f);
    EXPECT_LT(onScreen.y, 0.6f);

    // A whole lap and then some: every coin of the first lap is taken, and they come back for the next.
    RunSeconds(length / town.driver.Get()->cruiseSpeed + 10.f);
    EXPECT_EQ(town.lap(), 2);
    EXPECT_GE(town.coinsCollected(), static_cast<int>(town.coins.size()));
    EXPECT_EQ(town.coinText.Get()->text, std::to_string(town.coinsCollected()));
    EXPECT_NE(town.lapText.Get()->text.find("Lap 2"), std::string::npos);
    EXPECT_NEAR(town.lapProgress.Get()->value(), mover->distance / length, 1e-4f);

    // What a window would draw this frame: the town, the guide line, the exhaust.
    const auto& frame = backends.render->lastFrame();
    EXPECT_TRUE(frame.hasCamera);
    EXPECT_GT(frame.meshes, 10u);
    EXPECT_EQ(frame.lines, 1u);
    EXPECT_GT(frame.particles, 0u);
    EXPECT_GE(frame.lights, 1u);
}

TEST_F(DemoHeadlessTest, HoldingSpeedsUpAndTheEngineRevsWithinItsLimit) {
    RunSeconds(6.f);
    const float cruising = town.driver.Get()->speed();
    EngineSoundSynth* synth = town.car.Get()->GetComponent<EngineSoundSynth>();
    ASSERT_NE(synth, nullptr);
    EXPECT_GT(synth->currentRPM(), 900.f);
    EXPECT_LE(synth->currentRPM(), synth->rpmLimit());

    auto& input = engine().System<InputSystem>();
    input.KeyDown(' ');
    float fastest = 0.f;
    for (int i = 0; i < 6 * 60; ++i) {
        Step();
        fastest = std::max(fastest, town.driver.Get()->speed());
        EXPECT_LE(synth->currentRPM(), synth->rpmLimit());
    }
    EXPECT_TRUE(town.driver.Get()->boosting());
    EXPECT_GT(fastest, cruising + 3.f);
    EXPECT_GT(std::stoi(town.speedText.Get()->text), static_cast<int>(cruising * 3.6f));
    EXPECT_GT(town.speedGauge.Get()->fillAmount(), 0.5f);

    input.KeyUp(' ');
    RunSeconds(4.f);
    EXPECT_FALSE(town.driver.Get()->boosting());
    EXPECT_LE(town.driver.Get()->speed(), town.driver.Get()->cruiseSpeed + 0.01f);
}

TEST_F(DemoHeadlessTest, TheParkedVanLightsUpOnlyWhileTheTaxiIsNear) {
    MeshRenderer* van = town.van.Get();
    ASSERT_NE(van, nullptr);
    bool sawNear = false, sawFar = false;
    for (int i = 0; i < 60 * 40; ++i) {
        Step();
        bool near = Distance(van->transform().position(), town.car.Get()->position()) < town.vanWarningDistance;
        float lit = van->ResolveFloat("_Highlited");
        if (i > 0 && near == (lit > 0.5f)) {
            (near ? sawNear : sawFar) = true;
        } else if (i > 1) {
            // One frame of lag at most (the town updates before the taxi moves on).
            EXPECT_LT(
                std::fabs(Distance(van->transform().position(), town.car.Get()->position()) - town.vanWarningDistance),
                1.f);
        }
    }
    EXPECT_TRUE(sawNear);
    EXPECT_TRUE(sawFar);
    // The highlight rides on the renderer's own block, next to its paint.
    EXPECT_TRUE(van->propertyBlock().HasProperty(Material::kBaseColor));
}

}  // namespace
}  // namespace Tavrix::Testing
