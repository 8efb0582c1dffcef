// The small interface components: the endless spinner and the side-scrolling background with its on-screen test.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "support/TestWorld.h"
#include "ui/RendererExtensions.h"
#include "ui/ScrollingBackground.h"
#include "ui/UIAnimations.h"

using namespace Tavrix;
namespace P = Tavrix::Platform;

namespace {

// Steps two interface components through simulated time and reads back the angle or position they
// reach. The fixture's constructor puts a camera tagged MainCamera and a canvas in the world
// before each test body runs, and each test hangs its own object under that canvas. The background
// test depends on the camera, because it looks up the main one for its visibility checks and for
// the screen width.
class SmallComponentsTest : public Testing::TestWorld {
protected:
    SmallComponentsTest() {
        auto& camera = Create("MainCamera");
        camera.tag = "MainCamera";
        camera.AddComponent<P::Camera>();
        canvas = &P::CreateUIObject("Canvas");
        canvas->AddComponent<P::Canvas>();
    }
    P::SceneObject* canvas = nullptr;
};

}  // namespace

TEST_F(SmallComponentsTest, ASpinnerTurnsOnceEvery100OverItsSpeedSeconds) {
    struct Case {
        int rotateSpeed;
        bool clockwise;
        float secondsPerTurn;
    };
    for (const Case c : {Case{4, true, 25.f}, Case{1, false, 100.f}}) {
        SCOPED_TRACE(c.rotateSpeed);
        P::SceneObject& spinner = P::CreateUIObject("Spinner", canvas);
        // The component is added while the object is inactive, so speed and direction are already
        // set when activation comes.
        spinner.SetActive(false);
        auto& spin = spinner.AddComponent<UIAnimations>();
        spin.rotateSpeed = c.rotateSpeed;
        spin.rotateClockwise = c.clockwise;
        spinner.SetActive(true);
        EXPECT_FLOAT_EQ(spin.SecondsPerTurn(), c.secondsPerTurn);
        RunSeconds(c.secondsPerTurn / 4.f);
        const float quarter = spinner.transform().localEulerAngles().z;
        // The remainder folds the angle into -180 to 180 and fabs drops the sign, so 90 and 270
        // both count as a quarter turn, whichever way the spinner goes.
        EXPECT_NEAR(std::fabs(std::remainder(quarter, 360.f)), 90.f, 2.f) << "a quarter turn in a quarter of the time";
        // The extra 0.02 s covers frame rounding. At 25 s per turn it adds about 0.3 degrees, well
        // inside the tolerance of 2.
        RunSeconds(c.secondsPerTurn * 0.75f + 0.02f);
        EXPECT_NEAR(std::remainder(spinner.transform().localEulerAngles().z, 360.f), 0.f, 2.f) << "a whole turn";
        RunSeconds(c.secondsPerTurn / 4.f);
        EXPECT_NEAR(std::fabs(std::remainder(spinner.transform().localEulerAngles().z, 360.f)), 90.f, 2.f)
            << "and on, endlessly";
        P::Destroy(&spinner);
        Step(1);
    }
}

TEST_F(SmallComponentsTest, ABackgroundThatLeavesTheScreenJumpsBackAndDriftsOn) {
    P::SceneObject& strip = P::CreateUIObject("Background", canvas);
    P::RectTransform& rect = *strip.GetComponent<P::RectTransform>();
    rect.sizeDelta = {400.f, 200.f};
    rect.SetAnchoredPosition({0.f, 0.f});
    auto& background = strip.AddComponent<ScrollingBackground>();
    background.speed = 600.f;
    const P::Camera& camera = *P::Camera::main();
    Step(1);
    EXPECT_TRUE(RendererExtensions::IsFullyVisibleFrom(rect, camera));

    // Drifting right it leaves the screen, then comes back in from the left.
    float furthest = 0.f;
    bool jumped = false;
    // The position is read before each step because the step that jumps has already moved the
    // strip back; a drop in x is what marks the jump. The limit of 600 steps ends the loop if no
    // jump comes.
    for (int i = 0; i < 600 && !jumped; ++i) {
        const float before = rect.anchoredPosition().x;
        Step(1);
        furthest = std::max(furthest, before);
        jumped = rect.anchoredPosition().x < before;
    }
    ASSERT_TRUE(jumped);
    EXPECT_GT(furthest, 0.5f * static_cast<float>(camera.pixelWidth())) << "it jumped only once off screen";
    // Worked out: -200 + 0.1 + 10 = -189.9, where 10 is one frame at 600 units per second.
    EXPECT_NEAR(rect.anchoredPosition().x, -0.5f * 400.f + 0.1f + 600.f / 60.f, 0.5f)
        << "back at minus half its width, then one frame's drift";
    EXPECT_TRUE(RendererExtensions::IsVisibleFrom(rect, camera));
}
