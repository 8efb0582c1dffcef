#pragma once
// One RGBA texture for the whole interface: the glyphs of DejaVu Sans as signed distance fields (in alpha; crisp at
// any size, and bold or outlined text is a threshold away), a white texel for flat colour, and the procedural
// sprites the widgets and world sprites name: distance-field shapes and icons (circles, panels, stars, a gear, a
// speaker…) tinted by the image's colour, and colour pictures (a coin, a car, a client's portrait, district
// badges). With everything in one texture a whole canvas is one draw call.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/sdl/PngImage.h"

namespace Tavrix::Platform {

struct AtlasRect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates, v from the top row
    int x = 0, y = 0, w = 0, h = 0;        // texels
};

struct Glyph {
    AtlasRect rect;
    float xOffset = 0, yOffset = 0;  // from the pen position to the box's top-left, bake pixels (y down)
    float advance = 0;
};

// A sprite drawn nine-sliced keeps `border` texels of each edge unstretched (0: stretched whole).
struct AtlasSprite {
    AtlasRect rect;
    float border = 0;
    bool sdf = false;  // alpha is a distance field (drawn with smooth edges at any size)
    // A picture whose neutral greys alone take the image's colour (a portrait's shirt), its other colours kept.
    bool tintsGreysOnly = false;
};

class UiAtlas {
public:
    static constexpr float kBakePixels = 48.f;  // glyph size the distance fields were made at
    static constexpr int kSdfPadding = 6;

    // Bakes the glyphs of the font file and the sprites. False (and why in `error`) when the font cannot be read.
    bool Build(const std::string& fontPath, std::string* error);

    const RgbaImage& image() const { return atlas; }
    const Glyph* FindGlyph(char32_t codepoint) const;
    // Pixels between two pens' positions beyond their advance, at bake size.
    float Kerning(char32_t left, char32_t right) const;
    float ascent() const { return ascent_; }    // bake pixels above the baseline
    float descent() const { return descent_; }  // bake pixels below it (positive)
    float lineGap() const { return lineGap_; }

    // A sprite by its exact name, as a widget's texture or a world sprite gives it ("coin", "speakeroff", "city");
    // any other name is a rounded panel (noted once in the log).
    const AtlasSprite& FindSprite(std::string_view name) const;
    // The atlas sprite that name draws; empty when it falls back to the panel.
    std::string_view SpriteNameFor(std::string_view name) const;
    const AtlasRect& white() const { return white_; }
    std::vector<std::string> spriteNames() const;

private:
    bool Place(int w, int h, AtlasRect& out);
    void AddSprites();
    AtlasSprite& AddSprite(const std::string& name, int w, int h, float border, bool sdf);
    // Distance (texels, positive inside) to a line of baked glyphs centred on the origin, `scale` texels a pixel.
    float TextDistance(std::u32string_view text, float scale, float x, float y) const;

    RgbaImage atlas;
    std::map<char32_t, Glyph> glyphs;
    std::map<std::uint64_t, float> kerning;
    std::map<std::string, AtlasSprite, std::less<>> sprites;
    mutable std::set<std::string, std::less<>> unknownNames;  // logged once each
    AtlasRect white_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
};

// Decodes UTF-8; malformed bytes come out as U+FFFD, so bad text never stops drawing.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace Tavrix::Platform
