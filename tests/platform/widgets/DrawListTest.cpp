// What the window backend is told to draw: order, effective colours through canvas groups, fills and labels.
#include <gtest/gtest.h>

#include "WidgetWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::WidgetWorld;

namespace {

// Checks the flat list that CollectWidgetDrawItems makes from the canvases: its order, colours,
// sizes and text. The tests build panels, collect, and in several cases change a setting and
// collect again without stepping a frame, so the list has to reflect the widgets as they are at
// the moment of the call. Names reduces the items to their object names, so that a whole order can
// be compared at once; it reads through each item's object, which must therefore still exist.
std::vector<std::string> Names(const std::vector<WidgetDrawItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.object->name);
    return out;
}

TEST_F(WidgetWorld, ItemsComeBottomFirstAcrossCanvasesAndTheTree) {
    auto& back = Panel("Back", nullptr, {100, 100});
    back.gameObject().AddComponent<Image>();
    Panel("Child", &back.gameObject(), {50, 50}).gameObject().AddComponent<Image>();
    Panel("Front", nullptr, {100, 100}).gameObject().AddComponent<Image>();
    auto& hud = Create("Hud");
    hud.AddComponent<Canvas>().sortingOrder = 2;
    Panel("OnHud", &hud, {100, 100}).gameObject().AddComponent<Image>();
    auto& world = Create("World");
    // Made last, yet expected first: a camera-space canvas lies beneath the others, so creation
    // order does not decide.
    world.AddComponent<Canvas>().renderMode = CanvasRenderMode::ScreenSpaceCamera;
    Panel("OnWorld", &world, {100, 100}).gameObject().AddComponent<Image>();
    // Within one canvas a parent comes before its child, and its whole subtree before the next
    // sibling, hence Back, Child, Front. The higher sorting order puts OnHud on top.
    EXPECT_EQ(Names(CollectWidgetDrawItems()),
              (std::vector<std::string>{"OnWorld", "Back", "Child", "Front", "OnHud"}));
}

TEST_F(WidgetWorld, CanvasGroupAlphaMultipliesDownTheTree) {
    auto& outer = Panel("Outer", nullptr, {400, 400});
    outer.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    auto& inner = Panel("Inner", &outer.gameObject(), {300, 300});
    inner.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    auto& image = inner.gameObject().AddComponent<Image>();
    image.color = {1.f, 0.f, 0.f, 0.8f};
    auto& own = Panel("Own", &inner.gameObject(), {100, 100});
    own.gameObject().AddComponent<CanvasGroup>().ignoreParentGroups = true;
    own.gameObject().AddComponent<Image>();

    auto items = CollectWidgetDrawItems();
    ASSERT_EQ(items.size(), 2u);
    // The image's own alpha is multiplied by both groups: 0.8 × 0.5 × 0.5 = 0.2. The red channel
    // is left alone.
    EXPECT_NEAR(items[0].color.a, 0.2f, 1e-6f);
    EXPECT_EQ(items[0].color.r, 1.f);
    // Own's group cuts off the two groups above it, so its image keeps full alpha and not a
    // quarter of it.
    EXPECT_FLOAT_EQ(items[1].color.a, 1.f);

    // Hides Own as well, although its group ignores its parents: that setting stops the
    // multiplying, not the hiding.
    outer.gameObject().GetComponent<CanvasGroup>()->alpha = 0.f;
    EXPECT_TRUE(CollectWidgetDrawItems().empty());  // everything below a fully faded group is hidden
}

TEST_F(WidgetWorld, FillAmountIsClampedAndAnEmptyFillDrawsNothing) {
    auto& rt = Panel("ReviveFill", nullptr, {200, 200});
    auto& fill = rt.gameObject().AddComponent<Image>();
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Radial360;
    fill.SetFillAmount(1.7f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1.f);
    // The stored amount is the clamped 1, so taking off a quarter gives 0.75. Had 1.7 been kept,
    // the result would still be clamped to 1.
    fill.SetFillAmount(fill.fillAmount() - 0.25f);
    auto items = CollectWidgetDrawItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].fillAmount, 0.75f);
    EXPECT_EQ(items[0].fillMethod, FillMethod::Radial360);
    fill.SetFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.f);
    EXPECT_TRUE(CollectWidgetDrawItems().empty());
}

TEST_F(WidgetWorld, TextAndSpritesCarryWhatTheBackendNeeds) {
    Sprite::Register("Coin", {64, 64}, Color{1.f, 0.8f, 0.f, 1.f}, "coin");
    auto& icon = Panel("CoinIcon", nullptr, {10, 10});
    auto& image = icon.gameObject().AddComponent<Image>();
    image.SetSprite("Coin");
    image.color = {0.5f, 0.5f, 0.5f, 1.f};
    // Replaces the 10 × 10 panel size with the sprite's 64 × 64, which the width check below
    // relies on.
    image.SetNativeSize();
    auto& label = Panel("Coins", nullptr, {300, 80}, {0, -200});
    auto& text = label.gameObject().AddComponent<Text>();
    text.text = "1250";
    text.fontSize = 40;
    text.alignment = TextAnchor::MiddleRight;
    label.transform().SetLocalScale({1.5f, 1.5f, 1.f});

    auto items = CollectWidgetDrawItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].sprite, "Coin");
    EXPECT_EQ(items[0].texture, "coin");
    // The tint is the image's colour times the sprite's, here 0.5 × 0.8 = 0.4 for green.
    EXPECT_FLOAT_EQ(items[0].tint.g, 0.4f);
    EXPECT_FLOAT_EQ(items[0].bounds.width, 32.f);  // 64 units at half a pixel each
    EXPECT_EQ(items[1].kind, WidgetDrawItem::Kind::Text);
    EXPECT_EQ(items[1].text, "1250");
    EXPECT_FLOAT_EQ(items[1].fontSize, 30.f);  // 40 units × 1.5 × 0.5 pixels per unit
    EXPECT_EQ(items[1].alignment, TextAnchor::MiddleRight);

    ScopedLogCapture log;
    // An unknown name is logged and leaves the earlier sprite in place.
    image.SetSprite("Nope");
    EXPECT_TRUE(log.Contains("no sprite named 'Nope'"));
    EXPECT_EQ(image.sprite->name, "Coin");
}

TEST_F(WidgetWorld, AnUnpressableButtonIsDrawnGreyed) {
    auto& rt = Panel("Buy", nullptr, {200, 100});
    auto& b = rt.gameObject().AddComponent<Button>();  // its image comes after it
    rt.gameObject().AddComponent<Image>();
    // The button was given no graphic to tint, so it has to find the image on its own object, even
    // though that was added later.
    EXPECT_EQ(CollectWidgetDrawItems()[0].color, Color::White());
    b.interactable = false;
    // The image is white, so multiplying by the disabled colour gives exactly that colour.
    Color c = CollectWidgetDrawItems()[0].color;
    EXPECT_EQ(c, b.colors.disabledColor);
}

}  // namespace
