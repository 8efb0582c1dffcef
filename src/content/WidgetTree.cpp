/*
 * Builds a tree of scene objects from a tree of WidgetNode descriptions. BuildWidgets creates the
 * root object, puts the InterfaceBindings on it and hands both to BuildNode, which places the
 * object, adds the components of the node's kind and its optional extras, and then calls itself
 * for the children. One bindings object is shared by the whole tree and collects the objects whose
 * names mark them for binding. The functions at the top supply common placements, text, and a
 * label colour that reads on a given fill.
 */
#include "content/WidgetTree.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Resources.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/SnapPagedScrollView.h"
#include "platform/widgets/Toggle.h"
#include "ui/ToggleController.h"

namespace Tavrix::Content {

using namespace Platform;

// The anchors span the whole parent and the size is added to that span, so a margin counts twice:
// Fill(6) gives -12, which makes the child of a 100-wide parent 88 wide, 6 in from each side.
WidgetRect Fill(float margin) { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * margin, -2 * margin}}; }
WidgetRect At(float x, float y, float width, float height, Vec2 anchor) {
    return {anchor, anchor, {0.5f, 0.5f}, {x, y}, {width, height}};
}
// Stretches over the parent's width, with the pivot on the band's own top edge, so `y` moves that
// edge and a change of height leaves it in place. BottomBand mirrors this at the lower edge.
WidgetRect TopBand(float height, float y) { return {{0, 1}, {1, 1}, {0.5f, 1.f}, {0, y}, {0, height}}; }
WidgetRect BottomBand(float height, float y) { return {{0, 0}, {1, 0}, {0.5f, 0.f}, {0, y}, {0, height}}; }

Text& AddText(SceneObject& o, const std::string& text, int size, TextAnchor align, const Color& color) {
    auto& label = o.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.alignment = align;
    label.color = color;
    // Text takes no pointer hits, so a press on a button's label reaches the image behind it.
    label.raycastTarget = false;
    return label;
}

