#pragma once
// Flat shadows for the toy look: each caster's outline as the sun throws it onto the ground under it — the convex
// hull of its vertices projected along the sun's rays — filled as one polygon. A tree gets a round blob, a house a
// sharp box with its roof's point; the whole scene's shadows are one draw. Hulls are kept between frames for
// things that have not moved, so a still town costs nothing to shade.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/DynamicGeometry.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

struct MeshDraw;
class Mesh;

class ShadowHulls {
public:
    // Which draws cast: tall enough to matter, not huge (the ground), near enough not to be lost in the fog.
    struct Limits {
        float minHeight = 0.25f;
        float maxWidth = 40.f;
        float maxDistance = 150.f;
    };

    // Adds the shadow of every casting draw to `batch` (y just above each caster's lowest point), in `color`,
    // drawn in the batch's shadow mode (fading with the fog) at texture coordinate `solidUv`. `toLight` points at
    // the sun; a sun lower than ~9° above the horizon casts nothing.
    void Build(const std::vector<const MeshDraw*>& draws, const Vec3& toLight, const Vec3& cameraPosition,
               const Limits& limits, const Color& color, const Vec2& solidUv, DynamicBatch& batch);

    // The outline of `points` (x, z) in turning order, without repeats; fewer than three points for nothing.
    static std::vector<Vec2> ConvexHull(std::vector<Vec2> points);

    std::size_t cachedCount() const { return cache.size(); }
    int rebuiltLastFrame() const { return rebuilt; }

private:
    struct Entry {
        std::weak_ptr<const Mesh> mesh;  // a freed mesh's address may come back as another mesh
        std::uint64_t revision = 0;
        Mat4 world{1.f};
        Vec3 toLight{0.f};
        std::vector<Vec2> hull;
        float ground = 0.f;
        long long frame = 0;
    };

    // A mesh's corners without the copies flat shading makes (a box's 24 vertices are 8 corners).
    struct Corners {
        std::weak_ptr<const Mesh> mesh;
        std::uint64_t revision = 0;
        std::vector<Vec3> positions;
        std::vector<std::uint8_t> bones;
        long long frame = 0;
    };
    const Corners& CornersOf(const std::shared_ptr<const Mesh>& mesh);

    std::unordered_map<const void*, Entry> cache;
    std::unordered_map<const Mesh*, Corners> corners;
    long long frame = 0;
    int rebuilt = 0;
};

}  // namespace Tavrix::Platform
