/*
 * Bakes one RGBA texture holding a font's glyphs as distance fields in alpha, together with icons
 * and pictures drawn by formula, and answers lookups of glyphs, kerning and sprites. Build makes
 * the glyph fields on several threads, packs them on shelves, adds the sprites and works out
 * texture coordinates last, because packing may still double the height. The shape functions give
 * signed distances in texels; icons store them as bytes, while pictures turn them into colour and
 * coverage through Paint. Two sprites carry text read back from the glyphs' alpha, so glyphs must
 * be in the texture before sprites are shaded. Lookups rely on a Build that succeeded.
 */
#include "platform/backend/sdl/UiAtlas.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include "platform/core/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace Tavrix::Platform {

namespace {
// The width stays fixed and only the height grows, so a texel's index in the pixel array is still
// right after the atlas is enlarged.
constexpr int kAtlasWidth = 1024;
constexpr int kGap = 2;               // texels between neighbours so filtering never bleeds
constexpr float kSpriteSpread = 8.f;  // texels of distance field either side of a sprite's edge

// The order here is the order in which glyphs get their places. The control codes 0x7F to 0x9F are
// left out.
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

// The left letter fills the high 32 bits, so "AV" (0x41 and 0x56) and "VA" get different keys.
std::uint64_t PairKey(char32_t a, char32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

// Signed distance helpers, in texels, positive inside.
float RoundedBox(float px, float py, float hx, float hy, float r) {
    // Measured from the centres of the corner circles. With half sizes of 24 and a corner of 16,
    // the point (24, 0) gives qx = 16 and qy = -8, a distance of 0 on the edge; the centre gives
    // -8 and -8, and so 24.
    float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
    float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
    float inside = std::min(std::max(qx, qy), 0.f);
    return -(outside + inside - r);
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    // Clamping keeps the nearest point between the two ends, which is what gives strokes their
    // round ends. The ends must not coincide, as the squared length is the divisor.
    float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.f, 1.f);
    return std::hypot(wx - vx * t, wy - vy * t);
}

// Distance to a closed polygon, positive inside (even-odd rule).
float PolygonDistance(float px, float py, const std::vector<std::array<float, 2>>& poly) {
    float best = 1e9f;
    bool inside = false;
    // `j` starts at the last point, so the closing edge is covered without repeating the first
    // point in the list.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto& a = poly[i];
        const auto& b = poly[j];
        best = std::min(best, SegmentDistance(px, py, a[0], a[1], b[0], b[1]));
        // One end must be above `py` and the other not, so a corner shared by two edges is not
        // counted twice and level edges are skipped, which also keeps the divisor from being zero.
        if ((a[1] > py) != (b[1] > py) && px < (b[0] - a[0]) * (py - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
    }
    return inside ? best : -best;
}

// The edge sits at 128 and 8 texels of distance reach 255 or 1; beyond that the value is clamped.
// Two texels inside gives 128 + 31.75, stored as 159.
std::uint8_t SdfByte(float distance) {
    return static_cast<std::uint8_t>(std::clamp(128.f + distance * (127.f / kSpriteSpread), 0.f, 255.f));
}

// ---- shapes for the drawn sprites: signed distances in texels, positive inside, y up ----

float Union(float a, float b) { return std::max(a, b); }
// Negating `b` swaps its inside and outside. The order of calls matters in the shapes below: a
// part joined after a cut is not touched by it.
float Cut(float a, float b) { return std::min(a, -b); }  // a with b taken out

float Disc(float x, float y, float cx, float cy, float radius) { return radius - std::hypot(x - cx, y - cy); }

// `hx` and `hy` are half sizes: a box at x = -14 with `hx` 32 runs from -46 to 18.
float Box(float x, float y, float cx, float cy, float hx, float hy, float corner) {
    return RoundedBox(x - cx, y - cy, hx, hy, corner);
}

// A stroke between two points with round ends.
float Capsule(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    return halfWidth - SegmentDistance(x, y, ax, ay, bx, by);
}

// A stroke along a circle from angle `from` to `to` (degrees, counter-clockwise from +x), with round ends.
float Arc(float x, float y, float cx, float cy, float radius, float from, float to, float halfWidth) {
    constexpr float kDegrees = 180.f / 3.14159265f;
    const float px = x - cx, py = y - cy;
    // The angle past `from`, in [0, 360). The 720 keeps the argument positive, because fmod keeps
    // its sign: with `from` = -90, a point at -135 degrees gives 675, hence 315, which is outside
    // a sweep of 270. `to` may pass 360, since only the difference counts.
    const float rel = std::fmod(std::atan2(py, px) * kDegrees - from + 720.f, 360.f);
    float d;
    if (rel <= to - from) {
        d = std::fabs(std::hypot(px, py) - radius);
    } else {
        // Off the sweep, the nearest point of the stroke's middle line is one of its two ends.
        auto endDistance = [&](float angle) {
            return std::hypot(px - std::cos(angle / kDegrees) * radius, py - std::sin(angle / kDegrees) * radius);
        };
        d = std::min(endDistance(from), endDistance(to));
    }
    return halfWidth - d;
}

using Polygon = std::vector<std::array<float, 2>>;

// (x, y) turned by `degrees` counter-clockwise about (cx, cy).
std::array<float, 2> Turned(float x, float y, float cx, float cy, float degrees) {
    const float a = degrees * 3.14159265f / 180.f, c = std::cos(a), s = std::sin(a);
    return {cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c};
}

// A colour picture's pixel, built up layer over layer (straight alpha, as the atlas is blended).
struct Rgb {
    float r = 1, g = 1, b = 1;
};
constexpr Rgb Hex(std::uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.f, static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
            static_cast<float>(rgb & 0xFF) / 255.f};
}
// `t` is clamped, so callers can pass a gradient that runs past either colour.
Rgb Mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Starts as a clear texel and takes layers from back to front, so later calls cover earlier ones.
struct Paint {
    Rgb rgb;
    float a = 0;
    bool coloured = false;

    // `distance` from the layer's edge (positive inside) gives its coverage: one texel of smooth edge.
    void Layer(float distance, Rgb colour, float opacity = 1.f) {
        if (!coloured) {
            // Clear texels take the first (outermost) layer's colour, so filtering at the edge never brings in
            // the atlas's white.
            rgb = colour;
            coloured = true;
        }
        // A texel whose centre lies on the edge is half covered; half a texel further in it is
        // full, half a texel out it is empty.
        const float k = std::clamp(distance + 0.5f, 0.f, 1.f) * opacity;
        if (k <= 0.f) return;
        // Colours are not multiplied by alpha, so the mix is divided by the new alpha. `k` is
        // above zero here, so `out` is too. Half coverage over a solid texel gives `out` = 1 and
        // the plain average of both colours.
        const float out = k + a * (1.f - k);
        rgb.r = (colour.r * k + rgb.r * a * (1.f - k)) / out;
        rgb.g = (colour.g * k + rgb.g * a * (1.f - k)) / out;
        rgb.b = (colour.b * k + rgb.b * a * (1.f - k)) / out;
        a = out;
    }
    // The same layer with a dark outline `width` texels wide around it.
    void Outlined(float distance, Rgb colour, float width, Rgb outline) {
        // The outline is the same shape grown by `width`, laid first so that the fill hides all
        // but its border. As the first layer it also sets the colour of the clear texels.
        Layer(distance + width, outline);
        Layer(distance, colour);
    }
};

constexpr Rgb kInk = Hex(0x2b2d42);  // outlines and dark details of the pictures

// ---- the icons (distance fields in a 128-texel square: shapes stay within 56 texels of the centre) ----

float WindIcon(float x, float y) {
    // Shifting the sample point moves the drawing the other way: taking 4 from x moves the icon 4
    // texels right.
    x -= 4.f;
    float d = Capsule(x, y, -52, 22, 14, 22, 6);
    // The curl starts where the stroke ends: centre (14, 36), radius 14 and angle -90 give (14,
    // 22).
    d = Union(d, Arc(x, y, 14, 36, 14, -90, 180, 6));
    d = Union(d, Capsule(x, y, -40, 0, 44, 0, 6));
    d = Union(d, Capsule(x, y, -52, -22, 4, -22, 6));
    return Union(d, Arc(x, y, 4, -36, 14, -180, 90, 6));
}

float CameraIcon(float x, float y) {
    y += 6.f;
    x += 2.f;
    float d = Box(x, y, -14, -6, 32, 24, 8);
    // A static table is built once although the function runs for each texel, and the language
    // makes threads that arrive together wait for it.
    static const Polygon lens = {{12, -2}, {52, 18}, {52, -30}, {12, -10}};
    d = Union(d, PolygonDistance(x, y, lens));
    for (float cx : {-30.f, 2.f}) d = Union(d, Cut(Disc(x, y, cx, 32, 14), Disc(x, y, cx, 32, 4.5f)));
    return d;
}

float GiftIcon(float x, float y) {
    float box = Box(x, y, 0, -26, 42, 28, 5);
    box = Union(box, Box(x, y, 0, 17, 50, 10, 4));
    // The ribbon: a band down the middle set off by two thin gaps.
    for (float side : {-1.f, 1.f}) box = Cut(box, Box(x, y, side * 11.f, -10, 2.f, 50, 0));
    // The bow is built apart and joined after the ribbon's gaps are cut, otherwise the gaps, which
    // reach up to y = 40, would run through it.
    float bow = Union(Arc(x, y, -15, 40, 10, -150, 170, 5), Arc(x, y, 15, 40, 10, 10, 330, 5));
    bow = Union(bow, Disc(x, y, 0, 33, 7));
    return Union(box, bow);
}

float GearIcon(float x, float y) {
    float d = Disc(x, y, 0, 0, 40);
    for (int k = 0; k < 8; ++k) {
        // The sample point is turned back rather than the tooth forward, so a single box on the +x
        // axis serves for all eight teeth. It runs from 34 to 56, starting inside the disc of 40
        // so that no seam shows.
        const auto p = Turned(x, y, 0, 0, -45.f * static_cast<float>(k));
        d = Union(d, Box(p[0], p[1], 45, 0, 11, 10, 3));
    }
    return Cut(d, Disc(x, y, 0, 0, 16));
}

float SpeakerIcon(float x, float y) {
    static const Polygon cone = {{-30, 15}, {-6, 38}, {-6, -38}, {-30, -15}};
    // Adding to a distance grows the shape by that much and rounds its outer corners.
    return Union(Box(x, y, -38, 0, 10, 15, 3), PolygonDistance(x, y, cone) + 1.f);
}

float SoundOnIcon(float x, float y) {
    x += 4.f;
    // The shift comes before this call, so the speaker and its waves move together.
    float d = SpeakerIcon(x, y);
    d = Union(d, Arc(x, y, -6, 0, 20, -50, 50, 5));
    return Union(d, Arc(x, y, -6, 0, 36, -50, 50, 5));
}

float SoundOffIcon(float x, float y) {
    x += 4.f;
    float cross = Union(Capsule(x, y, 11, 15, 41, -15, 5.5f), Capsule(x, y, 11, -15, 41, 15, 5.5f));
    return Union(SpeakerIcon(x, y), cross);
}

float PhoneIcon(float x, float y, bool shaking) {
    float d = Cut(Box(x, y, 0, 0, 22, 38, 8), Box(x, y, 0, 3, 15, 27, 2));
    d = Cut(d, Disc(x, y, 0, -31, 3.5f));
    if (shaking) {
        // Both sides use the same arcs about angles 0 and 180; the left inner one runs from 156 to
        // 204 degrees.
        for (float centre : {0.f, 180.f}) {
            d = Union(d, Arc(x, y, 0, 0, 35, centre - 24, centre + 24, 4));
            d = Union(d, Arc(x, y, 0, 0, 47, centre - 18, centre + 18, 4));
        }
    }
    return d;
}

float VibrationOffIcon(float x, float y) {
    // Struck through, with a gap either side of the stroke so it reads over the phone.
    float d = Cut(PhoneIcon(x, y, true), Capsule(x, y, -44, 44, 44, -44, 11));
    // The gap was cut with a half width of 11 and the stroke has 5, which leaves 6 texels clear on
    // each side.
    return Union(d, Capsule(x, y, -44, 44, 44, -44, 5));
}

float SprayIcon(float x, float y) {
    float can = Box(x, y, -14, -16, 22, 36, 7);
    // The cuts are wider than the can (30 against 22), so they run right across it.
    can = Cut(can, Box(x, y, -14, -4, 30, 2, 0));  // the label's edges
    can = Cut(can, Box(x, y, -14, -30, 30, 2, 0));
    can = Union(can, Box(x, y, -14, 30, 14, 7, 3));  // cap
    can = Union(can, Box(x, y, -10, 42, 6, 6, 2));   // nozzle
    // Each drop is x, y and radius.
    const float mist[][3] = {{10, 42, 4.5f}, {22, 52, 3.5f}, {22, 32, 3.5f}, {34, 44, 3.5f},
                             {46, 52, 3.f},  {46, 34, 3.f},  {34, 24, 3.f}};
    for (const auto& m : mist) can = Union(can, Disc(x, y, m[0], m[1], m[2]));
    return can;
}

float HandIcon(float x, float y) {
    // A hand pointing up, a finger on the screen: the tutorial's "hold here".
    x += 2.f;
    y += 4.f;
    float d = Capsule(x, y, -12, -10, -12, 32, 10);                                      // index finger
    d = Union(d, Box(x, y, 6, -26, 26, 24, 12));                                         // palm
    for (float fx : {5.f, 18.f, 30.f}) d = Union(d, Capsule(x, y, fx, -14, fx, -4, 7));  // folded fingers
    // The grooves lie midway between the folded fingers: 5 and 18 give 11.5, 18 and 30 give 24.
    // They come after the fingers and palm are joined, so they cut both.
    for (float gx : {11.5f, 24.f}) d = Cut(d, Box(x, y, gx, -6, 1, 8, 0));
    d = Union(d, Capsule(x, y, -30, -14, -16, -32, 8));  // thumb
    d = Cut(d, Box(x, y, -21, -21, 1, 9, 0));            // where the thumb meets the palm
    // Marks of the tap above the fingertip.
    for (float a : {45.f, 90.f, 135.f}) {
        const float c = std::cos(a * 3.14159265f / 180.f), s = std::sin(a * 3.14159265f / 180.f);
        // The marks run from 17 to 23 texels from the fingertip's centre. With 10 for the finger
        // and 3.5 for the mark's own half width, 3.5 texels stay clear between them.
        d = Union(d, Capsule(x, y, -12 + c * 17, 32 + s * 17, -12 + c * 23, 32 + s * 23, 3.5f));
    }
    return d;
}

// A sweep of 270 degrees leaves the quarter from 30 to 120 open; a closed ring would not show that
// it turns.
float SpinnerIcon(float x, float y) { return Arc(x, y, 0, 0, 44, 120, 390, 9); }

float GaugeIcon(float x, float y) {
    y += 10.f;
    // The dial is open at the bottom, from 210 round to 330 degrees. Its inner edge is at 39, and
    // the ticks end at 36.5, so they stay apart from it.
    float d = Arc(x, y, 0, 0, 46, -30, 210, 7);
    for (float a : {180.f, 135.f, 90.f, 45.f, 0.f}) {
        const float c = std::cos(a * 3.14159265f / 180.f), s = std::sin(a * 3.14159265f / 180.f);
        d = Union(d, Capsule(x, y, c * 27, s * 27, c * 33, s * 33, 3.5f));
    }
    d = Union(d, Capsule(x, y, 0, 0, 22, 22, 5));
    return Union(d, Disc(x, y, 0, 0, 10));
}

float BrakeDiscIcon(float x, float y) {
    float d = Disc(x, y, 0, 0, 42);
    d = Cut(d, Arc(x, y, 0, 0, 18, 0, 360, 1.5f));  // the hub's edge
    for (int k = 0; k < 5; ++k) {
        // Here the hole's centre is turned, not the sample point; either way works for a round
        // hole.
        const auto p = Turned(0, 10, 0, 0, 72.f * static_cast<float>(k));
        d = Cut(d, Disc(x, y, p[0], p[1], 3.f));
    }
    for (int k = 0; k < 10; ++k) {
        // The extra 18 degrees, half a step, puts each inner hole's direction midway between two
        // outer ones.
        const auto p = Turned(0, 30, 0, 0, 36.f * static_cast<float>(k) + 18.f);
        d = Cut(d, Disc(x, y, p[0], p[1], 3.f));
    }
    // The calliper over the rim, set off by a gap.
    d = Cut(d, Arc(x, y, 0, 0, 42, 20, 70, 15));
    // Cut with a half width of 15 and drawn with 10, so 5 texels separate the calliper from the
    // disc.
    return Union(d, Arc(x, y, 0, 0, 42, 20, 70, 10));
}

float BoltIcon(float x, float y) {
    static const Polygon bolt = {{-6, 52}, {24, 52}, {6, 12}, {28, 12}, {-14, -54}, {-2, -6}, {-26, -6}};
    return PolygonDistance(x, y, bolt) + 1.5f;
}

float PadlockIcon(float x, float y) {
    y -= 4.f;
    float shackle = Arc(x, y, 0, 12, 22, 0, 180, 7);
    // The legs go down to y = -4, below the body's top at y = 2, so shackle and body join.
    shackle = Union(shackle, Capsule(x, y, -22, 12, -22, -4, 7));
    shackle = Union(shackle, Capsule(x, y, 22, 12, 22, -4, 7));
    float body = Box(x, y, 0, -24, 36, 26, 8);
    // The keyhole, a disc with a slot under it, is taken out of the body before the shackle is
    // joined.
    body = Cut(body, Union(Disc(x, y, 0, -18, 8), Box(x, y, 0, -31, 3.5f, 10, 1.5f)));
    return Union(shackle, body);
}

float BagIcon(float x, float y) {
    // A shopping bag: a body a little wider at the bottom, its handle, and the fold of its top.
    static const Polygon body = {{-34, 20}, {34, 20}, {40, -50}, {-40, -50}};
    // Growing the shape by 4 rounds the bag's corners, so the points are set 4 texels inside the
    // final outline.
    float d = PolygonDistance(x, y, body) + 4.f;
    d = Cut(d, Box(x, y, 0, 14, 44, 1.5f, 0));
    d = Union(d, Arc(x, y, 0, 22, 18, 0, 180, 5.5f));
    return Cut(d, Union(Disc(x, y, -18, 4, 4.5f), Disc(x, y, 18, 4, 4.5f)));
}

float CalendarIcon(float x, float y) {
    y += 4.f;
    float d = Box(x, y, 0, -4, 46, 46, 9);
    d = Cut(d, Box(x, y, 0, 24, 50, 2, 0));  // below the header
    // The days: a grid of cells out of the page, one of them left whole (today).
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            if (row == 1 && col == 2) continue;
            // Columns fall at -27, -9, 9 and 27 and rows at 11, -3 and -17. Cells 11 wide at steps
            // of 18 leave 7 texels of page between them.
            d = Cut(d, Box(x, y, -27 + 18 * static_cast<float>(col), 11 - 14 * static_cast<float>(row), 5.5f, 4.5f, 1));
        }
    }
    // Each binding ring first clears a slot of half width 8, then fills 4.5 of it, so it stands
    // off the page by 3.5 texels.
    for (float rx : {-22.f, 22.f})
        d = Union(Cut(d, Capsule(x, y, rx, 34, rx, 50, 8)), Capsule(x, y, rx, 36, rx, 50, 4.5f));
    return d;
}

float TrophyIcon(float x, float y) {
    // A cup on a stem and a plinth, its handles either side.
    float cup = std::min(Disc(x, y, 0, 28, 36), 46.f - y);
    // The `46 - y` above cuts the disc flat at y = 46; this box squares off the rim up to the same
    // height.
    cup = Union(cup, Box(x, y, 0, 38, 30, 8, 2));
    float d = Union(cup, Arc(x, y, -30, 28, 13, 90, 270, 5));
    d = Union(d, Arc(x, y, 30, 28, 13, -90, 90, 5));
    d = Union(d, Box(x, y, 0, -16, 6, 10, 2));  // stem
    d = Union(d, Box(x, y, 0, -30, 18, 5, 2));
    return Union(d, Box(x, y, 0, -46, 26, 8, 3));
}

float ClipboardIcon(float x, float y) {
    // The day's missions: a board with a clip, three tasks on it ticked off or waiting.
    float d = Box(x, y, 0, -4, 40, 50, 8);
    d = Cut(d, Box(x, y, 0, 46, 20, 9, 4));
    d = Union(d, Box(x, y, 0, 46, 15, 7, 3));  // clip
    for (int row = 0; row < 3; ++row) {
        // The rows lie at 18, -4 and -26; the first two get a tick and the last an empty box.
        const float ry = 18.f - 22.f * static_cast<float>(row);
        if (row < 2) {
            d = Cut(d,
                    std::max(Capsule(x, y, -26, ry, -20, ry - 6, 2.8f), Capsule(x, y, -20, ry - 6, -10, ry + 6, 2.8f)));
        } else {
            d = Cut(d, Box(x, y, -18, ry, 7, 6, 1.5f));
        }
        d = Cut(d, Capsule(x, y, 2, ry, 26, ry, 3));
    }
    return d;
}

// Sparkles for the high-detail setting: one large four-pointed glint and two small ones, as effects shine.
float SparklesIcon(float x, float y) {
    auto glint = [&](float cx, float cy, float radius) {
        // Concave sides: the waist is a fifth of the reach, so the points read as a glint rather than a diamond.
        Polygon points;
        for (int i = 0; i < 8; ++i) {
            // Points alternate between tip and waist, and sine for x with cosine for y puts the
            // first tip straight up.
            const float a = static_cast<float>(i) * 3.14159265f / 4.f, rr = i % 2 == 0 ? radius : radius * 0.2f;
            points.push_back({cx + std::sin(a) * rr, cy + std::cos(a) * rr});
        }
        return PolygonDistance(x, y, points);
    };
    float d = glint(-10, -6, 48);
    d = Union(d, glint(34, 34, 20));
    return Union(d, glint(36, -36, 14));
}

// A car side on, facing right, about 100 × 50 at scale 1 (for the road markings).
float CarSilhouette(float x, float y) {
    static const Polygon cabin = {{-28, 2}, {-16, 24}, {18, 24}, {32, 2}};
    static const Polygon rear = {{-20, 7}, {-12, 19}, {-2, 19}, {-2, 7}};
    static const Polygon front = {{4, 7}, {4, 19}, {14, 19}, {24, 7}};
    float d = Union(Box(x, y, 0, -6, 46, 12, 7), PolygonDistance(x, y, cabin) + 1.f);
    d = Cut(d, Union(PolygonDistance(x, y, rear), PolygonDistance(x, y, front)));
    // The arch of 13 is cut before the wheel of 10 is joined, which keeps 3 texels of gap around
    // each wheel. It runs after the windows are cut, so the wheels stay whole.
    for (float wx : {-26.f, 26.f}) d = Union(Cut(d, Disc(x, y, wx, -18, 13)), Disc(x, y, wx, -18, 10));
    return d;
}

float WalkerSilhouette(float x, float y) {
    float d = Disc(x, y, 4, 40, 9);
    d = Union(d, Capsule(x, y, 1, 26, -3, 2, 8));
    // Each limb is two strokes sharing a joint, here (10, -20), and their round ends make the
    // bend.
    d = Union(d, Capsule(x, y, -3, 0, 10, -20, 6));  // front leg
    d = Union(d, Capsule(x, y, 10, -20, 12, -42, 6));
    d = Union(d, Capsule(x, y, -3, 0, -12, -20, 6));  // back leg
    d = Union(d, Capsule(x, y, -12, -20, -24, -36, 6));
    d = Union(d, Capsule(x, y, 1, 22, 14, 10, 5));  // arms
    d = Union(d, Capsule(x, y, 14, 10, 20, -2, 5));
    d = Union(d, Capsule(x, y, 1, 22, -12, 10, 5));
    return Union(d, Capsule(x, y, -12, 10, -18, -2, 5));
}

// Road marking of a crossing (256 × 128): either side of the lane's middle, where the guide line runs, the figure
// facing across the road and an arrow pointing the same way.
float CrossingMarking(float x, float y, const std::function<float(float, float)>& figure) {
    static const Polygon arrow = {{100, 8}, {108, 8}, {108, 20}, {124, 0}, {108, -20}, {108, -8}, {100, -8}};
    const float ax = std::fabs(x);  // the left half mirrors the right
    constexpr float kWide = 0.62f, kTall = 0.85f;
    // The figure is sampled in its own, unsqueezed coordinates. Squeezing by different amounts
    // distorts distances, and multiplying by the smaller factor keeps them from being overstated.
    // A car of half length 46 covers 66 ± 28.5, so it ends at 94.5, short of the arrow at 100.
    return Union(PolygonDistance(ax, y, arrow), figure((ax - 66.f) / kWide, y / kTall) * kWide);
}

// ---- the pictures ----

Paint ExclamationPicture(float x, float y) {
    Paint p;
    p.Outlined(Disc(x, y, 0, 0, 50), Hex(0xffffff), 6, kInk);
    static const Polygon bar = {{-7, 34}, {7, 34}, {3, -4}, {-3, -4}};
    // The bar's points are set 4 texels inside its final outline, which this growth restores with
    // rounded corners.
    p.Layer(Union(PolygonDistance(x, y, bar) + 4.f, Disc(x, y, 0, -24, 8.5f)), kInk);
    return p;
}

Paint PortraitPicture(float x, float y) {
    // Head and shoulders: the shirt is white, the one neutral part, so the sprite's colour (the client's shirt) takes
    // it alone; face, hair, outline and features keep their own colours.
    constexpr Rgb kFace = Hex(0xf2c79e), kHair = Hex(0x4a2c17);
    Paint p;
    // The `y + 86` cuts the shoulders flat, 10 texels above the bottom of the 192-texel picture,
    // which leaves room for the outline.
    const float shoulders = std::min(Box(x, y, 0, -66, 64, 36, 32), y + 86.f);
    p.Outlined(shoulders, Hex(0xffffff), 4, kInk);
    p.Outlined(Box(x, y, 0, -26, 13, 14, 5), Mix(kFace, kInk, 0.12f), 3, kInk);  // neck
    // The ears are joined to the face first, so one outline runs round all three. The head comes
    // after the neck and hides its top.
    const float head = Union(Disc(x, y, 0, 10, 36), Union(Disc(x, y, -35, 6, 8), Disc(x, y, 35, 6, 8)));
    p.Outlined(head, kFace, 4, kInk);
    // A cap of hair with a side parting.
    float hair = std::min(Disc(x, y, 0, 14, 39), std::max(y - 22.f, Disc(x, y, -30, 20, 10)));
    hair = Cut(hair, Disc(x, y, 20, 5, 14));
    // The limit of 40 is the face's radius of 36 plus its outline of 4, so the hair cannot stick
    // out past the outline.
    p.Layer(std::min(hair, Disc(x, y, 0, 10, 40)), kHair);
    for (float ex : {-13.f, 13.f}) p.Layer(Disc(x, y, ex, 4, 4.5f), kInk);
    p.Layer(Arc(x, y, 0, 0, 14, 215, 325, 2.5f), kInk);  // smile
    return p;
}

Paint CarPicture(float x, float y) {
    // Side on, facing right; the body is white so the sprite's colour (the car's paint) shows through.
    static const Polygon cabin = {{-70, 10}, {-44, 46}, {38, 46}, {72, 10}};
    static const Polygon rear = {{-58, 16}, {-40, 39}, {-4, 39}, {-4, 16}};
    static const Polygon front = {{4, 16}, {4, 39}, {34, 39}, {58, 16}};
    Paint p;
    float body = Union(Box(x, y, 0, -8, 108, 22, 14), PolygonDistance(x, y, cabin) + 2.f);
    const float wheelX[2] = {-64.f, 66.f};
    float arches = Union(Disc(x, y, wheelX[0], -30, 27), Disc(x, y, wheelX[1], -30, 27));
    // The arches are cut before outlining, so the outline follows them. It comes 4 texels into an
    // arch of 27, to 23, where the tyre's own outline (21 + 2) begins.
    p.Outlined(Cut(body, arches), Hex(0xffffff), 4, kInk);
    p.Layer(Union(PolygonDistance(x, y, rear), PolygonDistance(x, y, front)) + 1.f, Hex(0x33415c));
    // Taking the minimum with the window keeps the streak of light on the glass.
    p.Layer(std::min(PolygonDistance(x, y, front), Capsule(x, y, 20, 22, 30, 36, 3)), Hex(0x8ea6c8), 0.8f);
    p.Layer(Box(x, y, 0, -8, 1, 18, 0), Mix(Hex(0xffffff), kInk, 0.45f));  // the door's edge
    p.Layer(Box(x, y, 16, 4, 7, 2, 1), Mix(Hex(0xffffff), kInk, 0.45f));   // its handle
    p.Layer(Box(x, y, 103, 0, 6, 5, 2), Hex(0xfff3b0));                    // headlight
    p.Layer(Box(x, y, -104, 2, 5, 5, 2), Hex(0xe63946));                   // tail light
    // The wheels come last so that they cover the body's edge.
    for (float wx : wheelX) {
        p.Outlined(Disc(x, y, wx, -30, 21), Hex(0x22223b), 2, kInk);
        p.Layer(Disc(x, y, wx, -30, 10), Hex(0xc9ccd5));
        p.Layer(Disc(x, y, wx, -30, 4), Hex(0x6c757d));
    }
    return p;
}

Paint BurstPicture(float x, float y, const std::function<float(float, float)>& text) {
    // A comic "POW!": a jagged burst, a lighter one inside and the word across them.
    static const Polygon outer = [] {
        Polygon poly;
        // Long and short radii alternate to make the spikes, and their uneven lengths keep the
        // burst from looking like a regular star.
        const float radii[] = {88, 58, 80, 60, 86, 56, 78, 62, 88, 58, 82, 60, 84, 56, 80, 62};
        for (int i = 0; i < 16; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 8.f + 0.1f;
            poly.push_back({std::cos(a) * radii[i], std::sin(a) * radii[i] * 0.92f});
        }
        return poly;
    }();
    static const Polygon inner = [] {
        Polygon poly;
        // The inner burst is a scaled copy of the outer one, so its spikes line up; `outer` has to
        // be declared first.
        for (const auto& v : outer) poly.push_back({v[0] * 0.74f, v[1] * 0.74f});
        return poly;
    }();
    Paint p;
    const float burst = PolygonDistance(x, y, outer);
    p.Outlined(burst, Hex(0xff3b3b), 5, kInk);
    p.Layer(PolygonDistance(x, y, inner), Hex(0xffd23f));
    // Turning the sample point 10 degrees counter-clockwise shows the word turned 10 degrees
    // clockwise, rising to the left.
    const auto t = Turned(x, y, 0, 0, 10.f);
    const float word = text(t[0], t[1]);
    p.Outlined(word, Hex(0xffffff), 5, kInk);
    return p;
}

// Round badges of the town's districts for the level map (192 texels, scenes inside a white rim).
enum class Scene { City, Harbour, Hills, Riverside, Countryside };

Paint ScenePicture(Scene scene, float x, float y) {
    Paint p;
    p.Outlined(Disc(x, y, 0, 0, 88), Hex(0xffffff), 3, kInk);
    const float inside = Disc(x, y, 0, 0, 80);
    // What follows goes through this helper, which cuts each layer to the inner disc of 80, so
    // scenery never covers the white rim.
    auto layer = [&](float d, Rgb colour, float opacity = 1.f) { p.Layer(std::min(d, inside), colour, opacity); };
    // The gradient runs from y = 60 down to y = -60 and is flat beyond.
    layer(inside, Mix(Hex(0x74c0fc), Hex(0xd0ebff), (60.f - y) / 120.f));  // sky
    switch (scene) {
        case Scene::City: {
            layer(Disc(x, y, -44, 40, 14), Hex(0xffe066));
            struct Tower {
                float x0, x1, top;
                std::uint32_t colour;
            };
            const Tower towers[] = {{-84, -54, 8, 0x5c7cfa}, {-56, -26, 44, 0x364fc7}, {-28, 4, 20, 0x4c6ef5},
                                    {2, 30, 58, 0x364fc7},   {28, 58, 30, 0x5c7cfa},   {56, 86, 0, 0x364fc7}};
            for (const Tower& t : towers) {
                const float cx = (t.x0 + t.x1) / 2, hx = (t.x1 - t.x0) / 2;
                // The box runs from y = -60 up to `top`: for a top of 44 its centre is -8 and its
                // half height 52. The street, laid later from y = -40 down, hides the feet.
                const float tower = Box(x, y, cx, (t.top - 60.f) / 2, hx, (t.top + 60.f) / 2, 0);
                layer(tower, Hex(t.colour));
                // Lit windows on a grid.
                const float gx = std::fmod(x - t.x0 + 400.f, 10.f) - 5.f, gy = std::fmod(y + 400.f, 12.f) - 6.f;
                // The grid repeats one window each 10 by 12 texels, and this margin stops windows
                // at the tower's sides, roof and foot. The 400 added above keeps fmod's argument
                // positive across the picture. Windows are laid with their own tower, so the next
                // tower can cover them.
                if (x > t.x0 + 5 && x < t.x1 - 5 && y < t.top - 6 && y > -34) {
                    layer(std::min(tower, Box(gx, gy, 0, 0, 2.5f, 3, 0.5f)), Hex(0xffe066));
                }
            }
            // A half plane: the distance is positive below y = -40.
            layer(-(y + 40.f), Hex(0x495057));  // the street
            // In a period of 24 the second term is positive for the middle 12, giving dashes as
            // long as their gaps.
            layer(std::min(Box(x, y, 0, -60, 90, 2.5f, 1), 6.f - std::fabs(std::fmod(x + 400.f, 24.f) - 12.f)),
                  Hex(0xffffff));
            break;
        }
        case Scene::Harbour: {
            layer(Disc(x, y, 44, 44, 15), Hex(0xffe066));
            layer(-(y + 6.f), Hex(0x1c7ed6));  // the sea
            for (int row = 0; row < 3; ++row) {
                const float wy = -22.f - 20.f * static_cast<float>(row);
                // Waves repeat every 32 texels and each row is shifted by 12 more, so the crests
                // do not stand in columns.
                const float wx = std::fmod(x + 400.f + 12.f * static_cast<float>(row), 32.f) - 16.f;
                layer(std::min(Arc(wx, y, 0, wy - 6, 8, 40, 140, 2), -(y + 8.f)), Hex(0x74c0fc));
            }
            static const Polygon hull = {{-30, -4}, {46, -4}, {36, -24}, {-22, -24}};
            layer(PolygonDistance(x, y, hull), Hex(0xe03131));
            layer(Box(x, y, 0, 4, 18, 8, 2), Hex(0xffffff));
            layer(Box(x, y, 2, 20, 2, 18, 0), Hex(0x495057));  // mast
            static const Polygon sail = {{6, 36}, {6, 14}, {30, 14}};
            layer(PolygonDistance(x, y, sail), Hex(0xffffff));
            layer(Box(x, y, -66, 0, 30, 4, 0), Hex(0x868e96));   // the quay
            layer(Box(x, y, -60, 30, 3, 30, 0), Hex(0xf08c00));  // a crane
            layer(Box(x, y, -48, 58, 18, 3, 0), Hex(0xf08c00));
            layer(Box(x, y, -34, 46, 1, 12, 0), Hex(0x495057));
            break;
        }
        case Scene::Hills: {
            layer(Disc(x, y, 36, 40, 16), Hex(0xffe066));
            // The hills are the tops of large discs centred below the badge: -120 + 130 puts this
            // crest at y = 10, and the next one at -10. The lower hill comes second and so reads
            // as nearer.
            layer(Disc(x, y, -50, -120, 130), Hex(0x8ce99a));
            layer(Disc(x, y, 60, -150, 140), Hex(0x40c057));
            for (const auto& t : {std::array<float, 2>{-30, 6}, std::array<float, 2>{-54, -8}}) {
                // Trunk before crown, so the crown hides the trunk's upper end.
                layer(Box(x, y, t[0], t[1] - 14, 2.5f, 9, 1), Hex(0x8d5524));
                layer(Disc(x, y, t[0], t[1], 11), Hex(0x2b8a3e));
            }
            // A farmhouse on the near hill.
            layer(Box(x, y, 34, -24, 14, 10, 0), Hex(0xfff5e6));
            static const Polygon roof = {{16, -14}, {52, -14}, {34, 2}};
            layer(PolygonDistance(x, y, roof), Hex(0xc92a2a));
            layer(Box(x, y, 34, -28, 3.5f, 6, 0), Hex(0x8d5524));
            break;
        }
        case Scene::Riverside: {
            layer(-(y + 4.f), Hex(0x69db7c));
            static const Polygon river = {{-12, -4}, {12, -4}, {52, -90}, {-46, -90}};
            layer(PolygonDistance(x, y, river), Hex(0x339af0));
            // The ripples widen and drift with the river as it comes nearer: at y = -24 the half
            // width is 8.88 and at -50 it is 12.
            for (float sy : {-24.f, -50.f}) layer(Box(x, y, sy * -0.08f, sy, 6.f - sy * 0.12f, 1.5f, 1), Hex(0xa5d8ff));
            const float trees[][3] = {{-50, 8, 14}, {52, 4, 12}, {-30, -30, 11}, {62, -30, 10}};
            for (const auto& t : trees) {
                layer(Box(x, y, t[0], t[1] - t[2] - 4, 2.5f, 8, 1), Hex(0x8d5524));
                layer(Disc(x, y, t[0], t[1], t[2]), Hex(0x2b8a3e));
            }
            break;
        }
        case Scene::Countryside: {
            layer(Disc(x, y, -40, 40, 14), Hex(0xffe066));
            layer(-(y + 4.f), Hex(0x69db7c));
            static const Polygon road = {{-6, -4}, {6, -4}, {44, -90}, {-44, -90}};
            layer(PolygonDistance(x, y, road), Hex(0x495057));
            const float dash = 4.f - std::fabs(std::fmod(-y + 400.f, 20.f) - 10.f);
            layer(std::min(PolygonDistance(x, y, road) - 2.f, std::min(dash, 1.f + (-y) * 0.03f - std::fabs(x))),
                  Hex(0xffffff));
            break;
        }
    }
    return p;
}
}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow; 9 marks a byte that cannot start
        // a character.
        std::size_t extra = byte < 0x80           ? 0
                            : (byte >> 5) == 0x6  ? 1
                            : (byte >> 4) == 0xE  ? 2
                            : (byte >> 3) == 0x1E ? 3
                                                  : 9;
        // A sequence cut short by the end of the text is treated like a bad byte, so the loop
        // below never reads past the end.
        if (extra == 9 || i + extra >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
        char32_t cp = extra == 0 ? byte : static_cast<char32_t>(byte & (0x3F >> extra));
        bool ok = true;
        for (std::size_t k = 1; k <= extra && ok; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a good character right after a broken sequence is
            // still read.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Packs rectangles on shelves from left to right, opening a new shelf below when a row is full. It
// returns false, leaving `out` alone, only when `w` is above 1022; height is no limit, since the
// atlas grows.
bool UiAtlas::Place(int w, int h, AtlasRect& out) {
    if (w + kGap > kAtlasWidth) return false;
    if (shelfX + w + kGap > kAtlasWidth) {
        // A shelf is as tall as the tallest item placed on it, so the next one starts clear of
        // them all.
        shelfY += shelfHeight + kGap;
        shelfX = 0;
        shelfHeight = 0;
    }
    while (shelfY + h + kGap > atlas.height) {
        // Grow downwards; texture coordinates are worked out once everything is placed.
        atlas.height *= 2;
        // This can move the pixel array, so no pointer into it may be held across a call to Place.
        atlas.rgba.resize(static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height) * 4, 0);
        // New rows arrive as zeros and are made white. The pass covers each clear texel of the
        // whole atlas, which would also wipe the edge colours of finished pictures; that is why
        // shading has to wait until everything is placed.
        for (std::size_t p = 0; p < atlas.rgba.size(); p += 4) {
            if (atlas.rgba[p + 3] == 0) atlas.rgba[p] = atlas.rgba[p + 1] = atlas.rgba[p + 2] = 255;
        }
    }
    // Half the gap goes on each side: the 4-texel white block sits at x = 1 to 4 and the next item
    // starts at 7.
    out.x = shelfX + kGap / 2;
    out.y = shelfY + kGap / 2;
    out.w = w;
    out.h = h;
    shelfX += w + kGap;
    shelfHeight = std::max(shelfHeight, h);
    return true;
}

// A font that cannot be read gives false and a message before anything is cleared, so an atlas
// built earlier stays as it was.
bool UiAtlas::Build(const std::string& fontPath, std::string* error) {
    std::ifstream in(fontPath, std::ios::binary);
    // The extra parentheses stop this from being parsed as a function declaration.
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // `info` keeps pointing into `ttf`, so the bytes have to live until the last font call below.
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
    // Clearing the maps and the shelf position lets Build start over on the same object.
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
    // The font gives the descent as a negative number below the baseline; it is stored as a
    // positive height.
    descent_ = static_cast<float>(-descent) * scale;
    lineGap_ = static_cast<float>(gap) * scale;

    // The distance fields are most of the start-up's wait and do not depend on each other: they are made on
    // several threads, then placed in code-point order so the atlas comes out the same every time.
    struct Baked {
        char32_t codepoint = 0;
        bool present = false;
        Glyph glyph;
        // Allocated by the font library; the placing loop below must free it on each way out.
        unsigned char* sdf = nullptr;
        int w = 0, h = 0;
    };
    const std::vector<char32_t> codepoints = BakedCodepoints();
    std::vector<Baked> baked(codepoints.size());
    std::atomic<std::size_t> nextGlyph{0};
    auto bake = [&] {
        // The shared counter gives each index to one thread, and each thread writes only its own
        // entry, so no lock is needed. The font data is only read.
        for (std::size_t i; (i = nextGlyph.fetch_add(1)) < baked.size();) {
            Baked& b = baked[i];
            b.codepoint = codepoints[i];
            const int cp = static_cast<int>(b.codepoint);
            // Glyph index 0 means that the font has no such letter. The space is kept even then,
            // because its advance is needed.
            if (stbtt_FindGlyphIndex(&info, cp) == 0 && b.codepoint != 0x20) continue;
            b.present = true;
            int advance = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info, cp, &advance, &lsb);
            b.glyph.advance = static_cast<float>(advance) * scale;
            int xoff = 0, yoff = 0;
            // The edge is stored as 128 and falls to 0 at `kSdfPadding` pixels outside.
            // TextDistance undoes the same scale, so the two must change together.
            b.sdf = stbtt_GetCodepointSDF(&info, scale, cp, kSdfPadding, 128, 128.f / static_cast<float>(kSdfPadding),
                                          &b.w, &b.h, &xoff, &yoff);
            b.glyph.xOffset = static_cast<float>(xoff);
            b.glyph.yOffset = static_cast<float>(yoff);
        }
    };
    {
        // The calling thread works too: 8 cores give 7 helpers, and one core, or a count reported
        // as 0, gives none.
        const unsigned helpers = std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1u);
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < helpers; ++t) pool.emplace_back(bake);
        bake();
        // The entries can be read only after each helper has finished.
        for (auto& t : pool) t.join();
    }
    for (Baked& b : baked) {
        if (!b.present) continue;
        Glyph& g = b.glyph;
        if (b.sdf && b.w > 0 && b.h > 0) {
            // A glyph that finds no place is left out of the map, so lookups of it fall back to a
            // substitute.
            if (!Place(b.w, b.h, g.rect)) {
                stbtt_FreeSDF(b.sdf, nullptr);
                continue;
            }
            for (int y = 0; y < b.h; ++y) {
                for (int x = 0; x < b.w; ++x) {
                    std::size_t at = (static_cast<std::size_t>(g.rect.y + y) * kAtlasWidth +
                                      static_cast<std::size_t>(g.rect.x + x)) *
                                     4;
                    // Only alpha is written; the colour stays white.
                    atlas.rgba[at + 3] = b.sdf[y * b.w + x];
                }
            }
        } else {
            // A letter without a picture still goes into the map for its advance.
            g.xOffset = g.yOffset = 0.f;
        }
        if (b.sdf) stbtt_FreeSDF(b.sdf, nullptr);
        glyphs[b.codepoint] = g;
    }
    // Kerning for the pairs plain text meets most: letters, digits and punctuation of ASCII.
    for (char32_t a = 0x20; a <= 0x7E; ++a) {
        // Of the 95 × 95 pairs only those with a value are stored; Kerning answers 0 for the rest.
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

// Names must be unique, since a repeated one would take a second place and overwrite the first
// entry. The result of Place is not looked at, so `w` has to stay within 1022.
AtlasSprite& UiAtlas::AddSprite(const std::string& name, int w, int h, float border, bool sdf) {
    AtlasSprite& s = sprites[name];
    Place(w, h, s.rect);
    s.border = border;
    s.sdf = sdf;
    return s;
}

void UiAtlas::AddSprites() {
    // Each sprite is placed at once, in a fixed order (so the atlas comes out the same every time), and shaded
    // later: the shading is most of the atlas's build and every sprite's texels are its own, so the sprites are
    // shaded on several threads once all are placed. What a shader reads (the glyphs, this function's locals) stays
    // put until then; shapes made in a block below are captured by value.
    struct Shading {
        const AtlasSprite* sprite;
        std::function<void(float, float, std::uint8_t*)> shade;
    };
    std::vector<Shading> shadings;
    auto forEach = [&](const AtlasSprite& s, std::function<void(float, float, std::uint8_t*)> shade) {
        // Keeps the sprite's address until shading, so `sprites` must be a container whose entries
        // stay put as others are added.
        shadings.push_back({&s, std::move(shade)});
    };
    // Calls the shader for each texel of one sprite with the texel's centre: in a 128-texel square
    // the top left one is (-63.5, 63.5). `p` points at that texel's four bytes, the only ones a
    // shader may write.
    auto shadeOne = [this](const Shading& job) {
        const AtlasSprite& s = *job.sprite;
        for (int y = 0; y < s.rect.h; ++y) {
            for (int x = 0; x < s.rect.w; ++x) {
                std::uint8_t* p = &atlas.rgba[(static_cast<std::size_t>(s.rect.y + y) * kAtlasWidth +
                                               static_cast<std::size_t>(s.rect.x + x)) *
                                              4];
                // Centred coordinates, y up.
                job.shade(static_cast<float>(x) + 0.5f - static_cast<float>(s.rect.w) * 0.5f,
                          static_cast<float>(s.rect.h) * 0.5f - (static_cast<float>(y) + 0.5f), p);
            }
        }
    };
    // Writes alpha alone, so the sprite stays white and its shape lives in the distance.
    auto sdfSprite = [&](const std::string& name, int w, int h, float border, std::function<float(float, float)> d) {
        const AtlasSprite& s = AddSprite(name, w, h, border, true);
        forEach(s, [d = std::move(d)](float x, float y, std::uint8_t* p) { p[3] = SdfByte(d(x, y)); });
    };
    auto icon = [&](const std::string& name, std::function<float(float, float)> d) {
        sdfSprite(name, 128, 128, 0, std::move(d));
    };
    auto picture = [&](const std::string& name, int w, int h, std::function<Paint(float, float)> paint) {
        const AtlasSprite& s = AddSprite(name, w, h, 0, false);
        forEach(s, [paint = std::move(paint)](float x, float y, std::uint8_t* p) {
            const Paint c = paint(x, y);
            // Pictures write all four bytes, rounded, with colour not multiplied by alpha.
            p[0] = static_cast<std::uint8_t>(std::lround(255.f * std::clamp(c.rgb.r, 0.f, 1.f)));
            p[1] = static_cast<std::uint8_t>(std::lround(255.f * std::clamp(c.rgb.g, 0.f, 1.f)));
            p[2] = static_cast<std::uint8_t>(std::lround(255.f * std::clamp(c.rgb.b, 0.f, 1.f)));
            p[3] = static_cast<std::uint8_t>(std::lround(255.f * std::clamp(c.a, 0.f, 1.f)));
        });
    };

    const float r = 64.f - kSpriteSpread;  // the shapes' radius inside a 128-texel square
    icon("circle", [&](float x, float y) { return r - std::hypot(x, y); });
    // The stroke's middle is at radius 47 with a half width of 9, so the ring runs from 38 to 56.
    icon("ring", [&](float x, float y) { return 9.f - std::fabs(std::hypot(x, y) - (r - 9.f)); });
    // A panel: its corners keep their size when stretched (nine-sliced).
    sdfSprite("panel", 64, 64, 28,
              [&](float x, float y) { return RoundedBox(x, y, 32.f - kSpriteSpread, 32.f - kSpriteSpread, 16.f); });
    // The shape starts 8 texels in and its corners take 24 more, the whole half of the sprite. The
    // border of 31 therefore leaves just 2 texels in the middle to stretch, where the panel's
    // corners end at 24, inside its border of 28.
    sdfSprite("pill", 64, 64, 31,
              [&](float x, float y) { return RoundedBox(x, y, 32.f - kSpriteSpread, 32.f - kSpriteSpread, 24.f); });
    // The box fills the whole sprite, and the extra 2 lifts the outermost texels to a distance of
    // 2.5 (byte 167), so the square is solid to its edge.
    sdfSprite("square", 32, 32, 0, [&](float x, float y) { return RoundedBox(x, y, 16.f, 16.f, 0.f) + 2.f; });
    {
        Polygon star;
        for (int i = 0; i < 10; ++i) {
            float a = static_cast<float>(i) * 3.14159265f / 5.f;
            // Tips at 56 and inner corners at 25.2 take turns, beginning with a tip at the top.
            float rr = (i % 2 == 0) ? r : r * 0.45f;
            star.push_back({std::sin(a) * rr, std::cos(a) * rr - 3.f});
        }
        icon("star", [star](float x, float y) { return PolygonDistance(x, y, star); });
    }
    {
        Polygon arrow = {{-r, 14}, {8, 14}, {8, 40}, {r, 0}, {8, -40}, {8, -14}, {-r, -14}};
        icon("arrow", [arrow](float x, float y) { return PolygonDistance(x, y, arrow); });
    }
    {
        Polygon tri = {{0, r}, {r * 0.95f, -r * 0.8f}, {-r * 0.95f, -r * 0.8f}};
        icon("triangle", [tri](float x, float y) { return PolygonDistance(x, y, tri); });
    }
    icon("check", [&](float x, float y) {
        float d = std::min(SegmentDistance(x, y, -40, 2, -12, -28), SegmentDistance(x, y, -12, -28, 42, 34));
        return 11.f - d;
    });
    icon("cross", [&](float x, float y) {
        float d = std::min(SegmentDistance(x, y, -36, -36, 36, 36), SegmentDistance(x, y, -36, 36, 36, -36));
        return 11.f - d;
    });
    icon("heart", [&](float x, float y) {
        // Two discs over a turned square.
        float a = r * 0.52f;
        float d1 = a - std::hypot(x + a * 0.72f, y - a * 0.45f);
        float d2 = a - std::hypot(x - a * 0.72f, y - a * 0.45f);
        // The coordinates are turned by 45 degrees, so an upright box in `u` and `v` is a diamond
        // in the icon.
        float u = (x + y) * 0.7071f, v = (y - x) * 0.7071f;
        float d3 = RoundedBox(u + a * 0.05f, v + a * 0.05f, a * 0.95f, a * 0.95f, 4.f);
        d3 = std::min(d3, y + r * 0.9f);
        // The second box cuts the diamond off at about y = 25. Its top corner would otherwise
        // reach above the point near y = 33 where the two discs meet and fill the heart's notch.
        return std::max({d1, d2, std::min(d3, RoundedBox(x, y + a * 0.45f, a * 1.3f, a * 1.3f, 0.f))});
    });
    icon("wind", WindIcon);
    icon("camera", CameraIcon);
    icon("gift", GiftIcon);
    icon("gear", GearIcon);
    icon("speaker", SoundOnIcon);
    icon("speakeroff", SoundOffIcon);
    icon("phone", [](float x, float y) { return PhoneIcon(x, y, true); });
    icon("phoneoff", VibrationOffIcon);
    icon("spraycan", SprayIcon);
    icon("hand", HandIcon);
    icon("spinner", SpinnerIcon);
    icon("gauge", GaugeIcon);
    icon("brakedisc", BrakeDiscIcon);
    icon("bolt", BoltIcon);
    icon("padlock", PadlockIcon);
    icon("bag", BagIcon);
    icon("calendar", CalendarIcon);
    icon("trophy", TrophyIcon);
    icon("clipboard", ClipboardIcon);
    icon("sparkles", SparklesIcon);
    {
        Polygon star;
        for (int i = 0; i < 10; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 5.f, rr = i % 2 == 0 ? 14.f : 6.f;
            star.push_back({std::sin(a) * rr, 44.f + std::cos(a) * rr});
        }
        icon("podium", [this, star](float x, float y) {
            // Three steps, the winner's in the middle, each with its place cut out of it, and a star above.
            struct Step {
                float cx, top;
                const char32_t* place;
            };
            const Step steps[] = {{-38, 4, U"2"}, {0, 26, U"1"}, {38, -12, U"3"}};
            float d = PolygonDistance(x, y, star);
            for (const Step& st : steps) {
                // Each step stands on y = -50: a top of 26 gives a centre of -12 and a half height
                // of 38. At 36 wide and 38 apart, the steps keep 2 texels between them.
                const float step = Box(x, y, st.cx, (st.top - 50.f) / 2, 18, (st.top + 50.f) / 2, 3);
                // The digit is centred 14 texels below the step's top and thickened by 1.5 before
                // it is cut out.
                d = Union(d, Cut(step, TextDistance(st.place, 0.6f, x - st.cx, y - (st.top - 14.f)) + 1.5f));
            }
            return d;
        });
    }
    sdfSprite("carcrossing", 256, 128, 0, [](float x, float y) { return CrossingMarking(x, y, CarSilhouette); });
    sdfSprite("pedestriancrossing", 256, 128, 0,
              [](float x, float y) { return CrossingMarking(x, y, WalkerSilhouette); });

    // Coloured pictures (not distance fields): a gold coin, and a soft round blob for particles and shadows.
    {
        const AtlasSprite& s = AddSprite("coin", 128, 128, 0, false);
        forEach(s, [](float x, float y, std::uint8_t* p) {
            float d = std::hypot(x, y);
            float edge = std::clamp(62.f - d, 0.f, 1.f);
            float rim = std::clamp(d - 48.f, 0.f, 1.f) * std::clamp(52.f - d, 0.f, 1.f);
            // Brightness runs from 0.64 at the upper left to 1 at the lower right.
            float light = 0.82f + 0.18f * std::clamp((x - y) / 90.f, -1.f, 1.f);
            float dollar = 0.f;
            {
                // A simple "$": an S of two arcs and a bar.
                float ax = x, ay = y;
                float top = std::fabs(std::hypot(ax + 2.f, ay - 11.f) - 11.f);
                float bottom = std::fabs(std::hypot(ax - 2.f, ay + 11.f) - 11.f);
                // Each half of the "$" is a circle with a quarter left out, the lower right one
                // here and the upper left one below, which together read as an S. The 99 is a
                // distance too large to draw anything.
                bool topHalf = ay > 0 ? (ax < 4.f || ay > 11.f) : false;
                bool bottomHalf = ay <= 0 ? (ax > -4.f || ay < -11.f) : false;
                float sd = std::min(topHalf ? top : 99.f, bottomHalf ? bottom : 99.f);
                float bar = std::fabs(ax) < 2.5f && std::fabs(ay) < 30.f ? 0.f : 99.f;
                dollar = std::clamp(4.5f - std::min(sd, bar), 0.f, 1.f);
            }
            // The rim and the "$" only darken the gold, so they keep its hue.
            float rr = (1.f - rim * 0.35f - dollar * 0.3f) * light;
            p[0] = static_cast<std::uint8_t>(255.f * std::clamp(1.0f * rr, 0.f, 1.f));
            p[1] = static_cast<std::uint8_t>(255.f * std::clamp(0.78f * rr, 0.f, 1.f));
            p[2] = static_cast<std::uint8_t>(255.f * std::clamp(0.18f * rr, 0.f, 1.f));
            p[3] = static_cast<std::uint8_t>(255.f * edge);
        });
    }
    {
        const AtlasSprite& s = AddSprite("soft", 64, 64, 0, false);
        forEach(s, [](float x, float y, std::uint8_t* p) {
            float d = std::hypot(x, y) / 31.f;
            float a = std::clamp(1.f - d, 0.f, 1.f);
            // The fade eases at both ends: halfway out the alpha is one half, and it reaches 0 at
            // 31 texels, before the sprite's edge. The colour stays white.
            p[3] = static_cast<std::uint8_t>(255.f * a * a * (3.f - 2.f * a));
        });
    }
    picture("exclamation", 128, 128, ExclamationPicture);
    picture("portrait", 192, 192, PortraitPicture);
    // Has to follow the line that adds the portrait, because `at` throws for a name that is not
    // there.
    sprites.at("portrait").tintsGreysOnly = true;
    picture("car", 256, 128, CarPicture);
    picture("pow", 192, 192, [this](float x, float y) {
        return BurstPicture(x, y, [this](float tx, float ty) { return TextDistance(U"POW!", 1.35f, tx, ty); });
    });
    picture("city", 192, 192, [](float x, float y) { return ScenePicture(Scene::City, x, y); });
    picture("harbour", 192, 192, [](float x, float y) { return ScenePicture(Scene::Harbour, x, y); });
    picture("hills", 192, 192, [](float x, float y) { return ScenePicture(Scene::Hills, x, y); });
    picture("riverside", 192, 192, [](float x, float y) { return ScenePicture(Scene::Riverside, x, y); });
    picture("countryside", 192, 192, [](float x, float y) { return ScenePicture(Scene::Countryside, x, y); });

    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < shadings.size();) shadeOne(shadings[i]);
    };
    const unsigned helpers = std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < helpers; ++t) pool.emplace_back(work);
    work();
    // The jobs refer to locals of this function, so the helpers must end before it returns.
    for (auto& t : pool) t.join();
}

// Gives the signed distance to a line of text in sprite texels, positive inside, with y up. It
// reads alpha from the atlas, so it may only run once the glyphs have been copied there.
float UiAtlas::TextDistance(std::u32string_view text, float scale, float x, float y) const {
    // The glyphs' own distance fields, laid out at bake size and centred on the origin.
    constexpr float kFieldPixels = 128.f / static_cast<float>(kSdfPadding);  // field steps per bake pixel
    float width = 0.f, top = 1e9f, bottom = -1e9f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = FindGlyph(text[i]);
        if (!g) continue;
        if (g->rect.w > 0) {
            // The padding is taken off, so the text is centred by its visible ink and not by its
            // fields.
            top = std::min(top, g->yOffset + static_cast<float>(kSdfPadding));
            bottom = std::max(bottom, g->yOffset + static_cast<float>(g->rect.h - kSdfPadding));
        }
        width += g->advance + (i + 1 < text.size() ? Kerning(text[i], text[i + 1]) : 0.f);
    }
    // Nothing visible to draw counts as far outside, which leaves a shape it is joined to or cut
    // from unchanged.
    if (top > bottom) return -1e9f;
    // From the sprite to the text's own layout: undo the scale, start at the left end and flip y,
    // since glyph offsets grow downwards.
    const float u = x / scale + width * 0.5f, v = -y / scale + (top + bottom) * 0.5f;
    // The lowest value a field can hold; points outside all the glyphs' rectangles get it.
    float best = -static_cast<float>(kSdfPadding) * scale;
    float pen = 0.f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = FindGlyph(text[i]);
        if (!g) continue;
        // Half a texel off, because stored values belong to texel centres.
        const float gx = u - pen - g->xOffset - 0.5f, gy = v - g->yOffset - 0.5f;
        pen += g->advance + (i + 1 < text.size() ? Kerning(text[i], text[i + 1]) : 0.f);
        // A glyph without a picture has a width of 0, and no `gx` passes both tests then, so
        // spaces are skipped here too.
        if (gx < 0.f || gy < 0.f || gx > static_cast<float>(g->rect.w - 1) || gy > static_cast<float>(g->rect.h - 1)) {
            continue;
        }
        // Bilinear, from the alpha the glyph was baked into.
        const int x0 = static_cast<int>(gx), y0 = static_cast<int>(gy);
        const int x1 = std::min(x0 + 1, g->rect.w - 1), y1 = std::min(y0 + 1, g->rect.h - 1);
        const float fx = gx - static_cast<float>(x0), fy = gy - static_cast<float>(y0);
        auto at = [&](int px, int py) {
            return static_cast<float>(atlas.rgba[(static_cast<std::size_t>(g->rect.y + py) * kAtlasWidth +
                                                  static_cast<std::size_t>(g->rect.x + px)) *
                                                     4 +
                                                 3]);
        };
        const float a =
            (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
        // Turns the byte back into a distance: 128 is the edge and 192 lies half the padding
        // inside. The largest value wins, which joins neighbouring letters where their padded
        // fields overlap.
        best = std::max(best, (a - 128.f) / kFieldPixels * scale);
    }
    return best;
}

