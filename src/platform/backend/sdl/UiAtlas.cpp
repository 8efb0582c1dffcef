#include "platform/backend/sdl/UiAtlas.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace Tavrix::Platform {

namespace {
constexpr int kAtlasWidth = 1024;
constexpr int kGap = 2;               // texels between neighbours so filtering never bleeds
constexpr float kSpriteSpread = 8.f;  // texels of distance field either side of a sprite's edge

std::vector<char32_t> BakedCodepoints() {
    std::vector<char32_t> out;
    for (char32_t c = 0x20; c <= 0x7E; ++c) out.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) out.push_back(c);
    for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190,
                       0x2191, 0x2192, 0x2193, 0x2605, 0x2606, 0x2665, 0x2713, 0x2714, 0x00D7, 0xFFFD}) {
        out.push_back(c);
    }
    return out;
}

std::uint64_t PairKey(char32_t a, char32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

// Signed distance helpers, in texels, positive inside.
float RoundedBox(float px, float py, float hx, float hy, float r) {
    float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
    float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
    float inside = std::min(std::max(qx, qy), 0.f);
    return -(outside + inside - r);
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.f, 1.f);
    return std::hypot(wx - vx * t, wy - vy * t);
}

// Distance to a closed polygon, positive inside (even-odd rule).
float PolygonDistance(float px, float py, const std::vector<std::array<float, 2>>& poly) {
    float best = 1e9f;
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto& a = poly[i];
        const auto& b = poly[j];
        best = std::min(best, SegmentDistance(px, py, a[0], a[1], b[0], b[1]));
        if ((a[1] > py) != (b[1] > py) && px < (b[0] - a[0]) * (py - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
    }
    return inside ? best : -best;
}

std::uint8_t SdfByte(float distance) {
    return static_cast<std::uint8_t>(std::clamp(128.f + distance * (127.f / kSpriteSpread), 0.f, 255.f));
}
}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        std::size_t extra = byte < 0x80           ? 0
                            : (byte >> 5) == 0x6  ? 1
                            : (byte >> 4) == 0xE  ? 2
                            : (byte >> 3) == 0x1E ? 3
                                                  : 9;
        if (extra == 9 || i + extra >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? byte : static_cast<char32_t>(byte & (0x3F >> extra));
        bool ok = true;
        for (std::size_t k = 1; k <= extra && ok; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

bool UiAtlas::Place(int w, int h, AtlasRect& out) {
    if (w + kGap > kAtlasWidth) return false;
    if (shelfX + w + kGap > kAtlasWidth) {
        shelfY += shelfHeight + kGap;
        shelfX = 0;
        shelfHeight = 0;
    }
    while (shelfY + h + kGap > atlas.height) {
        // Grow downwards; texture coordinates are worked out once everything is placed.
        atlas.height *= 2;
        atlas.rgba.resize(static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height) * 4, 0);
        for (std::size_t p = 0; p < atlas.rgba.size(); p += 4) {
            if (atlas.rgba[p + 3] == 0) atlas.rgba[p] = atlas.rgba[p + 1] = atlas.rgba[p + 2] = 255;
        }
    }
    out.x = shelfX + kGap / 2;
    out.y = shelfY + kGap / 2;
    out.w = w;
    out.h = h;
    shelfX += w + kGap;
    shelfHeight = std::max(shelfHeight, h);
    return true;
}

bool UiAtlas::Build(const std::string& fontPath, std::string* error) {
    std::ifstream in(fontPath, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        if (error) *error = "cannot read the font file " + fontPath;
        return false;
    }

    atlas.width = kAtlasWidth;
    atlas.height = 1024;
    // White with no coverage: filtering at a glyph's edge fades its alpha, never its colour.
    atlas.rgba.assign(static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height) * 4, 255);
    for (std::size_t p = 3; p < atlas.rgba.size(); p += 4) atlas.rgba[p] = 0;
    glyphs.clear();
    sprites.clear();
    kerning.clear();
    shelfX = shelfY = shelfHeight = 0;

    Place(4, 4, white_);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            atlas.rgba[(static_cast<std::size_t>(white_.y + y) * kAtlasWidth + static_cast<std::size_t>(white_.x + x)) *
                           4 +
                       3] = 255;
        }
    }

    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * scale;
    descent_ = static_cast<float>(-descent) * scale;
    lineGap_ = static_cast<float>(gap) * scale;

    const std::vector<char32_t> codepoints = BakedCodepoints();
    for (char32_t cp : codepoints) {
        if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0 && cp != 0x20) continue;
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &advance, &lsb);
        Glyph g;
        g.advance = static_cast<float>(advance) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), kSdfPadding, 128,
                                                   128.f / static_cast<float>(kSdfPadding), &w, &h, &xoff, &yoff);
        if (sdf && w > 0 && h > 0) {
            if (!Place(w, h, g.rect)) {
                stbtt_FreeSDF(sdf, nullptr);
                continue;
            }
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    std::size_t at = (static_cast<std::size_t>(g.rect.y + y) * kAtlasWidth +
                                      static_cast<std::size_t>(g.rect.x + x)) *
                                     4;
                    atlas.rgba[at + 3] = sdf[y * w + x];
                }
            }
            g.xOffset = static_cast<float>(xoff);
            g.yOffset = static_cast<float>(yoff);
        }
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
        glyphs[cp] = g;
    }
    // Kerning for the pairs plain text meets most: letters, digits and punctuation of ASCII.
    for (char32_t a = 0x20; a <= 0x7E; ++a) {
        for (char32_t b = 0x20; b <= 0x7E; ++b) {
            int k = stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b));
            if (k != 0) kerning[PairKey(a, b)] = static_cast<float>(k) * scale;
        }
    }

    AddSprites();

    // Texture coordinates, now that the atlas has its final height.
    auto finish = [&](AtlasRect& r) {
        r.u0 = static_cast<float>(r.x) / static_cast<float>(atlas.width);
        r.v0 = static_cast<float>(r.y) / static_cast<float>(atlas.height);
        r.u1 = static_cast<float>(r.x + r.w) / static_cast<float>(atlas.width);
        r.v1 = static_cast<float>(r.y + r.h) / static_cast<float>(atlas.height);
    };
    finish(white_);
    // Sample the middle of the white block so filtering never reaches its edge.
    white_.u0 = white_.u1 = (static_cast<float>(white_.x) + 2.f) / static_cast<float>(atlas.width);
    white_.v0 = white_.v1 = (static_cast<float>(white_.y) + 2.f) / static_cast<float>(atlas.height);
    for (auto& [cp, g] : glyphs) finish(g.rect);
    for (auto& [name, s] : sprites) finish(s.rect);
    return true;
}

