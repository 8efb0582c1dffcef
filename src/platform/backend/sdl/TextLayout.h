#pragma once
// Lays a string out in a rectangle with the atlas's glyphs: line breaks at '\n', word wrap at the rectangle's
// width, horizontal and vertical alignment, and shrinking to fit when asked. Coordinates are screen pixels with y
// growing downwards (the way text is read); the renderer turns them into GL's frame.
#include <string_view>
#include <vector>

#include "platform/backend/sdl/UiAtlas.h"

namespace Tavrix::Platform {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextStyle {
    float pixelSize = 24.f;
    TextHAlign horizontal = TextHAlign::Left;
    TextVAlign vertical = TextVAlign::Top;
    bool wrap = true;
    bool shrinkToFit = false;  // a string too big for the box is drawn smaller (down to a third of the size)
    float lineSpacing = 1.f;
};

struct TextBox {
    float x = 0, y = 0, width = 0, height = 0;  // top-left corner, y down
};

struct GlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // y down
    AtlasRect uv;
};

struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    float pixelSize = 0;  // the size used (smaller than asked when shrunk)
    float width = 0;      // of the widest line
    float height = 0;     // of all lines
    int lineCount = 0;
};

TextLayoutResult LayoutText(const UiAtlas& atlas, std::u32string_view text, const TextBox& box, const TextStyle& style);

}  // namespace Tavrix::Platform
