/*
 * Turns sprites, lines, trails, particles and interface widgets into coloured, textured triangles
 * appended to a DynamicBatch. WorldGeometry works in world space and uses the camera's position
 * and axes to turn flat shapes towards the viewer; WidgetGeometry works in screen pixels with y up
 * and gives its vertices a clip rectangle. Both take texture coordinates from the same kind of
 * atlas, whose white patch stands in where there is no picture, so plain and textured shapes share
 * one vertex format. Text layouts can be kept between frames in a TextLayoutCache, whose EndFrame
 * must follow the frame's text.
 */
#include "platform/backend/sdl/DynamicGeometry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/backend/sdl/TextLayout.h"
#include "platform/render/RenderWorld.h"
#include "platform/widgets/WidgetDrawList.h"

namespace Tavrix::Platform {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Clamping comes before the conversion because a channel above 1 or below 0 would wrap round in
// eight bits. Rounding to nearest sends 0.5 to 128 and 1 to 255.
void SetColor(DynamicVertex& v, const Color& c) {
    v.color[0] = static_cast<std::uint8_t>(std::lround(Clamp01(c.r) * 255.f));
    v.color[1] = static_cast<std::uint8_t>(std::lround(Clamp01(c.g) * 255.f));
    v.color[2] = static_cast<std::uint8_t>(std::lround(Clamp01(c.b) * 255.f));
    v.color[3] = static_cast<std::uint8_t>(std::lround(Clamp01(c.a) * 255.f));
}

// A null clip leaves the vertex's clip at whatever DynamicVertex starts with; otherwise clip must
// point to four floats: left, bottom, right, top.
DynamicVertex MakeVertex(const DynamicBatch::Corner& c, const Color& color, float mode, float edge, const float* clip) {
    DynamicVertex v;
    v.x = c.position.x;
    v.y = c.position.y;
    v.z = c.position.z;
    v.u = c.uv.x;
    v.v = c.uv.y;
    SetColor(v, color);
    v.mode = mode;
    v.edge = edge;
    if (clip) std::copy(clip, clip + 4, v.clip);
    return v;
}

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The weights add up to 1, so white gives 1 and the result can be compared with a fixed threshold
// in AddText.
float Luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The interface's parameter space: (s, t) in [0, 1]² across an element from its bottom-left corner.
struct Quad {
    std::array<Vec2, 4> corners;  // bottom-left, top-left, top-right, bottom-right

    // Blends along the bottom and top edges by s, then between those two points by t. Working from
    // the four corners rather than a width and height lets a rotated or skewed element keep its
    // shape; (0.5, 0.5) is the average of the corners.
    Vec2 At(float s, float t) const {
        Vec2 bottom = corners[0] + (corners[3] - corners[0]) * s;
        Vec2 top = corners[1] + (corners[2] - corners[1]) * s;
        return bottom + (top - bottom) * t;
    }
};

// Texture coordinates across a sprite: linear, or nine-sliced with the border kept at its size on screen.
struct SpriteMap {
    std::array<float, 4> s{0.f, 0.f, 1.f, 1.f};  // parameter grid (columns)
    std::array<float, 4> t{0.f, 0.f, 1.f, 1.f};  // parameter grid (rows)
    std::array<float, 4> u{0.f, 0.f, 1.f, 1.f};
    std::array<float, 4> v{1.f, 1.f, 0.f, 0.f};  // v runs from the top row of the atlas

    static SpriteMap Make(const AtlasRect& r, float borderTexels, float borderU, float borderV, float widthPx,
                          float heightPx, float borderPx) {
        SpriteMap m;
        // The border becomes a fraction of the element, at most half so that the two sides never
        // overlap. With a 20 pixel border, an element 200 pixels wide gets columns at 0, 0.1, 0.9
        // and 1; one 30 pixels wide would need 0.67 and is held to 0.5, leaving no middle column.
        float bs = widthPx > 0 ? std::min(0.5f, borderPx / widthPx) : 0.f;
        float bt = heightPx > 0 ? std::min(0.5f, borderPx / heightPx) : 0.f;
        if (borderTexels <= 0.f) bs = bt = 0.f;
        m.s = {0.f, bs, 1.f - bs, 1.f};
        m.t = {0.f, bt, 1.f - bt, 1.f};
        // An axis without a border on screen must have none in the texture either, otherwise the
        // outer texels would be cut off the picture. The grid is then 0, 0, 1, 1 and the middle
        // interval maps the whole sprite linearly.
        float bu = bs > 0 ? borderU : 0.f, bv = bt > 0 ? borderV : 0.f;
        m.u = {r.u0, r.u0 + bu, r.u1 - bu, r.u1};
        m.v = {r.v1, r.v1 - bv, r.v0 + bv, r.v0};
        return m;
    }

    // Piecewise linear lookup: finds the first interval whose right end reaches x and blends
    // between the values at its two ends. A point on a shared boundary belongs to the earlier
    // interval, and the last interval takes everything beyond. With grid 0, 0.1, 0.9, 1, an x of
    // 0.5 lands halfway between values 1 and 2.
    static float Map(const std::array<float, 4>& grid, const std::array<float, 4>& values, float x) {
        for (int i = 0; i < 3; ++i) {
            float a = grid[static_cast<std::size_t>(i)], b = grid[static_cast<std::size_t>(i) + 1];
            if (x <= b || i == 2) {
                // An interval of zero width yields its left value instead of dividing by zero.
                float k = b - a > 1e-6f ? (x - a) / (b - a) : 0.f;
                return values[static_cast<std::size_t>(i)] +
                       (values[static_cast<std::size_t>(i) + 1] - values[static_cast<std::size_t>(i)]) * Clamp01(k);
            }
        }
        return values[3];
    }
    Vec2 Uv(float sx, float ty) const { return {Map(s, u, sx), Map(t, v, ty)}; }
};

}  // namespace

// --- batches ---------------------------------------------------------------------------------------------------

void DynamicBatch::AddTriangle(const Corner& a, const Corner& b, const Corner& c, const Color& color, float mode,
                               float edge, const float* clip) {
    vertices.push_back(MakeVertex(a, color, mode, edge, clip));
    vertices.push_back(MakeVertex(b, color, mode, edge, clip));
    vertices.push_back(MakeVertex(c, color, mode, edge, clip));
}

// The corners must follow one another around the outline, because the quad is split along the
// diagonal from a to c; swapping two neighbours would fold it into a bow tie.
void DynamicBatch::AddQuad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, const Color& color,
                           float mode, float edge, const float* clip) {
    AddTriangle(a, b, c, color, mode, edge, clip);
    AddTriangle(a, c, d, color, mode, edge, clip);
}

// Splits along the same diagonal but gives each corner its own colour, so a gradient runs across
// the quad. The two corners on the diagonal are written twice with equal values, which keeps the
// halves continuous.
void DynamicBatch::AddQuad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, const Color& ca,
                           const Color& cb, const Color& cc, const Color& cd, float mode, float edge) {
    vertices.push_back(MakeVertex(a, ca, mode, edge, nullptr));
    vertices.push_back(MakeVertex(b, cb, mode, edge, nullptr));
    vertices.push_back(MakeVertex(c, cc, mode, edge, nullptr));
    vertices.push_back(MakeVertex(a, ca, mode, edge, nullptr));
    vertices.push_back(MakeVertex(c, cc, mode, edge, nullptr));
    vertices.push_back(MakeVertex(d, cd, mode, edge, nullptr));
}

// --- the world -------------------------------------------------------------------------------------------------

WorldGeometry::WorldGeometry(const UiAtlas& a, const CameraView& camera) : atlas(a), cameraPosition(camera.position) {
    // The view matrix's rows are the camera's axes in the world.
    cameraRight = Normalized(Vec3{camera.view[0][0], camera.view[1][0], camera.view[2][0]});
    // glm indexes columns first, so holding the second index at 1 while the first runs reads a row
    // of the matrix.
    cameraUp = Normalized(Vec3{camera.view[0][1], camera.view[1][1], camera.view[2][1]});
    // A degenerate view matrix gives no unit-length axis; the world's axes replace it so that
    // particles still have some extent.
    if (glm::length(cameraRight) < 0.5f) cameraRight = kRight;
    if (glm::length(cameraUp) < 0.5f) cameraUp = kUp;
}

// Builds the quad in the sprite's own plane, centred on its origin, and lets the world matrix
// place it, so a sprite does not turn to the camera by itself. Empty sizes and nearly transparent
// colours add nothing, the latter judged after the material's base colour has been multiplied in.
void WorldGeometry::AddSprite(DynamicBatch& batch, const SpriteDraw& s) const {
    if (s.size.x <= 0.f || s.size.y <= 0.f) return;
    Color color = s.color;
    if (s.material) {
        if (auto base = s.material->properties.FindColor(Material::kBaseColor)) color = Multiply(color, *base);
    }
    if (color.a <= 0.001f) return;
    AtlasRect r = atlas.white();
    float mode = 0.f;
    if (!s.sprite.empty()) {
        const AtlasSprite& sprite = atlas.FindSprite(s.sprite);
        r = sprite.rect;
        // Mode 1 marks a distance-field sprite, -1 one whose greys alone take the tint, and 0 an
        // ordinary picture; the distance-field flag wins if both are set.
        mode = sprite.sdf ? 1.f : (sprite.tintsGreysOnly ? -1.f : 0.f);
    }
    // Flipping swaps the texture edges and leaves the positions alone, so the winding of the
    // triangles does not change.
    float u0 = s.flipX ? r.u1 : r.u0, u1 = s.flipX ? r.u0 : r.u1;
    float vTop = s.flipY ? r.v1 : r.v0, vBottom = s.flipY ? r.v0 : r.v1;
    const float hx = s.size.x * 0.5f, hy = s.size.y * 0.5f;
    auto at = [&](float x, float y) { return Vec3(s.world * Vec4(x, y, 0.f, 1.f)); };
    batch.AddQuad({at(-hx, -hy), {u0, vBottom}}, {at(-hx, hy), {u0, vTop}}, {at(hx, hy), {u1, vTop}},
                  {at(hx, -hy), {u1, vBottom}}, color, mode, 0.5f);
}

// Draws the line as a strip of quads whose width and colour run from start to end by distance
// travelled rather than by point number, so unevenly spaced points do not distort the taper.
// Points at distances 0, 1 and 4 sit at 0, 0.25 and 1 of the way.
void WorldGeometry::AddLine(DynamicBatch& batch, const LineDraw& line) const {
    std::vector<Vec3> points = line.points;
    // Repeating the first point makes the closing segment an ordinary one and includes it in the
    // total length. Two points cannot form a loop and stay an open line.
    if (line.loop && points.size() >= 3) points.push_back(points.front());
    if (points.size() < 2) return;
    std::vector<float> along(points.size(), 0.f);
    for (std::size_t i = 1; i < points.size(); ++i) along[i] = along[i - 1] + Distance(points[i - 1], points[i]);
    const float total = along.back();
    // All points coincide, and dividing by this length below would fail.
    if (total <= 1e-5f) return;

    // Sideways at each point: flat on the ground, mitred between the two segments that meet there.
    auto sideOf = [&](const Vec3& direction) {
        Vec3 side = glm::cross(kUp, direction);
        // A segment going straight up or down has no horizontal sideways direction from the cross
        // product, so the strip is turned by the direction to the camera instead.
        if (glm::length(side) < 1e-4f) side = glm::cross(direction, cameraPosition - points.front());
        return Normalized(side);
    };
    std::vector<Vec3> sides(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vec3 in = i > 0 ? Normalized(points[i] - points[i - 1]) : Vec3{0.f};
        Vec3 out = i + 1 < points.size() ? Normalized(points[i + 1] - points[i]) : Vec3{0.f};
        // The first and last points of a loop are the same place, so both get the last segment as
        // incoming and the first as outgoing. Their sideways vectors then match and the seam
        // closes without a notch.
        if (line.loop && points.size() > 2 && (i == 0 || i + 1 == points.size())) {
            in = Normalized(points.back() - points[points.size() - 2]);
            out = Normalized(points[1] - points[0]);
        }
        // An open end has a segment on one side only and borrows that one's sideways direction for
        // both.
        Vec3 a = glm::length(in) > 0.f ? sideOf(in) : sideOf(out);
        Vec3 b = glm::length(out) > 0.f ? sideOf(out) : a;
        Vec3 mitre = Normalized(a + b);
        float cosHalf = glm::dot(mitre, a);
        // cosHalf is the cosine of half the turn. Very sharp turns, beyond about 139 degrees,
        // would push the mitre out to nearly three times the half width or more, so they use the
        // incoming segment's side as it is.
        if (glm::length(mitre) < 1e-4f || cosHalf < 0.35f) {
            mitre = a;
            cosHalf = 1.f;
        }
        // Lengthening by the inverse cosine keeps the strip's width constant through the bend: a
        // right-angle turn has a cosine of 0.707, so its corner reaches 1.41 times the half width.
        sides[i] = mitre / cosHalf;
    }
    const AtlasRect& w = atlas.white();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        float k0 = along[i] / total, k1 = along[i + 1] / total;
        float w0 = LerpUnclamped(line.startWidth, line.endWidth, k0) * 0.5f;
        float w1 = LerpUnclamped(line.startWidth, line.endWidth, k1) * 0.5f;
        Color c0 = Lerp(line.startColor, line.endColor, k0), c1 = Lerp(line.startColor, line.endColor, k1);
        // All corners sample one point of the white patch, so only the vertex colours show.
        Vec2 uv{w.u0, w.v0};
        batch.AddQuad({points[i] - sides[i] * w0, uv}, {points[i] + sides[i] * w0, uv},
                      {points[i + 1] + sides[i + 1] * w1, uv}, {points[i + 1] - sides[i + 1] * w1, uv}, c0, c0, c1, c1,
                      0.f, 0.5f);
    }
}

// Draws a ribbon that faces the camera at each point. Width and colour follow the age stored with
// the point, 0 giving the start values and 1 the end values; a point with no stored age counts as
// 0.
void WorldGeometry::AddTrail(DynamicBatch& batch, const TrailDraw& trail) const {
    const std::size_t n = trail.points.size();
    if (n < 2) return;
    const AtlasRect& w = atlas.white();
    Vec2 uv{w.u0, w.v0};
    std::vector<Vec3> sides(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The direction at an inner point runs from its previous to its next neighbour, which
        // smooths the bends; the two ends use the single neighbour they have.
        Vec3 direction = Normalized(trail.points[std::min(i + 1, n - 1)] - trail.points[i > 0 ? i - 1 : 0]);
        Vec3 toCamera = Normalized(cameraPosition - trail.points[i]);
        Vec3 side = Normalized(glm::cross(direction, toCamera));
        // Where the trail heads straight at the camera or away from it, the cross product vanishes
        // and the camera's right axis gives the ribbon a width.
        if (glm::length(side) < 1e-4f) side = cameraRight;
        sides[i] = side;
    }
    auto widthAt = [&](std::size_t i) {
        float age = i < trail.ages.size() ? trail.ages[i] : 0.f;
        return LerpUnclamped(trail.startWidth, trail.endWidth, age) * 0.5f;
    };
    auto colorAt = [&](std::size_t i) {
        float age = i < trail.ages.size() ? trail.ages[i] : 0.f;
        return Lerp(trail.startColor, trail.endColor, age);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        float w0 = widthAt(i), w1 = widthAt(i + 1);
        Color c0 = colorAt(i), c1 = colorAt(i + 1);
        // Both ends must be invisible for a segment to be skipped; with one visible end it still
        // has a fade to draw.
        if (c0.a <= 0.002f && c1.a <= 0.002f) continue;
        batch.AddQuad({trail.points[i] - sides[i] * w0, uv}, {trail.points[i] + sides[i] * w0, uv},
                      {trail.points[i + 1] + sides[i + 1] * w1, uv}, {trail.points[i + 1] - sides[i + 1] * w1, uv}, c0,
                      c0, c1, c1, 0.f, 0.5f);
    }
}

// Draws each particle as a quad spanned by the camera's right and up axes, so it faces the viewer.
// The material's base colour tints them all, and its name selects the atlas sprite.
void WorldGeometry::AddParticles(DynamicBatch& batch, const ParticleDraw& particles) const {
    Color tint = Color::White();
    const AtlasSprite* sprite = &atlas.FindSprite("soft");
    if (particles.material) {
        if (auto base = particles.material->properties.FindColor(Material::kBaseColor)) tint = *base;
        std::string name = particles.material->name;
        // The name is lowered so that the match ignores case; the parameter is unsigned char
        // because tolower is undefined for negative values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // Confetti and paper bits are flat squares, not soft puffs.
        if (name.find("confetti") != std::string::npos || name.find("square") != std::string::npos) {
            sprite = &atlas.FindSprite("square");
        }
    }
    const AtlasRect& r = sprite->rect;
    const float mode = sprite->sdf ? 1.f : 0.f;
    for (const ParticleDraw::Quad& q : particles.quads) {
        Color c = Multiply(q.color, tint);
        if (c.a <= 0.002f || q.size <= 0.f) continue;
        Vec3 right = cameraRight * (q.size * 0.5f), up = cameraUp * (q.size * 0.5f);
        // A streak runs along the particle's flight, as wide as its size, turned to face the camera as well as
        // its direction allows.
        if (const float length = glm::length(q.streak); length > 1e-4f) {
            const Vec3 along = q.streak / length;
            // The inner cross product is the camera's viewing axis, so side lies across both the
            // flight and the view. A particle flying along that axis leaves nothing to normalise
            // and takes the camera's right.
            Vec3 side = glm::cross(along, glm::cross(cameraUp, cameraRight));
            if (glm::dot(side, side) < 1e-6f) side = cameraRight;
            // The length never falls below the size, so a slow particle stays square. A size of
            // 0.1 with a streak of 0.5 gives a quad 0.5 long and 0.1 wide.
            up = along * (std::max(length, q.size) * 0.5f);
            right = glm::normalize(side) * (q.size * 0.5f);
        }
        batch.AddQuad({q.position - right - up, {r.u0, r.v1}}, {q.position - right + up, {r.u0, r.v0}},
                      {q.position + right + up, {r.u1, r.v0}}, {q.position + right - up, {r.u1, r.v1}}, c, mode, 0.5f);
    }
}

// --- the interface ---------------------------------------------------------------------------------------------

std::size_t TextLayoutCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>()(k.text);
    // Each step mixes in the hash so far, so the order of the values counts and swapping width and
    // height normally gives another hash.
    auto mix = [&](float v) { h ^= std::hash<float>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(k.pixelSize);
    mix(k.width);
    mix(k.height);
    mix(static_cast<float>(k.horizontal * 8 + k.vertical));
    return h;
}

// Lays out the text on its first request and returns the stored quads afterwards. The box is
// placed at the origin, so text that only moves still hits the entry. A hit never consults the
// atlas, so one cache belongs with one atlas. The reference points into the entry, which EndFrame
// erases once a whole frame passes without a request for it.
const std::vector<GlyphQuad>& TextLayoutCache::Get(const UiAtlas& atlas, const Key& key, float& usedPixelSize) {
    auto it = entries.find(key);
    if (it == entries.end()) {
        TextStyle style;
        style.pixelSize = key.pixelSize;
        style.horizontal = static_cast<TextHAlign>(key.horizontal);
        style.vertical = static_cast<TextVAlign>(key.vertical);
        TextLayoutResult layout = LayoutText(atlas, DecodeUtf8(key.text), {0.f, 0.f, key.width, key.height}, style);
        it = entries.emplace(key, Entry{std::move(layout.quads), layout.pixelSize, true}).first;
    }
    it->second.used = true;
    usedPixelSize = it->second.pixelSize;
    return it->second.quads;
}

// Drops the layouts that no Get asked for since the previous call and clears the mark on the rest.
// Text drawn in frame 1 but not in frame 2 goes at the end of frame 2. Calling this twice in a row
// empties the cache.
void TextLayoutCache::EndFrame() {
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->second.used) {
            it = entries.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

WidgetGeometry::WidgetGeometry(const UiAtlas& a, float w, float h, TextLayoutCache* c)
    : atlas(a), width(w), height(h), cache(c) {}

void WidgetGeometry::Add(DynamicBatch& batch, const WidgetDrawItem& item) const {
    // Off the screen (a garage page scrolled away): nothing to draw. Text may spill out of its box, so it is
    // given some room.
    const Rect& b = item.bounds;
    const float slack = item.kind == WidgetDrawItem::Kind::Text ? std::max(b.height, item.fontSize) : 0.f;
    if (b.x > width + slack || b.y > height + slack || b.x + b.width < -slack || b.y + b.height < -slack) return;
    if (item.kind == WidgetDrawItem::Kind::Text) {
        AddText(batch, item);
    } else {
        AddImage(batch, item);
    }
}

// Maps the texture over the whole element first and cuts the filled part out afterwards, so a
// partly filled image uncovers its picture instead of squeezing it. A partial radial fill becomes
// a fan of triangles; everything else goes through the grid of cells at the end.
void WidgetGeometry::AddImage(DynamicBatch& batch, const WidgetDrawItem& item) const {
    const Color color = item.tint;
    if (color.a <= 0.002f) return;
    const bool filled = item.imageType == ImageType::Filled;
    const float fill = filled ? Clamp01(item.fillAmount) : 1.f;
    if (fill <= 0.f) return;

    // An unclipped item gets limits far outside any screen, so clipped and unclipped quads can
    // share a batch.
    float clip[4] = {-1e9f, -1e9f, 1e9f, 1e9f};
    if (item.clipped) {
        clip[0] = item.clip.x;
        clip[1] = item.clip.y;
        clip[2] = item.clip.x + item.clip.width;
        clip[3] = item.clip.y + item.clip.height;
    }
    Quad quad{item.corners};
    // Measured along the element's edges, so a rotated one still gets its true width and height
    // for the border.
    const float widthPx = glm::length(item.corners[3] - item.corners[0]);
    const float heightPx = glm::length(item.corners[1] - item.corners[0]);

    AtlasRect rect = atlas.white();
    float mode = 0.f;
    float border = 0.f;
    if (!item.texture.empty()) {
        const AtlasSprite& sprite = atlas.FindSprite(item.texture);
        rect = sprite.rect;
        mode = sprite.sdf ? 1.f : (sprite.tintsGreysOnly ? -1.f : 0.f);
        border = sprite.border;
    }
    const RgbaImage& img = atlas.image();
    // Rounded corners keep one size on screen (scaled with the canvas, as the rest of the interface is).
    const float borderPx = border * std::max(item.canvasScale, 0.3f) * 1.1f;
    // The border is in texels, and dividing it by the atlas image's size turns it into texture
    // coordinates.
    SpriteMap map = SpriteMap::Make(rect, border, border / static_cast<float>(img.width),
                                    border / static_cast<float>(img.height), widthPx, heightPx, borderPx);
    auto corner = [&](float s, float t) { return DynamicBatch::Corner{Vec3(quad.At(s, t), 0.f), map.Uv(s, t)}; };

    if (filled && item.fillMethod == FillMethod::Radial360 && fill < 1.f) {
        // A pie from the centre: from the origin's side, clockwise (or not), over fill × 360°.
        static constexpr float kOriginAngles[4] = {-0.5f * kPi, 0.f, 0.5f * kPi, kPi};  // bottom, right, top, left
        const float start = kOriginAngles[std::clamp(item.fillOrigin, 0, 3)];
        // Angles grow anticlockwise because y points up, so a clockwise fill sweeps negatively. A
        // quarter fill clockwise from the top starts at 90 degrees and ends at 0, passing the
        // top-right corner at 45.
        const float sweep = fill * 2.f * kPi * (item.fillClockwise ? -1.f : 1.f);
        std::vector<float> angles{start};
        // The square's corners inside the sweep keep the pie's edge on the square.
        for (int k = -8; k <= 8; ++k) {
            float corner = 0.25f * kPi + 0.5f * kPi * static_cast<float>(k);
            // Dividing by the signed sweep gives the fraction of the way round, from 0 to 1 in
            // either direction. The range of k covers every start angle with a full turn either
            // way, and the strict comparison keeps a corner at an end from being added twice.
            float rel = (corner - start) / sweep;
            if (rel > 0.f && rel < 1.f) angles.push_back(corner);
        }
        angles.push_back(start + sweep);
        // Sorting by that same fraction puts the rim points in sweep order for both directions;
        // plain angle order would run backwards for a clockwise fill.
        std::sort(angles.begin(), angles.end(),
                  [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
        auto onSquare = [](float a) {
            float c = std::cos(a), s = std::sin(a);
            // Stretches the unit direction until its larger component reaches half the element: 0
            // degrees lands at (1, 0.5) and 45 degrees at (1, 1).
            float k = 0.5f / std::max(std::fabs(c), std::fabs(s));
            return Vec2{0.5f + c * k, 0.5f + s * k};
        };
        DynamicBatch::Corner centre = corner(0.5f, 0.5f);
        for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
            Vec2 a = onSquare(angles[i]), b = onSquare(angles[i + 1]);
            batch.AddTriangle(centre, corner(a.x, a.y), corner(b.x, b.y), color, mode, 0.5f, clip);
        }
        return;
    }

    // The visible part in the element's own coordinates. Origin 1 keeps the right or top end, any
    // other value the left or bottom: a horizontal fill of 0.3 shows 0.7 to 1 for origin 1, and 0
    // to 0.3 otherwise.
    float s0 = 0.f, s1 = 1.f, t0 = 0.f, t1 = 1.f;
    if (filled && item.fillMethod == FillMethod::Horizontal) {
        if (item.fillOrigin == 1) {
            s0 = 1.f - fill;
        } else {
            s1 = fill;
        }
    } else if (filled && item.fillMethod == FillMethod::Vertical) {
        if (item.fillOrigin == 1) {
            t0 = 1.f - fill;
        } else {
            t1 = fill;
        }
    }
    // The nine cells of the sprite (one when it has no border), each cut to the filled part.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float a0 = std::max(map.s[static_cast<std::size_t>(col)], s0);
            float a1 = std::min(map.s[static_cast<std::size_t>(col) + 1], s1);
            float b0 = std::max(map.t[static_cast<std::size_t>(row)], t0);
            float b1 = std::min(map.t[static_cast<std::size_t>(row) + 1], t1);
            // Drops cells with no area, both the empty border cells of a plain sprite and those
            // outside the fill. With columns at 0, 0.1, 0.9 and 1 and a fill of 0.3 from the left,
            // the first is whole, the second ends at 0.3 and the third vanishes.
            if (a1 - a0 <= 1e-6f || b1 - b0 <= 1e-6f) continue;
            batch.AddQuad(corner(a0, b0), corner(a0, b1), corner(a1, b1), corner(a1, b0), color, mode, 0.5f, clip);
        }
    }
}

void WidgetGeometry::AddText(DynamicBatch& batch, const WidgetDrawItem& item) const {
    if (item.text.empty() || item.fontSize <= 0.f || item.color.a <= 0.002f) return;
    TextStyle style;
    style.pixelSize = item.fontSize;
    // The anchors run row by row, upper left to lower right, as the alignments do column by column.
    static_assert(static_cast<int>(TextAnchor::MiddleCenter) == 4 && static_cast<int>(TextAnchor::LowerRight) == 8 &&
                  static_cast<int>(TextHAlign::Right) == 2 && static_cast<int>(TextVAlign::Bottom) == 2);
    const int anchor = static_cast<int>(item.alignment);
    // The remainder gives the column and the quotient the row: anchor 5 splits into 2 and 1, right
    // and middle. The assertion above fails the build if the enumerations it checks stop fitting
    // this.
    style.horizontal = static_cast<TextHAlign>(anchor % 3);
    style.vertical = static_cast<TextVAlign>(anchor / 3);
    const Rect& b = item.bounds;
    const float top = b.y + b.height;
    // Laid out downwards from the top of the box, then turned into screen pixels (y up).
    TextLayoutCache::Key key{item.text,
                             item.fontSize,
                             b.width,
                             b.height,
                             static_cast<int>(style.horizontal),
                             static_cast<int>(style.vertical)};
    // Declared outside the branch because quads points into it until the last glyph is drawn when
    // there is no cache.
    TextLayoutResult own;
    const std::vector<GlyphQuad>* quads = nullptr;
    float usedSize = item.fontSize;
    if (cache) {
        quads = &cache->Get(atlas, key, usedSize);
    } else {
        own = LayoutText(atlas, DecodeUtf8(item.text), {0.f, 0.f, b.width, b.height}, style);
        quads = &own.quads;
        // Layout may settle on a size other than the one requested, and the edge below depends on
        // the size really used.
        usedSize = own.pixelSize;
    }
    const bool bold = item.fontStyle == FontStyle::Bold || item.fontStyle == FontStyle::BoldAndItalic;
    const bool italic = item.fontStyle == FontStyle::Italic || item.fontStyle == FontStyle::BoldAndItalic;
    // Light text over the scene gets a thin dark outline so it reads on any background.
    const float mode = Luminance(item.color) > 0.72f ? 2.f : 1.f;
    // Bold is the same glyph drawn with a lower edge value, and it takes precedence over the
    // adjustment for text under 18 pixels.
    const float edge = bold ? 0.41f : (usedSize < 18.f ? 0.47f : 0.5f);
    float clip[4] = {-1e9f, -1e9f, 1e9f, 1e9f};
    if (item.clipped) {
        clip[0] = item.clip.x;
        clip[1] = item.clip.y;
        clip[2] = item.clip.x + item.clip.width;
        clip[3] = item.clip.y + item.clip.height;
    }
    const float slant = italic ? 0.2f : 0.f;
    for (const GlyphQuad& q : *quads) {
        float x0 = b.x + q.x0, x1 = b.x + q.x1;
        // Layout measures down from the box's top, so a glyph's lower edge is its larger y. In a
        // box from 100 to 150, a glyph from 10 to 30 covers 120 to 140 on screen.
        float y0 = top - q.y1, y1 = top - q.y0;  // bottom and top on screen
        // Only the upper two corners move, so the baseline stays put; a glyph 20 pixels tall leans
        // by 4.
        float shear = slant * (y1 - y0);         // italic: the top of each glyph leans right
        batch.AddQuad({{x0, y0, 0.f}, {q.uv.u0, q.uv.v1}}, {{x0 + shear, y1, 0.f}, {q.uv.u0, q.uv.v0}},
                      {{x1 + shear, y1, 0.f}, {q.uv.u1, q.uv.v0}}, {{x1, y0, 0.f}, {q.uv.u1, q.uv.v1}}, item.color,
                      mode, edge, clip);
    }
}

}  // namespace Tavrix::Platform
