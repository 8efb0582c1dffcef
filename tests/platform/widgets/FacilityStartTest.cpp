// The widget and animator facilities start on first use, which may be in the middle of another facility's phase:
// a tween finishing and showing the first canvas, an animator enabled from a tween callback.
#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "platform/widgets/Widgets.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

TEST_F(TestWorld, ATweenCallbackMayStartTheWidgetAndAnimatorFacilities) {
    auto& menu = Create("StartMenuCanvas");
    menu.SetActive(false);
    menu.AddComponent<Canvas>();
    auto& label = CreateUIObject("Title", &menu);
    label.AddComponent<Text>().text = "TAVRIX";
    auto& dancer = Create("Dancer");
    dancer.SetActive(false);
    AnimatorController::Register("Dance").AddState("Spin", 1.f);
    dancer.AddComponent<Animator>().SetController("Dance");
    ASSERT_EQ(engine().FindSystem<WidgetSystem>(), nullptr);
    ASSERT_EQ(engine().FindSystem<AnimatorSystem>(), nullptr);

    float fade = 0.f;
    Tween::To([&] { return fade; }, [&](float v) { fade = v; }, 1.f, 0.1f).OnComplete([&] {
        menu.SetActive(true);
        dancer.SetActive(true);
    });
    RunSeconds(0.5f);
    ASSERT_NE(engine().FindSystem<WidgetSystem>(), nullptr);
    EXPECT_EQ(CollectWidgetDrawItems().size(), 1u);
    EXPECT_GT(dancer.GetComponent<Animator>()->stateTime(), 0.3f);
}

}  // namespace