AtlasSprite& UiAtlas::AddSprite(const std::string& name, int w, int h, float border, bool sdf) {
    AtlasSprite& s = sprites[name];
    Place(w, h, s.rect);
    s.border = border;
    s.sdf = sdf;
    return s;
}

void UiAtlas::AddSprites() {
    auto forEach = [&](const AtlasSprite& s, const std::function<void(float, float, std::uint8_t*)>& shade) {
        for (int y = 0; y < s.rect.h; ++y) {
            for (int x = 0; x < s.rect.w; ++x) {
                std::uint8_t* p = &atlas.rgba[(static_cast<std::size_t>(s.rect.y + y) * kAtlasWidth +
                                               static_cast<std::size_t>(s.rect.x + x)) *
                                              4];
                // Centred coordinates, y up.
                shade(static_cast<float>(x) + 0.5f - static_cast<float>(s.rect.w) * 0.5f,
                      static_cast<float>(s.rect.h) * 0.5f - (static_cast<float>(y) + 0.5f), p);
            }
        }
    };
    auto sdfSprite = [&](const std::string& name, int size, float border, const std::function<float(float, float)>& d) {
        const AtlasSprite& s = AddSprite(name, size, size, border, true);
        forEach(s, [&](float x, float y, std::uint8_t* p) { p[3] = SdfByte(d(x, y)); });
    };

    const float r = 64.f - kSpriteSpread;  // the shapes' radius inside a 128-texel square
    sdfSprite("circle", 128, 0, [&](float x, float y) { return r - std::hypot(x, y); });
    sdfSprite("ring", 128, 0, [&](float x, float y) { return 9.f - std::fabs(std::hypot(x, y) - (r - 9.f)); });
    // A panel: its corners keep their size when stretched (nine-sliced).
    sdfSprite("panel", 64, 28,
              [&](float x, float y) { return RoundedBox(x, y, 32.f - kSpriteSpread, 32.f - kSpriteSpread, 16.f); });
    sdfSprite("pill", 64, 31,
              [&](float x, float y) { return RoundedBox(x, y, 32.f - kSpriteSpread, 32.f - kSpriteSpread, 24.f); });
    sdfSprite("square", 32, 0, [&](float x, float y) { return RoundedBox(x, y, 16.f, 16.f, 0.f) + 2.f; });
    {
        std::vector<std::array<float, 2>> star;
        for (int i = 0; i < 10; ++i) {
            float a = static_cast<float>(i) * 3.14159265f / 5.f;
            float rr = (i % 2 == 0) ? r : r * 0.45f;
            star.push_back({std::sin(a) * rr, std::cos(a) * rr - 3.f});
        }
        sdfSprite("star", 128, 0, [&](float x, float y) { return PolygonDistance(x, y, star); });
    }
    {
        std::vector<std::array<float, 2>> arrow = {{-r, 14}, {8, 14}, {8, 40}, {r, 0}, {8, -40}, {8, -14}, {-r, -14}};
        sdfSprite("arrow", 128, 0, [&](float x, float y) { return PolygonDistance(x, y, arrow); });
    }
    {
        std::vector<std::array<float, 2>> tri = {{0, r}, {r * 0.95f, -r * 0.8f}, {-r * 0.95f, -r * 0.8f}};
        sdfSprite("triangle", 128, 0, [&](float x, float y) { return PolygonDistance(x, y, tri); });
    }
    sdfSprite("check", 128, 0, [&](float x, float y) {
        float d = std::min(SegmentDistance(x, y, -40, 2, -12, -28), SegmentDistance(x, y, -12, -28, 42, 34));
        return 11.f - d;
    });
    sdfSprite("cross", 128, 0, [&](float x, float y) {
        float d = std::min(SegmentDistance(x, y, -36, -36, 36, 36), SegmentDistance(x, y, -36, 36, 36, -36));
        return 11.f - d;
    });
    sdfSprite("heart", 128, 0, [&](float x, float y) {
        // Two discs over a turned square.
        float a = r * 0.52f;
        float d1 = a - std::hypot(x + a * 0.72f, y - a * 0.45f);
        float d2 = a - std::hypot(x - a * 0.72f, y - a * 0.45f);
        float u = (x + y) * 0.7071f, v = (y - x) * 0.7071f;
        float d3 = RoundedBox(u + a * 0.05f, v + a * 0.05f, a * 0.95f, a * 0.95f, 4.f);
        d3 = std::min(d3, y + r * 0.9f);
        return std::max({d1, d2, std::min(d3, RoundedBox(x, y + a * 0.45f, a * 1.3f, a * 1.3f, 0.f))});
    });

    // Coloured pictures (not distance fields): a gold coin, and a soft round blob for particles and shadows.
    {
        const AtlasSprite& s = AddSprite("coin", 128, 128, 0, false);
        forEach(s, [&](float x, float y, std::uint8_t* p) {
            float d = std::hypot(x, y);
            float edge = std::clamp(62.f - d, 0.f, 1.f);
            float rim = std::clamp(d - 48.f, 0.f, 1.f) * std::clamp(52.f - d, 0.f, 1.f);
            float light = 0.82f + 0.18f * std::clamp((x - y) / 90.f, -1.f, 1.f);
            float dollar = 0.f;
            {
                // A simple "$": an S of two arcs and a bar.
                float ax = x, ay = y;
                float top = std::fabs(std::hypot(ax + 2.f, ay - 11.f) - 11.f);
                float bottom = std::fabs(std::hypot(ax - 2.f, ay + 11.f) - 11.f);
                bool topHalf = ay > 0 ? (ax < 4.f || ay > 11.f) : false;
                bool bottomHalf = ay <= 0 ? (ax > -4.f || ay < -11.f) : false;
                float sd = std::min(topHalf ? top : 99.f, bottomHalf ? bottom : 99.f);
                float bar = std::fabs(ax) < 2.5f && std::fabs(ay) < 30.f ? 0.f : 99.f;
                dollar = std::clamp(4.5f - std::min(sd, bar), 0.f, 1.f);
            }
            float rr = (1.f - rim * 0.35f - dollar * 0.3f) * light;
            p[0] = static_cast<std::uint8_t>(255.f * std::clamp(1.0f * rr, 0.f, 1.f));
            p[1] = static_cast<std::uint8_t>(255.f * std::clamp(0.78f * rr, 0.f, 1.f));
            p[2] = static_cast<std::uint8_t>(255.f * std::clamp(0.18f * rr, 0.f, 1.f));
            p[3] = static_cast<std::uint8_t>(255.f * edge);
        });
    }
    {
        const AtlasSprite& s = AddSprite("soft", 64, 64, 0, false);
        forEach(s, [&](float x, float y, std::uint8_t* p) {
            float d = std::hypot(x, y) / 31.f;
            float a = std::clamp(1.f - d, 0.f, 1.f);
            p[3] = static_cast<std::uint8_t>(255.f * a * a * (3.f - 2.f * a));
        });
    }
}

