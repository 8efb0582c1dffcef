// Layout groups, sliders and toggles.
#include <gtest/gtest.h>

#include "WidgetWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::WidgetWorld;

namespace {

// Builds small widget trees, steps a frame so that layout runs, and compares positions and values
// with ones worked out by hand; sliders and toggles are driven by simulated drags and taps.
// Touches are given in screen pixels, so At converts from canvas units measured from the middle of
// the screen: a unit is half a pixel and the middle is (270, 480), so (-200, 0) becomes (170,
// 480). A layout setting changed during a test shows in the children's rectangles after the next
// step.
Vec2 At(float x, float y) { return {270.f + x * 0.5f, 480.f + y * 0.5f}; }

TEST_F(WidgetWorld, GridPlacesCellsInRowsFromTheTopLeft) {
    auto& page = Panel("Page", nullptr, {400, 600});
    auto& grid = page.gameObject().AddComponent<GridLayoutGroup>();
    grid.padding.top = 180;
    grid.cellSize = {120, 80};
    grid.spacing = {10, 10};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(&Panel("Car" + std::to_string(i), &page.gameObject(), {1, 1}));
    cells[4]->gameObject().SetActive(false);  // inactive children take no cell
    Step();
    // Three 120-unit cells fit in 400 (3 × 120 + 2 × 10); the page's top-left is at (-200, 300).
    auto centre = [&](int i) {
        // The local position is that of the pivot, so adding the rectangle's own centre gives the
        // middle of the cell whatever its pivot.
        Rect r = cells[static_cast<std::size_t>(i)]->rect();
        Vec3 p = cells[static_cast<std::size_t>(i)]->transform().localPosition();
        return Vec2{p.x + r.center().x, p.y + r.center().y};
    };
    // The first cell is half a cell in from the left, -200 + 60 = -140, and below the padding, 300
    // - 180 - 40 = 80. Each column adds 120 + 10 and each row takes off 80 + 10.
    EXPECT_EQ(centre(0), (Vec2{-140, 80}));
    EXPECT_EQ(centre(1), (Vec2{-10, 80}));
    EXPECT_EQ(centre(2), (Vec2{120, 80}));
    EXPECT_EQ(centre(3), (Vec2{-140, -10}));
    // The panels were made 1 × 1, so this size comes from the group.
    EXPECT_EQ(cells[0]->rect().size(), (Vec2{120, 80}));

    grid.childAlignment = TextAnchor::UpperCenter;
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 2;
    Step();
    EXPECT_EQ(centre(0), (Vec2{-65, 80}));  // two columns (250 wide) centred in 400
    // With two columns the third cell opens the second row.
    EXPECT_EQ(centre(2), (Vec2{-65, -10}));
}

TEST_F(WidgetWorld, HorizontalLayoutLinesChildrenUp) {
    auto& row = Panel("Row", nullptr, {1000, 100});
    auto& layout = row.gameObject().AddComponent<HorizontalLayoutGroup>();
    layout.padding.left = 20;
    layout.spacing = 10;
    layout.childForceExpandWidth = false;
    layout.childAlignment = TextAnchor::MiddleLeft;
    auto& a = Panel("A", &row.gameObject(), {100, 50});
    auto& b = Panel("B", &row.gameObject(), {200, 50});
    Step();
    // The row's left edge is at -500. The padding and half of A's width lead to A's centre; B's
    // adds the whole of A, the spacing and half of B.
    EXPECT_FLOAT_EQ(a.transform().localPosition().x, -500.f + 20.f + 50.f);
    EXPECT_FLOAT_EQ(b.transform().localPosition().x, -500.f + 20.f + 100.f + 10.f + 100.f);
    EXPECT_FLOAT_EQ(a.transform().localPosition().y, 0.f);

    layout.childControlWidth = layout.childForceExpandWidth = true;  // share the room evenly
    Step();
    // Padding and spacing leave 970 of the 1000 units, so each child gets 485 in place of its own
    // 100 or 200.
    EXPECT_FLOAT_EQ(a.rect().width, (1000.f - 20.f - 10.f) / 2.f);
    EXPECT_FLOAT_EQ(b.rect().width, a.rect().width);
}

TEST_F(WidgetWorld, SliderClampsNotifiesStretchesItsFillAndFollowsAFinger) {
    auto& track = Panel("Power", nullptr, {400, 40});
    auto& slider = track.gameObject().AddComponent<Slider>();
    auto& fill = Panel("Fill", &track.gameObject(), {0, 0});
    fill.anchorMin = {0, 0};
    fill.anchorMax = {1, 1};
    fill.gameObject().AddComponent<Image>();
    slider.fillRect = &fill;
    slider.minValue = 0.f;
    slider.maxValue = 10.f;
    std::vector<float> seen;
    slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider.SetValue(4.f);
    slider.SetValue(25.f);
    slider.SetValueWithoutNotify(3.f);
    // 25 is clamped and reported as 10. The silent change to 3 leaves no entry, but it still moves
    // the fill to 3/10 of the track, 120 of 400 units.
    EXPECT_EQ(seen, (std::vector<float>{4.f, 10.f}));
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.3f);
    EXPECT_FLOAT_EQ(fill.rect().width, 120.f);

