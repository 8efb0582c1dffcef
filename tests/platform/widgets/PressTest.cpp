// Presses: the top-most graphic under the finger decides (later sibling, deeper child, higher canvas), groups and
// covers block or let through, a click is a release over the pressed button, and presses stay held for the car.
#include <gtest/gtest.h>

#include "WidgetWorld.h"
#include "platform/input/Input.h"
#include "platform/input/InputScriptPlayer.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::WidgetWorld;

namespace {

// Screen pixels of a point given in canvas units from the canvas centre.
Vec2 At(float x, float y) { return {270.f + x * 0.5f, 480.f + y * 0.5f}; }

class Counter : public ComponentOf<Counter> {
public:
    int presses = 0;
    void Press() { ++presses; }
};

TEST_F(WidgetWorld, LaterSiblingIsOnTop) {
    int a = 0, b = 0;
    MakeButton("A", nullptr, {300, 300}, {0, 0}, &a);
    auto& bButton = MakeButton("B", nullptr, {300, 300}, {100, 0}, &b);
    Tap(At(50, 0));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    Tap(At(-100, 0));  // only A there
    EXPECT_EQ(a, 1);
    bButton.transform().SetAsFirstSibling();
    Tap(At(50, 0));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST_F(WidgetWorld, DeeperChildIsOnTopOfItsParent) {
    int parent = 0, child = 0;
    auto& p = MakeButton("Parent", nullptr, {600, 600}, {0, 0}, &parent);
    MakeButton("Child", &p.gameObject(), {100, 100}, {0, 0}, &child);
    Tap(At(0, 0));
    Tap(At(200, 200));
    EXPECT_EQ(child, 1);
    EXPECT_EQ(parent, 1);
}

TEST_F(WidgetWorld, HigherCanvasSortOrderIsOnTopWhateverTheOrderOfMaking) {
    int low = 0, high = 0;
    MakeButton("OnFirst", nullptr, {300, 300}, {0, 0}, &low);
    auto& second = Create("Second");
    auto& secondCanvas = second.AddComponent<Canvas>();
    MakeButton("OnSecond", &second, {300, 300}, {0, 0}, &high);
    secondCanvas.sortingOrder = -1;
    Tap(At(0, 0));
    EXPECT_EQ(low, 1);
    secondCanvas.sortingOrder = 5;
    Tap(At(0, 0));
    EXPECT_EQ(high, 1);
    // A camera canvas is under every overlay, whatever its order.
    secondCanvas.renderMode = CanvasRenderMode::ScreenSpaceCamera;
    secondCanvas.sortingOrder = 100;
    Tap(At(0, 0));
    EXPECT_EQ(low, 2);
    EXPECT_EQ(engine().System<WidgetSystem>().CanvasesInDrawOrder().front(), &secondCanvas);
}

TEST_F(WidgetWorld, ACoveringPanelBlocksUnlessItLetsPressesThrough) {
    int clicks = 0;
    MakeButton("Start", nullptr, {300, 300}, {0, 0}, &clicks);
    auto& cover = Panel("Cover", nullptr, {1080, 1920});
    auto& coverImage = cover.gameObject().AddComponent<Image>();
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 0);
    coverImage.raycastTarget = false;
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetWorld, TheLabelOfAButtonPressesTheButton) {
    int clicks = 0;
    auto& b = MakeButton("Start", nullptr, {300, 120}, {0, 0}, &clicks);
    auto& label = Panel("Label", &b.gameObject(), {300, 120});
    label.gameObject().AddComponent<Text>().text = "START";
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetWorld, ANonInteractableGroupMakesButtonsBelowItUnpressable) {
    int below = 0, inside = 0, nested = 0;
    MakeButton("Underneath", nullptr, {1000, 1000}, {0, 0}, &below);
    auto& panel = Panel("Panel", nullptr, {800, 800});
    auto& group = panel.gameObject().AddComponent<CanvasGroup>();
    group.interactable = false;
    auto& b = MakeButton("Inside", &panel.gameObject(), {200, 200}, {-200, 0}, &inside);
    auto& holder = Panel("Holder", &panel.gameObject(), {200, 200}, {200, 0});
    holder.gameObject().AddComponent<CanvasGroup>().ignoreParentGroups = true;
    MakeButton("Nested", &holder.gameObject(), {200, 200}, {0, 0}, &nested);

    Tap(At(-200, 0));
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(below, 0);  // swallowed by the unpressable button, not passed to the one underneath
    EXPECT_FALSE(b.IsInteractable());
    EXPECT_EQ(engine().System<WidgetSystem>().SelectableAt(At(-200, 0)), &b);
    Tap(At(200, 0));
    EXPECT_EQ(nested, 1);  // a group that ignores its parents is interactable again

    group.interactable = true;
    group.blocksRaycasts = false;  // presses fall through the panel's graphics
    Tap(At(-200, 0));
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(below, 1);
}

TEST_F(WidgetWorld, AClickIsAReleaseOverThePressedButton) {
    int clicks = 0;
    auto& b = MakeButton("Buy", nullptr, {200, 200}, {0, 0}, &clicks);
    Drag(At(0, 0), At(400, 0), 3);  // slid off before letting go
    EXPECT_EQ(clicks, 0);
    Drag(At(0, 0), At(30, 0), 2);  // a wobble that stays on it
    EXPECT_EQ(clicks, 1);
    b.interactable = false;
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 1);
    b.interactable = true;
    b.gameObject().SetActive(false);
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetWorld, PressingAButtonIsAlsoAHeldFinger) {
    int clicks = 0;
    auto& b = MakeButton("Blower", nullptr, {200, 200}, {0, 0}, &clicks);
    input().PressPointer(3, At(0, 0));
    Step();
    EXPECT_TRUE(Input::IsHeld());
    EXPECT_TRUE(b.isPressed());
    input().ReleasePointer(3);
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b.isPressed());
}

TEST_F(WidgetWorld, ListenersWiredInATemplateCallTheCopysComponent) {
    ObjectTemplate& tmpl = engine().resources().CreateTemplate("CarButton");
    tmpl.root().AddComponent<RectTransform>().sizeDelta = {200, 200};
    tmpl.root().AddComponent<Image>();
    auto& counter = tmpl.root().AddComponent<Counter>();
    tmpl.root().AddComponent<Button>().onClick.AddListener(&counter, &Counter::Press);

    SceneObject& left = Instantiate(tmpl, canvasObject);
    left.GetComponent<RectTransform>()->SetAnchoredPosition({-300, 0});
    SceneObject& right = Instantiate(tmpl, canvasObject);
    right.GetComponent<RectTransform>()->SetAnchoredPosition({300, 0});
    Tap(At(-300, 0));
    EXPECT_EQ(left.GetComponent<Counter>()->presses, 1);
    EXPECT_EQ(right.GetComponent<Counter>()->presses, 0);
    EXPECT_EQ(counter.presses, 0);

    Destroy(left.GetComponent<Counter>());
    Step();
    Tap(At(-300, 0));  // the listener's component is gone: nothing happens, nothing breaks
    EXPECT_EQ(right.GetComponent<Counter>()->presses, 0);
}

TEST_F(WidgetWorld, AButtonScrolledOutOfAMaskIsNotPressable) {
    int clicks = 0;
    auto& viewport = Panel("Viewport", nullptr, {400, 400});
    viewport.gameObject().AddComponent<RectMask2D>();
    MakeButton("Hidden", &viewport.gameObject(), {200, 200}, {500, 0}, &clicks);
    Tap(At(500, 0));
    EXPECT_EQ(clicks, 0);
    auto items = CollectWidgetDrawItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].clipped);
    EXPECT_EQ(items[0].clip, (Rect{170, 380, 200, 200}));
}

TEST_F(WidgetWorld, AnInputScriptPressesAWidgetByName) {
    int clicks = 0;
    MakeButton("StartButton", nullptr, {300, 150}, {-200, -600}, &clicks);
    MakeButton("Hidden", nullptr, {300, 150}, {0, 0}, nullptr).gameObject().SetActive(false);
    std::string error;
    auto script = InputScript::Parse("press 0.2 StartButton\npress 0.4 Hidden\n", "run.txt", &error);
    ASSERT_TRUE(script) << error;
    engine().System<InputScriptPlayer>().Play(*script);
    ScopedLogCapture log;
    RunSeconds(0.6f);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.Contains("no active widget named 'Hidden'"));
}

}  // namespace
