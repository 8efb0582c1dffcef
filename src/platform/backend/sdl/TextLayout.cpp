/*
 * Turns a string into glyph quads in two stages: the text is broken into lines measured in bake
 * pixels, then the lines are scaled, aligned and turned into quads in screen pixels. With
 * shrinking on, the first stage is repeated at smaller sizes until the block fits or a third of
 * the asked size is reached. Measuring and drawing step along a line with the same advance helper,
 * kerning included. Nothing is kept between calls and the atlas is only read.
 */
#include "platform/backend/sdl/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace Tavrix::Platform {

namespace {
struct Line {
    std::size_t begin = 0, end = 0;  // [begin, end) of the text, trailing spaces excluded
    float width = 0;                 // bake pixels
};

// A `next` of 0 marks the end of a run, so the last letter of a line gets no kerning.
float Advance(const UiAtlas& atlas, char32_t c, char32_t next) {
    const Glyph* g = atlas.FindGlyph(c);
    float a = g ? g->advance : 0.f;
    if (next) a += atlas.Kerning(c, next);
    return a;
}

float RunWidth(const UiAtlas& atlas, std::u32string_view text, std::size_t begin, std::size_t end) {
    float w = 0;
    for (std::size_t i = begin; i < end; ++i) w += Advance(atlas, text[i], i + 1 < end ? text[i + 1] : 0);
    return w;
}

// Breaks the text into lines no wider than `maxWidth` bake pixels (0 = no limit); a word longer than a line is
// broken between letters.
std::vector<Line> BreakLines(const UiAtlas& atlas, std::u32string_view text, float maxWidth) {
    std::vector<Line> lines;
    std::size_t start = 0;
    // `<=` lets empty text give one empty line, and "a\n" give a second one at [2, 2).
    while (start <= text.size()) {
        std::size_t stop = text.find(U'\n', start);
        if (stop == std::u32string_view::npos) stop = text.size();
        // One paragraph: [start, stop).
        std::size_t lineBegin = start;
        while (true) {
            std::size_t i = lineBegin, lastBreak = std::u32string_view::npos;
            float w = 0;
            bool overflowed = false;
            for (; i < stop; ++i) {
                float a = Advance(atlas, text[i], i + 1 < stop ? text[i + 1] : 0);
                if (text[i] == U' ') lastBreak = i;
                // Spaces may hang over the limit, and a line's first letter is taken however wide
                // it is, so each pass moves forward. With a limit of 25 and advances of 10, "ab
                // cd" overflows at 'c' and breaks at the space, giving [0, 2) and [3, 5).
                if (maxWidth > 0 && w + a > maxWidth && text[i] != U' ' && i > lineBegin) {
                    overflowed = true;
                    break;
                }
                w += a;
            }
            if (!overflowed) {
                std::size_t end = stop;
                while (end > lineBegin && text[end - 1] == U' ') --end;
                lines.push_back({lineBegin, end, RunWidth(atlas, text, lineBegin, end)});
                break;
            }
            // A space at the very start of the line is no use as a break, since it would leave an
            // empty line; the word is then split at `i`.
            std::size_t end = (lastBreak != std::u32string_view::npos && lastBreak > lineBegin) ? lastBreak : i;
            std::size_t next = end;
            while (next < stop && text[next] == U' ') ++next;
            std::size_t trimmed = end;
            while (trimmed > lineBegin && text[trimmed - 1] == U' ') --trimmed;
            // Measured afresh because `w` also holds the trailing spaces and the kerning across
            // the break.
            lines.push_back({lineBegin, trimmed, RunWidth(atlas, text, lineBegin, trimmed)});
            lineBegin = next;
            if (lineBegin >= stop) break;
        }
        start = stop + 1;
    }
    return lines;
}
}  // namespace

TextLayoutResult LayoutText(const UiAtlas& atlas, std::u32string_view text, const TextBox& box,
                            const TextStyle& style) {
    TextLayoutResult result;
    if (style.pixelSize <= 0.f) return result;
    const float lineBake = (atlas.ascent() + atlas.descent() + atlas.lineGap()) * std::max(0.1f, style.lineSpacing);

    float size = style.pixelSize;
    std::vector<Line> lines;
    // Each try takes 12% off the size, so the floor of a third comes on the ninth step and twelve
    // tries are enough.
    for (int attempt = 0; attempt < 12; ++attempt) {
        float scale = size / UiAtlas::kBakePixels;
        // Lines are measured in bake pixels, so the box is brought to that unit; a smaller size
        // lets more letters on a line.
        float maxWidth = style.wrap && box.width > 0 ? box.width / scale : 0.f;
        lines = BreakLines(atlas, text, maxWidth);
        if (!style.shrinkToFit) break;
        float widest = 0;
        for (const Line& l : lines) widest = std::max(widest, l.width);
        // The last line has no gap below it.
        float height = (static_cast<float>(lines.size()) * lineBake - atlas.lineGap()) * scale;
        bool fits =
            (box.width <= 0 || widest * scale <= box.width + 0.5f) && (box.height <= 0 || height <= box.height + 0.5f);
        if (fits || size <= style.pixelSize / 3.f) break;
        size = std::max(style.pixelSize / 3.f, size * 0.88f);
    }

    const float scale = size / UiAtlas::kBakePixels;
    const float lineHeight = lineBake * scale;
    const float blockHeight = static_cast<float>(lines.size()) * lineHeight - atlas.lineGap() * scale;
    float top = box.y;
    if (style.vertical == TextVAlign::Middle) top = box.y + (box.height - blockHeight) * 0.5f;
    if (style.vertical == TextVAlign::Bottom) top = box.y + box.height - blockHeight;

    result.pixelSize = size;
    result.lineCount = static_cast<int>(lines.size());
    result.height = blockHeight;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float width = line.width * scale;
        result.width = std::max(result.width, width);
        float pen = box.x;
        if (style.horizontal == TextHAlign::Center) pen = box.x + (box.width - width) * 0.5f;
        if (style.horizontal == TextHAlign::Right) pen = box.x + box.width - width;
        // Whole pixels for the baseline keep small text steady as things move.
        float baseline = std::round(top + static_cast<float>(li) * lineHeight + atlas.ascent() * scale);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph* g = atlas.FindGlyph(text[i]);
            if (!g) continue;
            // Glyphs without a picture, such as the space, only move the pen.
            if (g->rect.w > 0) {
                GlyphQuad q;
                q.x0 = pen + g->xOffset * scale;
                q.y0 = baseline + g->yOffset * scale;
                q.x1 = q.x0 + static_cast<float>(g->rect.w) * scale;
                q.y1 = q.y0 + static_cast<float>(g->rect.h) * scale;
                q.uv = g->rect;
                result.quads.push_back(q);
            }
            pen += Advance(atlas, text[i], i + 1 < line.end ? text[i + 1] : 0) * scale;
        }
    }
    return result;
}

}  // namespace Tavrix::Platform
