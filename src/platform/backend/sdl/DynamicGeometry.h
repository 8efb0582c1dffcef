#pragma once
// Geometry the renderer builds on the CPU each frame and draws in one call per batch: ribbons for lines and trails,
// camera-facing quads for particles, sprites and decals in the world, and every image and text of the interface.
// Everything samples the one interface atlas, so no batch ever switches texture. No GL here: tests and benchmarks
// build the same vertices.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/TextLayout.h"
#include "platform/backend/sdl/UiAtlas.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

struct CameraView;
struct SpriteDraw;
struct LineDraw;
struct TrailDraw;
struct ParticleDraw;
struct WidgetDrawItem;

struct DynamicVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    std::uint8_t color[4] = {255, 255, 255, 255};
    float mode = 0;  // 0 colour × texel, 1 distance field, 2 distance field with an outline, 3 shadow
    float edge = 0.5f;
    float clip[4] = {-1e9f, -1e9f, 1e9f, 1e9f};  // screen-space batches: x0, y0, x1, y1 to keep
};
static_assert(sizeof(DynamicVertex) == 48);

// A shadow fades out with the fog instead of taking its colour.
inline constexpr float kShadowMode = 3.f;

struct DynamicBatch {
    std::vector<DynamicVertex> vertices;  // triangles, three vertices each

    struct Corner {
        Vec3 position;
        Vec2 uv;
    };
    void AddTriangle(const Corner& a, const Corner& b, const Corner& c, const Color& color, float mode, float edge,
                     const float* clip = nullptr);
    // a, b, c, d in turning order.
    void AddQuad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, const Color& color, float mode,
                 float edge, const float* clip = nullptr);
    void AddQuad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, const Color& ca, const Color& cb,
                 const Color& cc, const Color& cd, float mode, float edge);
};

class WorldGeometry {
public:
    WorldGeometry(const UiAtlas& atlas, const CameraView& camera);

    // In the object's XY plane, `size` across, seen from either side.
    void AddSprite(DynamicBatch& batch, const SpriteDraw& sprite) const;
    // A flat ribbon lying along the points (facing up), its colour and width running from start to end.
    void AddLine(DynamicBatch& batch, const LineDraw& line) const;
    // A ribbon turned toward the camera, narrowing and fading with the points' age.
    void AddTrail(DynamicBatch& batch, const TrailDraw& trail) const;
    // Soft round quads facing the camera.
    void AddParticles(DynamicBatch& batch, const ParticleDraw& particles) const;

private:
    const UiAtlas& atlas;
    Vec3 cameraPosition;
    Vec3 cameraRight, cameraUp;
};

// Laid-out strings kept from frame to frame: most labels do not change, and laying one out is most of what
// drawing it costs.
class TextLayoutCache {
public:
    struct Key {
        std::string text;
        float pixelSize = 0, width = 0, height = 0;
        int horizontal = 0, vertical = 0;
        bool operator==(const Key&) const = default;
    };
    // The quads of `key`'s string in a box at the origin (y down).
    const std::vector<GlyphQuad>& Get(const UiAtlas& atlas, const Key& key, float& usedPixelSize);
    // Drops what was not asked for since the last call.
    void EndFrame();
    std::size_t size() const { return entries.size(); }

private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::vector<GlyphQuad> quads;
        float pixelSize = 0;
        bool used = true;
    };
    std::unordered_map<Key, Entry, KeyHash> entries;
};

class WidgetGeometry {
public:
    WidgetGeometry(const UiAtlas& atlas, float screenWidth, float screenHeight, TextLayoutCache* cache = nullptr);

    void Add(DynamicBatch& batch, const WidgetDrawItem& item) const;

private:
    void AddImage(DynamicBatch& batch, const WidgetDrawItem& item) const;
    void AddText(DynamicBatch& batch, const WidgetDrawItem& item) const;

    const UiAtlas& atlas;
    float width, height;
    TextLayoutCache* cache;
};

}  // namespace Tavrix::Platform
