#pragma once
// What the interface looks like this frame, for the window backend to draw and for tests to read: every visible
// image and text of every enabled canvas, bottom first, in screen pixels (origin bottom-left, y up).
#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"

namespace Tavrix::Platform {

struct WidgetDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    const Graphic* source = nullptr;  // valid until the end of the frame
    const SceneObject* object = nullptr;

    // Corners bottom-left, top-left, top-right, bottom-right (rotation and scale applied), and their bounds.
    std::array<Vec2, 4> corners{};
    Rect bounds;
    bool clipped = false;  // under a RectMask2D: draw only inside `clip`
    Rect clip;

    // The graphic's colour times its selectable's tint, with every canvas group's alpha multiplied in.
    Color color;
    // `color` times the sprite's own colour: what a plain quad of this image shows.
    Color tint;

    // Image.
    std::string sprite;   // sprite name, empty for none
    std::string texture;  // the sprite's texture name
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.f;
    int fillOrigin = 0;
    bool fillClockwise = true;

    // Text; fontSize is in screen pixels.
    std::string text;
    float fontSize = 0.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    std::string font;

    const Canvas* canvas = nullptr;
    float canvasScale = 1.f;
};

// Lays out the interface and lists what to draw. Items with nothing to show (zero alpha, empty text, an empty
// filled image) are left out.
std::vector<WidgetDrawItem> CollectWidgetDrawItems();

}  // namespace Tavrix::Platform