namespace {
// Each channel is converted from sRGB to linear light before weighting. The weights add up to 1,
// so black gives 0 and white gives 1.
float RelativeLuminance(const Color& c) {
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
}  // namespace

// The order of the arguments does not matter, since the lighter colour goes on top. The result
// runs from 1 for equal luminance to 21 for white against black (1.05 / 0.05); the added 0.05 also
// keeps the divisor above zero.
float ContrastRatio(const Color& a, const Color& b) {
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color LabelColorOn(const Color& fill) {
    // White reads on the interface's dark and saturated fills; on a light one, such as the amber of the start and
    // restart buttons, it all but vanishes, and the panels' dark ink takes its place.
    const Color ink = Color::Hex(0x2b2d42);
    // White wins as soon as it reaches the threshold, even where the ink would contrast more.
    return ContrastRatio(Color::White(), fill) >= kLightLabelContrast ? Color::White() : ink;
}

namespace {

void Apply(RectTransform& rt, const WidgetRect& r) {
    rt.anchorMin = r.anchorMin;
    rt.anchorMax = r.anchorMax;
    rt.pivot = r.pivot;
    rt.sizeDelta = r.size;
    rt.SetAnchoredPosition(r.position);
}

// Shared by the kinds that draw a background. The returned reference lets a caller override what
// the node says, as Slider does with the colour and Scroll with raycastTarget.
Image& AddImage(SceneObject& o, const WidgetNode& n) {
    auto& image = o.AddComponent<Image>();
    image.color = n.color;
    if (!n.sprite.empty()) image.SetSprite(n.sprite);
    if (n.filled) image.type = ImageType::Filled;
    if (n.fillsHorizontally) image.fillMethod = FillMethod::Horizontal;
    image.raycastTarget = n.raycastTarget;
    return image;
}

// Needs an object that already has a RectTransform, as those from CreateUIObject are used here.
// The order matters at the end: children are built and the object is bound before it may be
// switched off.
void BuildNode(const WidgetNode& n, SceneObject& o, InterfaceBindings& bindings) {
    Apply(*o.GetComponent<RectTransform>(), n.rect);
    if (!n.tag.empty()) o.tag = n.tag;
    o.layer = 5;  // the interface layer
    switch (n.kind) {
        case WidgetKind::Group:
            break;
        case WidgetKind::Canvas: {
            auto& canvas = o.AddComponent<Canvas>();
            canvas.sortingOrder = n.sortingOrder;
            break;
        }
        case WidgetKind::Image:
            AddImage(o, n);
            break;
        case WidgetKind::Text:
            AddText(o, n.text, n.fontSize, n.align, n.color);
            break;
        case WidgetKind::Button: {
            // The node is const and may have raycastTarget off, so a copy is changed: the image
            // has to take pointer hits for the button to be pressed.
            WidgetNode look = n;
            look.raycastTarget = true;
            AddImage(o, look);
            o.AddComponent<Button>();
            break;
        }
        case WidgetKind::Slider: {
            // The node's colour belongs to the fill bar; the track behind it gets a fixed dark
            // tint instead.
            AddImage(o, n).color = Color::Hex(0x2b2d42, 0.6f);
            auto& slider = o.AddComponent<Slider>();
            SceneObject& fill = CreateUIObject("Fill", &o);
            auto& fillRect = *fill.GetComponent<RectTransform>();
            Apply(fillRect, {{0, 0}, {1, 1}, {0.f, 0.5f}, {0, 0}, {0, 0}});
            fill.AddComponent<Image>().color = n.color;
            slider.fillRect = &fillRect;
            // The slider only displays a value; the player cannot drag it.
            slider.interactable = false;
            break;
        }
        case WidgetKind::Toggle: {
            WidgetNode look = n;
            look.raycastTarget = true;
            AddImage(o, look);
            auto& toggle = o.AddComponent<Toggle>();
            SceneObject& check = CreateUIObject("Checkmark", &o);
            Apply(*check.GetComponent<RectTransform>(), Fill(12.f));
            auto& mark = check.AddComponent<Image>();
            // A tick, so a switched-off box reads as an empty box to tick rather than a blank tile.
            mark.SetSprite("Check");
            mark.color = Color::Hex(0x2ec27e);
            toggle.graphic = &mark;
            break;
        }
        case WidgetKind::Scroll: {
            AddImage(o, n).raycastTarget = true;
            auto& scroll = o.AddComponent<ScrollView>();
            SceneObject& content = CreateUIObject("Content", &o);
            // The content hangs from the top edge of the view with its pivot there, so added
            // height extends it downwards. It starts exactly as tall as the view, which serves as
            // its own viewport.
            Apply(*content.GetComponent<RectTransform>(), {{0, 1}, {1, 1}, {0.5f, 1.f}, {0, 0}, {0, n.rect.size.y}});
            scroll.content = content.GetComponent<RectTransform>();
            scroll.viewport = o.GetComponent<RectTransform>();
            scroll.horizontal = false;
            break;
        }
        case WidgetKind::Switch: {
            WidgetNode look = n;
            look.raycastTarget = true;
            Image& track = AddImage(o, look);
            auto& button = o.AddComponent<Button>();
            // The knob is as tall as the track less a margin; the icons sit at the ends the knob leaves free.
            const float margin = 8.f;
            // For a 200 by 80 switch the knob is 80 - 16 = 64 wide, the icon text size is 25 (25.6
            // cut off) and the icons stand at x -50 and 50. The lower bound of 0 covers tracks
            // less than 16 high.
            const float knobSize = std::max(0.f, n.rect.size.y - 2.f * margin);
            auto icon = [&](const char* name, const char* text, float x) -> SceneObject& {
                SceneObject& i = CreateUIObject(name, &o);
                Apply(*i.GetComponent<RectTransform>(), At(x, 0.f, knobSize, knobSize));
                AddText(i, text, static_cast<int>(knobSize * 0.4f), TextAnchor::MiddleCenter, Color::White());
                i.AddComponent<CanvasGroup>();
                return i;
            };
            SceneObject& onIcon = icon("OnIcon", "ON", -0.25f * n.rect.size.x);
            SceneObject& offIcon = icon("OffIcon", "OFF", 0.25f * n.rect.size.x);
            offIcon.GetComponent<Text>()->color = Color::Hex(0x2b2d42);
            SceneObject& knob = CreateUIObject("Handle", &o);
            Apply(*knob.GetComponent<RectTransform>(), At(0.f, 0.f, knobSize, knobSize));
            knob.AddComponent<Image>().color = Color::White();
            // The knob lets presses through to the track, whose object carries the Button.
            knob.GetComponent<Image>()->raycastTarget = false;

            // The controller works on the parts made above through pointers, so they have to exist
            // first; the button's click then calls its Switching.
            auto& control = o.AddComponent<ToggleController>();
            control.offColorBg = n.color;
            control.toggleBgImage = &track;
            control.toggle = o.GetComponent<RectTransform>();
            control.handle = &knob;
            control.handleOffset = margin;
            control.onIcon = &onIcon;
            control.offIcon = &offIcon;
            control.speed = 1.f;
            button.onClick.AddListener(&control, &ToggleController::Switching);
            break;
        }
        case WidgetKind::PagedScroll: {
            AddImage(o, n).raycastTarget = true;
            auto& paged = o.AddComponent<SnapPagedScrollView>();
            SceneObject& content = CreateUIObject("Content", &o);
            Apply(*content.GetComponent<RectTransform>(), Fill());
            paged.content = content.GetComponent<RectTransform>();
            SceneObject& pagination = CreateUIObject("Pagination", &o);
            // The row lies outside the view: its lower edge is 50 below the view's bottom edge
            // and, being 40 high, its upper edge is 10 below.
            Apply(*pagination.GetComponent<RectTransform>(), BottomBand(40.f, -50.f));
            paged.paginationContainer = &pagination;
            // The page dots stand in a centred row.
            auto& dots = pagination.AddComponent<HorizontalLayoutGroup>();
            dots.spacing = 18.f;
            dots.childForceExpandWidth = dots.childForceExpandHeight = false;
            dots.childAlignment = TextAnchor::MiddleCenter;
            if (!n.pageTemplate.empty()) paged.pageTemplate = Resources::LoadTemplate(n.pageTemplate);
            if (!n.toggleTemplate.empty()) paged.paginationToggleTemplate = Resources::LoadTemplate(n.toggleTemplate);
            break;
        }
    }
    // These extras do not depend on the kind, so a Group, which adds nothing in the switch, can
    // still be a row or be animated.
    if (n.canvasGroup) o.AddComponent<CanvasGroup>();
    if (n.row) o.AddComponent<HorizontalLayoutGroup>().spacing = n.rowSpacing;
    if (!n.animator.empty()) o.AddComponent<Animator>().SetController(n.animator);
    // A button's label is its first child, ahead of whatever the node lists.
    if (n.kind == WidgetKind::Button && !n.text.empty()) {
        SceneObject& label = CreateUIObject("Label", &o);
        Apply(*label.GetComponent<RectTransform>(), Fill(6.f));
        // A label colour given in the node takes precedence; otherwise it is chosen by contrast
        // with the button's own colour.
        AddText(label, n.text, n.fontSize, TextAnchor::MiddleCenter, n.labelColor.value_or(LabelColorOn(n.color)));
    }
    for (const auto& child : n.children) {
        SceneObject& c = CreateUIObject(child.name, &o);
        BuildNode(child, c, bindings);
    }
    // A lower-case first letter marks a name for binding: "startButton" would be bound, "Title"
    // would not. The empty check protects the access to the first character, and the cast is
    // needed because islower is undefined for negative char values.
    if (!n.name.empty() && std::islower(static_cast<unsigned char>(n.name[0]))) bindings.Bind(n.name, o);
    // Comes last so that a hidden panel is still complete, with its named children already bound.
    if (!n.active) o.SetActive(false);
}

}  // namespace

// `bindings` is an output: it is overwritten with a pointer to the component on the new root
// object. That component is added before BuildNode runs because nodes register themselves while
// they are being built.
SceneObject& BuildWidgets(const WidgetNode& root, SceneObject* parent, InterfaceBindings*& bindings) {
    SceneObject& o = CreateUIObject(root.name, parent);
    bindings = &o.AddComponent<InterfaceBindings>();
    BuildNode(root, o, *bindings);
    return o;
}

}  // namespace Tavrix::Content
