// Tween shortcuts for interface elements: slides by anchored position, fades of groups and labels, fills.
#include <gtest/gtest.h>

#include "WidgetWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::WidgetWorld;

namespace {

TEST_F(WidgetWorld, InterfaceShortcutsReachTheirTargets) {
    auto& coinPanel = Panel("CoinPanel", nullptr, {300, 100}, {600, 800});
    auto& group = coinPanel.gameObject().AddComponent<CanvasGroup>();
    group.alpha = 0.f;
    auto& label = coinPanel.gameObject().AddComponent<Text>();
    label.text = "START";
    label.color.a = 0.f;
    auto& fillObject = Panel("Fill", nullptr, {100, 100});
    auto& fill = fillObject.gameObject().AddComponent<Image>();
    fill.type = ImageType::Filled;

    Tween::AnchorPosX(coinPanel, 150.f, 1.1f).SetEase(Ease::InOutSine);
    Tween::Fade(group, 1.f, 1.f);
    Tween::ColorTo(label, Color::White(), 1.5f).SetEase(Ease::InOutSine);
    Tween::FillAmount(fill, 0.f, 0.5f).SetEase(Ease::Linear);
    RunSeconds(0.25f);
    EXPECT_NEAR(fill.fillAmount(), 0.5f, 0.02f);
    EXPECT_GT(group.alpha, 0.f);
    RunSeconds(1.3f);
    EXPECT_EQ(coinPanel.anchoredPosition(), (Vec2{150.f, 800.f}));
    EXPECT_FLOAT_EQ(group.alpha, 1.f);
    EXPECT_EQ(label.color, Color::White());
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.f);
    // The Transform moved with it: the panel's centre is on screen where the anchored position says.
    EXPECT_NEAR(coinPanel.screenCenter().x, 270.f + 75.f, 1e-3f);
}

TEST_F(WidgetWorld, ASlideOfADestroyedPanelStopsQuietly) {
    auto& panel = Panel("PowerUpPanel", nullptr, {300, 100}, {-600, 0});
    Tweener slide = Tween::AnchorPos(panel, {0, 0}, 0.7f);
    Step(5);
    Destroy(&panel.gameObject());
    RunSeconds(1.f);
    EXPECT_FALSE(slide.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace
