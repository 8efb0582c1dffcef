// The layout pass lays out only what changed: each kind of change, over a few frames, leaves a tree exactly as a
// pass that lays out everything each frame leaves a twin of it; and a change marks only its element and the way up.
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "WidgetWorld.h"
#include "platform/core/Objects.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::WidgetWorld;

namespace {

// A panel stretched over its canvas with a corner badge (and a bar stretched inside it), a side tag, a vertical
// list of three rows and a meter (a slider with its fill).
struct Tree {
    RectTransform* root = nullptr;
    RectTransform* panel = nullptr;
    RectTransform* badge = nullptr;
    RectTransform* bar = nullptr;
    RectTransform* tag = nullptr;
    RectTransform* list = nullptr;
    VerticalLayoutGroup* group = nullptr;
    std::vector<RectTransform*> rows;
    Slider* meter = nullptr;
    RectTransform* fill = nullptr;
};

RectTransform& Element(const char* name, SceneObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                       Vec2 sizeDelta, Vec2 anchored) {
    auto& rt = *CreateUIObject(name, &parent).GetComponent<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.sizeDelta = sizeDelta;
    rt.SetAnchoredPosition(anchored);
    return rt;
}

Tree Build(SceneObject& canvasObject) {
    Tree t;
    t.root = canvasObject.GetComponent<RectTransform>();
    t.panel = &Element("Panel", canvasObject, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {10, -20});
    t.badge = &Element("Badge", t.panel->gameObject(), {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-20, -30});
    t.bar = &Element("Bar", t.badge->gameObject(), {0, 0}, {1, 0.5f}, {0.5f, 0}, {-10, 0}, {5, 4});
    t.tag = &Element("Tag", t.panel->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {120, 80}, {30, 0});
    t.list = &Element("List", t.panel->gameObject(), {0, 0}, {0, 0}, {0, 0}, {300, 400}, {50, 60});
    t.group = &t.list->gameObject().AddComponent<VerticalLayoutGroup>();
    t.group->spacing = 10;
    t.group->childForceExpandHeight = false;
    for (const char* name : {"Row0", "Row1", "Row2"}) {
        t.rows.push_back(&Element(name, t.list->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {}));
    }
    RectTransform& meter = Element("Meter", t.panel->gameObject(), {0, 1}, {0, 1}, {0, 1}, {400, 40}, {20, -20});
    t.fill = &Element("Fill", meter.gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {});
    t.meter = &meter.gameObject().AddComponent<Slider>();
    t.meter->fillRect = Ref<RectTransform>(t.fill);
    t.meter->SetValueWithoutNotify(0.25f);
    return t;
}

struct Seen {
    std::string name;
    Vec3 local;
    Rect rect, screen;
    Vec2 anchored;
};

// What the pass left: local positions and rectangles. Reading an anchored position or a screen rectangle brings
// an element in line with its anchors (any reader may, at any time), which would hide what a pass left behind, so
// `settled` adds those only at the end.
void Collect(SceneObject& o, std::vector<Seen>& out) {
    if (o.IsDestroyPending()) return;
    if (auto* rt = o.GetComponent<RectTransform>(); rt && o.activeInHierarchy()) {
        out.push_back({o.name, o.transform().localPosition(), rt->rect(), {}, {}});
    }
    for (const auto& child : o.children()) Collect(*child, out);
}

std::vector<Seen> Look(SceneObject& root, bool settled = false) {
    std::vector<Seen> seen;
    Collect(root, seen);
    if (!settled) return seen;
    std::size_t i = 0;
    std::function<void(SceneObject&)> read = [&](SceneObject& o) {
        if (o.IsDestroyPending()) return;
        if (auto* rt = o.GetComponent<RectTransform>(); rt && o.activeInHierarchy()) {
            seen[i].screen = rt->screenRect();
            seen[i++].anchored = rt->anchoredPosition();
        }
        for (const auto& child : o.children()) read(*child);
    };
    read(root);
    return seen;
}

void ExpectSame(const std::vector<Seen>& got, const std::vector<Seen>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].local, want[i].local);
        EXPECT_EQ(got[i].rect, want[i].rect);
        EXPECT_EQ(got[i].screen, want[i].screen);
        EXPECT_EQ(got[i].anchored, want[i].anchored);
    }
}