const Glyph* UiAtlas::FindGlyph(char32_t codepoint) const {
    auto it = glyphs.find(codepoint);
    if (it != glyphs.end()) return &it->second;
    it = glyphs.find(0xFFFD);
    if (it != glyphs.end()) return &it->second;
    it = glyphs.find(U'?');
    return it == glyphs.end() ? nullptr : &it->second;
}

float UiAtlas::Kerning(char32_t left, char32_t right) const {
    auto it = kerning.find(PairKey(left, right));
    return it == kerning.end() ? 0.f : it->second;
}

const AtlasSprite& UiAtlas::FindSprite(std::string_view name) const {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (auto it = sprites.find(lower); it != sprites.end()) return it->second;
    // Names content gives ("CoinImage", "StarFull", "ArrowRight", "CircleGlow") pick the shape they mention.
    static const std::array<std::pair<const char*, const char*>, 17> words = {{
        {"coin", "coin"},
        {"cash", "coin"},
        {"money", "coin"},
        {"star", "star"},
        {"arrow", "arrow"},
        {"ring", "ring"},
        {"circle", "circle"},
        {"dot", "circle"},
        {"round", "circle"},
        {"check", "check"},
        {"tick", "check"},
        {"close", "cross"},
        {"cross", "cross"},
        {"heart", "heart"},
        {"warn", "triangle"},
        {"particle", "soft"},
        {"glow", "soft"},
    }};
    for (const auto& [word, sprite] : words) {
        if (lower.find(word) != std::string::npos) return sprites.at(sprite);
    }
    if (lower.find("pill") != std::string::npos || lower.find("button") != std::string::npos) return sprites.at("pill");
    return sprites.at("panel");
}

std::vector<std::string> UiAtlas::spriteNames() const {
    std::vector<std::string> out;
    for (const auto& [name, s] : sprites) out.push_back(name);
    return out;
}

}  // namespace Tavrix::Platform
