// Interface rectangles: canvas scaling, anchors, pivots, offsets, and the agreement between anchored and local
// positions through moves, re-parenting, resizing and copying.
#include <gtest/gtest.h>

#include "WidgetWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::WidgetWorld;

namespace {

void ExpectRect(const Rect& r, const Rect& expected) {
    EXPECT_NEAR(r.x, expected.x, 1e-3f);
    EXPECT_NEAR(r.y, expected.y, 1e-3f);
    EXPECT_NEAR(r.width, expected.width, 1e-3f);
    EXPECT_NEAR(r.height, expected.height, 1e-3f);
}

struct ScaleCase {
    int width, height;
    float match;
    float expected;
};

class CanvasScale : public WidgetWorld, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, FollowsTheReferenceResolution) {
    const auto& c = GetParam();
    input().SetScreenSize(c.width, c.height);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f);
    EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), static_cast<float>(c.width), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{540, 960, 0.f, 0.5f}, ScaleCase{1080, 1920, 0.5f, 1.f},
                                           ScaleCase{1080, 1080, 0.f, 1.f}, ScaleCase{1080, 1080, 1.f, 0.5625f},
                                           // Log-space blend: twice as wide, half as tall, half-way = unchanged.
                                           ScaleCase{2160, 960, 0.5f, 1.f}));

struct AnchorCase {
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    Rect screen;
};

class Anchoring : public WidgetWorld, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(Anchoring, PlacesTheRectangleOnScreen) {
    const auto& c = GetParam();
    auto& rt = *CreateUIObject("Element", canvasObject).GetComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.sizeDelta = c.sizeDelta;
    rt.SetAnchoredPosition(c.anchored);
    ExpectRect(rt.screenRect(), c.screen);
    EXPECT_EQ(rt.anchoredPosition(), c.anchored);
}

INSTANTIATE_TEST_SUITE_P(Cases, Anchoring,
                         ::testing::Values(
                             // Centred 200 × 100 units = 100 × 50 pixels round the screen centre.
                             AnchorCase{
                                 {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {220, 455, 100, 50}},
                             // Pinned to the top-right corner, 20 and 40 units in.
                             AnchorCase{{1, 1}, {1, 1}, {1, 1}, {200, 100}, {-20, -40}, {430, 890, 100, 50}},
                             // Bottom-left pivot at the left-middle anchor.
                             AnchorCase{{0, 0.5f}, {0, 0.5f}, {0, 0}, {100, 100}, {40, 0}, {20, 480, 50, 50}},
                             // Stretched across the canvas with margins (offsetMin 10, 20; offsetMax -30, -40).
                             AnchorCase{{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -60}, {-10, -10}, {5, 10, 520, 930}}));

TEST_F(WidgetWorld, OffsetsMoveEdgesAndKeepTheOthers) {
    auto& rt = Panel("Stretch", nullptr, {0, 0});
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.SetOffsetMin({10, 20});
    rt.SetOffsetMax({-30, -40});
    EXPECT_EQ(rt.offsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(rt.offsetMax(), (Vec2{-30, -40}));
    EXPECT_EQ(rt.sizeDelta, (Vec2{-40, -60}));
    EXPECT_EQ(rt.anchoredPosition(), (Vec2{-10, -10}));
    rt.SetOffsetMin({0, 0});  // only the lower-left edge moves
    EXPECT_EQ(rt.offsetMax(), (Vec2{-30, -40}));
    ExpectRect(rt.screenRect(), {0, 0, 525, 940});
}

TEST_F(WidgetWorld, ChildRectangleFollowsItsParentsRotationAndScale) {
    auto& parent = Panel("Parent", nullptr, {400, 200});
    parent.transform().SetLocalScale({2.f, 2.f, 1.f});
    parent.transform().SetLocalEulerAngles({0, 0, 90});
    auto& child = Panel("Child", &parent.gameObject(), {100, 50}, {100, 0});
    // 100 units right of the parent's centre, turned a quarter, doubled: 100 pixels above the screen centre.
    Vec2 c = child.screenCenter();
    EXPECT_NEAR(c.x, 270.f, 1e-3f);
    EXPECT_NEAR(c.y, 580.f, 1e-3f);
    ExpectRect(child.screenRect(), {245, 530, 50, 100});
    EXPECT_TRUE(child.ContainsScreenPoint({270.f, 620.f}));
    EXPECT_FALSE(child.ContainsScreenPoint({300.f, 580.f}));
}

TEST_F(WidgetWorld, LocalAndAnchoredPositionsStayInStep) {
    auto& rt = Panel("Coin", nullptr, {50, 50});
    rt.anchorMin = rt.anchorMax = {0, 0};  // the canvas's bottom-left corner
    rt.SetAnchoredPosition({100, 60});
    // The canvas's pivot is its centre: -540, -960 units from there.
    EXPECT_EQ(rt.transform().localPosition(), (Vec3{-440, -900, 0}));

    Tween::LocalMove(rt.transform(), {-340, -900, 0}, 0.2f);
    RunSeconds(0.2f);
    EXPECT_EQ(rt.anchoredPosition(), (Vec2{200, 60}));

    auto& other = Panel("Target", nullptr, {300, 300}, {0, 500});
    rt.transform().SetParent(&other.transform());  // keeps its place on screen
    // Now measured from the target's lower-left corner, 390 units from the left of the canvas.
    EXPECT_NEAR(rt.anchoredPosition().x, 200.f - 390.f, 1e-3f);
    EXPECT_NEAR(rt.screenCenter().x, 100.f, 1e-3f);
}

TEST_F(WidgetWorld, AResizedScreenKeepsAnchoredElementsAtTheirEdges) {
    auto& badge = Panel("Badge", nullptr, {100, 100});
    badge.anchorMin = badge.anchorMax = badge.pivot = {1, 1};
    badge.SetAnchoredPosition({-20, -20});
    Step();
    input().SetScreenSize(540, 1200);  // a taller phone: the canvas grows to 1080 × 2400 units
    Step();
    EXPECT_EQ(badge.anchoredPosition(), (Vec2{-20, -20}));
    ExpectRect(badge.screenRect(), {480, 1140, 50, 50});
}

TEST_F(WidgetWorld, ACopyFromATemplateLaysOutUnderItsNewParent) {
    ObjectTemplate& tmpl = engine().resources().CreateTemplate("Card");
    auto& frame = tmpl.root().AddComponent<RectTransform>();
    frame.sizeDelta = {200, 200};
    auto& corner = CreateUIObject("Corner", &tmpl.root());
    auto& crt = *corner.GetComponent<RectTransform>();
    crt.anchorMin = crt.anchorMax = {1, 0};
    crt.sizeDelta = {20, 20};
    crt.SetAnchoredPosition({-10, 10});

    auto& slot = Panel("Slot", nullptr, {600, 400});
    SceneObject& card = Instantiate(tmpl, &slot.gameObject());
    auto& cardRect = *card.GetComponent<RectTransform>();
    cardRect.anchorMin = {0, 0};
    cardRect.anchorMax = {1, 1};
    cardRect.sizeDelta = {0, 0};
    Step();
    // The corner keeps its anchored position at the copy's lower-right corner, now 600 × 400 units.
    auto* copied = card.transform().Find("Corner")->gameObject().GetComponent<RectTransform>();
    EXPECT_EQ(copied->anchoredPosition(), (Vec2{-10, 10}));
    ExpectRect(copied->screenRect(), {410, 380, 10, 10});
}

}  // namespace