// Tries the letter itself, then the replacement character, then '?'; null comes back only when
// none was baked. The pointer refers to the map's own entry, so it must not be kept across another
// Build.
const Glyph* UiAtlas::FindGlyph(char32_t codepoint) const {
    auto it = glyphs.find(codepoint);
    if (it != glyphs.end()) return &it->second;
    it = glyphs.find(0xFFFD);
    if (it != glyphs.end()) return &it->second;
    it = glyphs.find(U'?');
    return it == glyphs.end() ? nullptr : &it->second;
}

// Only pairs of printable ASCII were stored, so other pairs always give 0.
float UiAtlas::Kerning(char32_t left, char32_t right) const {
    auto it = kerning.find(PairKey(left, right));
    return it == kerning.end() ? 0.f : it->second;
}

// The view returned points at the map's own key, not at `name`, so it outlives the caller's string
// but not a rebuild. An unknown name gives an empty view.
std::string_view UiAtlas::SpriteNameFor(std::string_view name) const {
    auto it = sprites.find(std::string(name));
    return it == sprites.end() ? std::string_view{} : std::string_view(it->first);
}

const AtlasSprite& UiAtlas::FindSprite(std::string_view name) const {
    const std::string_view found = SpriteNameFor(name);
    // The insert succeeds only the first time a name is seen, so each unknown name is logged once
    // even if it is asked for every frame. An empty name gets the panel without a message.
    if (found.empty() && !name.empty() && unknownNames.emplace(name).second) {
        Log::Info("interface atlas: nothing is drawn for the sprite '", name, "'; it shows as a plain panel");
    }
    // The result is used without a check, so the "panel" sprite must always be among those added.
    return sprites.find(found.empty() ? std::string_view("panel") : found)->second;
}

// The names are copies, so the list stays usable after the atlas is rebuilt.
std::vector<std::string> UiAtlas::spriteNames() const {
    std::vector<std::string> out;
    for (const auto& [name, s] : sprites) out.push_back(name);
    return out;
}

}  // namespace Tavrix::Platform