using Change = std::function<void(Tree&, InputSystem&)>;

struct ChangeCase {
    const char* name;
    // One change a frame.
    std::vector<Change> frames;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class IncrementalLayout : public WidgetWorld, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(IncrementalLayout, EndsWhereAFullPassEachFrameEnds) {
    // Twins on two canvases: the first is laid out as the widget system does, the second whole on every pass.
    SceneObject& fullObject = Create("Canvas");
    fullObject.AddComponent<Canvas>();
    Tree quick = Build(*canvasObject);
    Tree full = Build(fullObject);
    auto stepBoth = [&] {
        full.root->MarkLayoutStaleBelow();
        Step();
    };
    for (int i = 0; i < 3; ++i) stepBoth();
    ExpectSame(Look(*canvasObject), Look(fullObject));

    for (const Change& change : GetParam().frames) {
        change(quick, input());
        change(full, input());
        stepBoth();
        ExpectSame(Look(*canvasObject), Look(fullObject));
    }
    ExpectSame(Look(*canvasObject, true), Look(fullObject, true));
    // And a full pass now finds nothing left to do.
    const std::vector<Seen> before = Look(*canvasObject, true);
    quick.root->MarkLayoutStaleBelow();
    stepBoth();
    ExpectSame(Look(*canvasObject, true), before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, IncrementalLayout,
    ::testing::Values(
        ChangeCase{"Anchor", {[](Tree& t, InputSystem&) {
                       t.badge->anchorMin = t.badge->anchorMax = Vec2{0, 1};
                   }}},
        ChangeCase{"StretchAnchor", {[](Tree& t, InputSystem&) {
                       t.bar->anchorMax = Vec2{0.5f, 1};
                   }}},
        ChangeCase{"Offset", {[](Tree& t, InputSystem&) {
                       t.badge->SetOffsetMin({-400, -250});
                   }}},
        ChangeCase{"Pivot", {[](Tree& t, InputSystem&) {
                       t.tag->pivot = Vec2{1, 0};
                   }}},
        ChangeCase{"Size", {[](Tree& t, InputSystem&) {
                       t.badge->sizeDelta = Vec2{260, 140};
                   }}},
        ChangeCase{"Scale", {[](Tree& t, InputSystem&) {
                       t.tag->transform().SetLocalScale({2, 0.5f, 1});
                   }}},
        ChangeCase{"ParentResize", {[](Tree& t, InputSystem&) {
                       t.panel->sizeDelta = Vec2{-300, -50};
                   }}},
        ChangeCase{"ScreenResize", {[](Tree&, InputSystem& input) { input.SetScreenSize(720, 1280); }}},
        // The bar is away while its parent changes, and comes back to the new rectangle.
        ChangeCase{"Active",
                   {[](Tree& t, InputSystem&) { t.bar->gameObject().SetActive(false); },
                    [](Tree& t, InputSystem&) {
                        t.badge->sizeDelta = Vec2{320, 60};
                    },
                    [](Tree& t, InputSystem&) { t.bar->gameObject().SetActive(true); }}},
        // Moved by hand, then its parent changes a frame later: it keeps the place it was moved to from its
        // anchors, as it would had every frame been laid out.
        ChangeCase{"MovedThenParentResized",
                   {[](Tree& t, InputSystem&) {
                        t.tag->transform().SetLocalPosition({-300, 40, 0});
                    },
                    [](Tree& t, InputSystem&) {
                        t.panel->sizeDelta = Vec2{-500, -200};
                    }}},
        ChangeCase{"ReparentedUnderAnotherRectangle",
                   {[](Tree& t, InputSystem&) { t.tag->transform().SetParent(&t.badge->transform(), false); }}},
        ChangeCase{"ChildAddedToGroup", {[](Tree& t, InputSystem&) {
                       Element("Row3", t.list->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 70}, {});
                   }}},
        ChangeCase{"ChildRemovedFromGroup", {[](Tree& t, InputSystem&) { Destroy(&t.rows[1]->gameObject()); }}},
        ChangeCase{"ChildHiddenInGroup", {[](Tree& t, InputSystem&) { t.rows[0]->gameObject().SetActive(false); }}},
        ChangeCase{"ChildOfGroupResized", {[](Tree& t, InputSystem&) {
                       t.rows[2]->sizeDelta = Vec2{100, 90};
                   }}},
        ChangeCase{"ChildOfGroupMovedByHand", {[](Tree& t, InputSystem&) {
                       t.rows[1]->transform().SetLocalPosition({70, 20, 0});
                   }}},
        ChangeCase{"ChildOfGroupReanchored", {[](Tree& t, InputSystem&) {
                       t.rows[0]->anchorMin = t.rows[0]->anchorMax = Vec2{1, 0};
                   }}},
        ChangeCase{"ChildOfGroupPivot", {[](Tree& t, InputSystem&) {
                       t.rows[2]->pivot = Vec2{0, 1};
                   }}},
        ChangeCase{"ChildrenOfGroupReordered",
                   {[](Tree& t, InputSystem&) { t.rows[2]->transform().SetAsFirstSibling(); }}},
        ChangeCase{"GroupSpacing", {[](Tree& t, InputSystem&) { t.group->spacing = 35; }}},
        // Settings changed one a frame: each is seen.
        ChangeCase{"GroupSettings",
                   {[](Tree& t, InputSystem&) { t.group->padding.top = 25; },
                    [](Tree& t, InputSystem&) { t.group->childAlignment = TextAnchor::LowerRight; },
                    [](Tree& t, InputSystem&) { t.group->reverseArrangement = true; },
                    [](Tree& t, InputSystem&) { t.group->childControlWidth = true; }}},
        ChangeCase{"SliderRange", {[](Tree& t, InputSystem&) { t.meter->maxValue = 0.5f; }}},
        ChangeCase{"SliderFillMovedByHand", {[](Tree& t, InputSystem&) {
                       t.fill->anchorMax = Vec2{0.9f, 1};
                   }}},
        ChangeCase{"GroupAdded",
                   {[](Tree& t, InputSystem&) { t.badge->gameObject().AddComponent<HorizontalLayoutGroup>(); }}},
        ChangeCase{"GroupDisabled", {[](Tree& t, InputSystem&) {
                       t.group->SetEnabled(false);
                       t.rows[0]->sizeDelta = Vec2{40, 40};
                   }}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

class LayoutMarking : public WidgetWorld {};

TEST_F(LayoutMarking, AChangeMarksOnlyItsElementAndTheWayUp) {
    Tree t = Build(*canvasObject);
    Step();
    // Settled: nothing is marked, the list with its group included.
    for (RectTransform* rt : {t.root, t.panel, t.badge, t.bar, t.tag, t.list, t.rows[0], t.rows[1], t.rows[2]}) {
        const auto m = rt->TakeLayoutMarks();
        EXPECT_FALSE(m.self || m.below || m.all) << rt->name();
    }
    Step();

    t.bar->sizeDelta = Vec2{-40, 10};
    const auto bar = t.bar->TakeLayoutMarks();
    EXPECT_TRUE(bar.self);
    EXPECT_FALSE(bar.all);
    EXPECT_TRUE(t.badge->TakeLayoutMarks().below);
    EXPECT_TRUE(t.panel->TakeLayoutMarks().below);
    EXPECT_FALSE(t.tag->TakeLayoutMarks().self);

    // The same value again is no change.
    Step();
    t.bar->sizeDelta = Vec2{-40, 10};
    t.tag->SetAnchoredPosition(t.tag->anchoredPosition());
    EXPECT_FALSE(t.bar->TakeLayoutMarks().self);
    EXPECT_FALSE(t.tag->TakeLayoutMarks().self);
}

// A toggle puts its check mark's alpha right on every pass, as it did when everything was laid out each frame,
// also on an object without a RectTransform of its own.
TEST_F(LayoutMarking, ComponentsThatLayOutMoreRunOnEveryPass) {
    Tree t = Build(*canvasObject);
    SceneObject& plain = t.tag->gameObject().AddChild("Plain");
    auto& check = CreateUIObject("Check", &plain).AddComponent<Image>();
    auto& toggle = plain.AddComponent<Toggle>();
    toggle.graphic = Ref<Graphic>(&check);
    toggle.SetIsOnWithoutNotify(true);
    Step();
    Step();
    check.rendererAlpha = 0.25f;
    Step();
    EXPECT_EQ(check.rendererAlpha, 1.f);
}

}  // namespace