    slider.wholeNumbers = true;
    Drag(At(-200, 0), At(50, 0), 4);  // from the left end to 5/8 of the way
    // 5/8 of the range is 6.25, which whole numbers bring to 6.
    EXPECT_FLOAT_EQ(slider.value(), 6.f);
    slider.interactable = false;
    // This drag would take the slider to 10 if it still accepted input.
    Drag(At(-200, 0), At(200, 0), 4);
    EXPECT_FLOAT_EQ(slider.value(), 6.f);
}

TEST_F(WidgetWorld, TogglesFlipOnClickAndAGroupKeepsExactlyOneOn) {
    auto& groupObject = Panel("Consent", nullptr, {600, 200});
    auto& group = groupObject.gameObject().AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        auto& rt = Panel("T" + std::to_string(i), &groupObject.gameObject(), {150, 150},
                         {-200.f + 200.f * static_cast<float>(i), 0.f});
        rt.gameObject().AddComponent<Image>();
        auto& check = Panel("Check", &rt.gameObject(), {100, 100});
        auto& checkImage = check.gameObject().AddComponent<Image>();
        auto& t = rt.gameObject().AddComponent<Toggle>();
        // The check mark is drawn only while its toggle is on, so with one of three on, the draw
        // list holds three backgrounds and one check mark.
        t.graphic = &checkImage;
        t.SetGroup(&group);
        toggles.push_back(&t);
    }
    std::vector<bool> changes;
    toggles[1]->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    Step();
    Tap(At(-200, 0));
    EXPECT_TRUE(toggles[0]->isOn());
    Tap(At(0, 0));
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->isOn());
    Tap(At(0, 0));  // the one that is on cannot be clicked off
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(changes, (std::vector<bool>{true}));
    // The off toggles' check marks are neither drawn nor pressable.
    EXPECT_EQ(CollectWidgetDrawItems().size(), 4u);

    group.allowSwitchOff = true;
    // The same tap that was refused above now switches the last toggle off and leaves the group
    // with none on.
    Tap(At(0, 0));
    EXPECT_FALSE(group.AnyTogglesOn());

    auto& lone = Panel("Sound", nullptr, {150, 150}, {0, -500});
    lone.gameObject().AddComponent<Image>();
    auto& sound = lone.gameObject().AddComponent<Toggle>();
    // Without a group each tap simply flips the toggle, so three taps from off end on.
    Tap(At(0, -500));
    Tap(At(0, -500));
    Tap(At(0, -500));
    EXPECT_TRUE(sound.isOn());
}

}  // namespace
