#pragma once
// A widget tree written as data: nested nodes with a kind, a rectangle, a colour or text, and children. BuildWidgets
// turns a tree into interface objects. Every node whose name starts with a lower-case letter is an element the
// interface manager has a field for, and is bound under that name in the InterfaceBindings of the tree's root;
// capitalised names are decoration and layout.
#include <optional>
#include <string>
#include <vector>

#include "content/InterfaceBindings.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/widgets/Text.h"

namespace Tavrix::Content {

enum class WidgetKind {
    Group,       // a rectangle only
    Canvas,      // a canvas (camera-facing or overlay)
    Image,       // a coloured rectangle or sprite
    Text,        // a label
    Button,      // an image that can be pressed; `text` becomes its label child
    Slider,      // a track with a fill child
    Toggle,      // a box with a check mark child
    Scroll,      // a scroll view with a content child
    PagedScroll,  // a snapping paged scroll view with content and pagination children
    Switch        // a two-state switch: a track of `color` (off) with a sliding knob and an on and an off icon
};

struct WidgetRect {
    Platform::Vec2 anchorMin{0.5f, 0.5f};
    Platform::Vec2 anchorMax{0.5f, 0.5f};
    Platform::Vec2 pivot{0.5f, 0.5f};
    Platform::Vec2 position{0.f};
    Platform::Vec2 size{100.f, 100.f};
};

// Rectangles by the usual recipes.
WidgetRect Fill(float margin = 0.f);
WidgetRect At(float x, float y, float width, float height, Platform::Vec2 anchor = {0.5f, 0.5f});
WidgetRect TopBand(float height, float y = 0.f);
WidgetRect BottomBand(float height, float y = 0.f);

struct WidgetNode {
    std::string name;
    WidgetKind kind = WidgetKind::Group;
    WidgetRect rect;
    Platform::Color color = Platform::Color::White();
    std::string text;
    std::optional<Platform::Color> labelColor;  // a button's label; by default white or dark ink, whichever reads
    int fontSize = 40;
    Platform::TextAnchor align = Platform::TextAnchor::MiddleCenter;
    std::string sprite;
    bool active = true;
    bool canvasGroup = false;
    bool filled = false;  // a filled image (radial countdowns, progress bars)
    bool fillsHorizontally = false;  // a filled image that fills from the left (a bar) rather than round
    bool raycastTarget = false;
    // Children placed side by side, `rowSpacing` apart, the spare room shared between them (rows of segments).
    bool row = false;
    float rowSpacing = 0.f;
    std::string tag;
    int sortingOrder = 0;  // canvases
    std::string animator;  // an animator with this controller
    // Paged scroll views: the templates of a new page and of its pagination toggle, by resource name.
    std::string pageTemplate, toggleTemplate;
    std::vector<WidgetNode> children;
};

// How far apart two colours read, as the ratio of their relative luminances (1 for the same, 21 for black on white).
float ContrastRatio(const Platform::Color& a, const Platform::Color& b);
// The colour of a button's label on a button of `fill`: white where it stands out at least kLightLabelContrast
// from the fill (the green, grey, purple and red buttons, whose large labels read in white), else dark ink.
inline constexpr float kLightLabelContrast = 2.2f;
Platform::Color LabelColorOn(const Platform::Color& fill);

// Gives `o` a label that lets presses through to whatever lies under it.
Platform::Text& AddText(Platform::SceneObject& o, const std::string& text, int size, Platform::TextAnchor align,
                        const Platform::Color& color);

// Builds `root` under `parent` (or as a root of the active scene / of a template when parent is a template object)
// and binds every field of the tree in the InterfaceBindings added to the built root object.
Platform::SceneObject& BuildWidgets(const WidgetNode& root, Platform::SceneObject* parent,
                                    InterfaceBindings*& bindings);

}  // namespace Tavrix::Content
