/*
 * Turns each casting draw into a flat polygon: Build filters the draws, projects the mesh corners
 * along the light onto the caster's lowest height, wraps them with ConvexHull and adds the result
 * to the batch as triangles. Two caches save work between calls, one of finished outlines and one
 * of deduplicated mesh corners from CornersOf. Both stamp their entries with the shared frame
 * counter, which the clean-up at the end of Build uses to drop old ones.
 */
#include "platform/backend/sdl/ShadowHulls.h"

#include <algorithm>

#include "platform/render/Bounds.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderWorld.h"

namespace Tavrix::Platform {

std::vector<Vec2> ShadowHulls::ConvexHull(std::vector<Vec2> points) {
    // Andrew's monotone chain.
    std::sort(points.begin(), points.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Sorting puts equal points side by side, so unique removes every exact repeat.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    // Positive when o, a, b turn left, zero when they lie on a line. Popping on zero as well drops
    // middle points: (0,0), (1,0), (2,0) keeps only the two ends.
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Vec2> hull(points.size() * 2);
    std::size_t k = 0;
    for (const Vec2& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.f) --k;
        hull[k++] = p;
    }
    // The way back starts at the second to last point, since the last is already on the hull. The
    // bound `lower` stops the pops from eating into the finished lower chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const Vec2& p = points[i];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0.f) --k;
        hull[k++] = p;
    }
    // The return chain ends on the starting point again. A square's four corners leave k at 5, and
    // four are kept.
    hull.resize(k - 1);
    return hull;
}

const ShadowHulls::Corners& ShadowHulls::CornersOf(const std::shared_ptr<const Mesh>& shared) {
    const Mesh& mesh = *shared;
    Corners& c = corners[&mesh];
    // Stamped before the early return, so that a cache hit also counts as use.
    c.frame = frame;
    if (c.mesh.lock() == shared && c.revision == mesh.revision() && !c.positions.empty()) return c;
    c.mesh = shared;
    c.revision = mesh.revision();
    c.positions.clear();
    c.bones.clear();
    const bool skinned = mesh.boneIndices.size() == mesh.vertices.size();
    struct Key {
        Vec3 p;
        std::uint8_t bone;
    };
    // The bone is part of the key because two corners at one position but on different bones move
    // apart once posed.
    std::vector<Key> keys;
    keys.reserve(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        keys.push_back({mesh.vertices[i].position, skinned ? mesh.boneIndices[i] : std::uint8_t{0}});
    }
    auto less = [](const Key& a, const Key& b) {
        if (a.bone != b.bone) return a.bone < b.bone;
        if (a.p.x != b.p.x) return a.p.x < b.p.x;
        if (a.p.y != b.p.y) return a.p.y < b.p.y;
        return a.p.z < b.p.z;
    };
    std::sort(keys.begin(), keys.end(), less);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // In sorted order a key not greater than its predecessor equals it, so one comparison
        // finds a repeat.
        if (i > 0 && !less(keys[i - 1], keys[i])) continue;
        c.positions.push_back(keys[i].p);
        c.bones.push_back(keys[i].bone);
    }
    return c;
}

void ShadowHulls::Build(const std::vector<const MeshDraw*>& draws, const Vec3& toLight, const Vec3& cameraPosition,
                        const Limits& limits, const Color& color, const Vec2& solidUv, DynamicBatch& batch) {
    ++frame;
    rebuilt = 0;
    // Leaves before the division by l.y further down, which would stretch shadows without limit as
    // the sun nears the horizon.
    if (toLight.y < 0.15f) return;
    const Vec3 l = Normalized(toLight);
    std::vector<Vec2> projected;
    for (const MeshDraw* draw : draws) {
        if (!draw || !draw->mesh || draw->mesh->vertices.empty()) continue;
        const MeshDraw& d = *draw;
        const bool skinned = !d.skin.empty() && d.mesh->boneIndices.size() == d.mesh->vertices.size();
        Bounds b = TransformBounds(d.mesh->bounds, d.world);
        if (b.size().y < limits.minHeight || b.size().x > limits.maxWidth || b.size().z > limits.maxWidth) continue;
        if (Distance(b.center, cameraPosition) > limits.maxDistance) continue;

        // Draws that share a key overwrite each other's entry. The hull is used within the same
        // pass, so this costs rebuilds but not a wrong outline.
        const void* key = d.renderer ? static_cast<const void*>(d.renderer) : static_cast<const void*>(d.mesh.get());
        Entry& e = cache[key];
        // Same mesh, same pose, same sun: last frame's outline still holds.
        bool fresh = !skinned && e.mesh.lock() == d.mesh && e.revision == d.mesh->revision() && e.world == d.world &&
                     e.toLight == l && e.frame > 0;
        e.frame = frame;
        if (!fresh) {
            ++rebuilt;
            e.mesh = d.mesh;
            e.revision = d.mesh->revision();
            e.world = d.world;
            e.toLight = l;
            // Onto y = ground along the sun's rays: p' = p − l × (p.y − ground) / l.y.
            float ground = b.min().y;
            const Corners& points = CornersOf(d.mesh);
            projected.clear();
            projected.reserve(points.positions.size());
            for (std::size_t i = 0; i < points.positions.size(); ++i) {
                // Skin matrices take the place of the world matrix, and a bone index past the end
                // falls back to the last one.
                const Mat4& m = skinned ? d.skin[std::min<std::size_t>(points.bones[i], d.skin.size() - 1)] : d.world;
                Vec3 p = Vec3(m * Vec4(points.positions[i], 1.f));
                // With l = (0.6, 0.8, 0) and a point 2 above the ground, k is 2.5 and the point
                // lands 1.5 away from the sun in x.
                float k = (p.y - ground) / l.y;
                projected.push_back({p.x - l.x * k, p.z - l.z * k});
            }
            e.hull = ConvexHull(projected);
            e.ground = ground;
        }
        if (e.hull.size() < 3) continue;
        // Lifted slightly so the shadow does not fight the ground for depth.
        const float y = e.ground + 0.015f;
        const Vec2 uv = solidUv;
        // A fan from the first point fills the outline with n − 2 triangles, which works only
        // because the hull is convex.
        DynamicBatch::Corner centre{{e.hull[0].x, y, e.hull[0].y}, uv};
        for (std::size_t i = 1; i + 1 < e.hull.size(); ++i) {
            batch.AddTriangle(centre, {{e.hull[i].x, y, e.hull[i].y}, uv}, {{e.hull[i + 1].x, y, e.hull[i + 1].y}, uv},
                              color, kShadowMode, 0.5f);
        }
    }
    // Forget casters not seen for a while (destroyed, or long out of view).
    if (frame % 120 == 0) {
        // With a sweep every 120 frames, an entry goes 241 to 360 frames after its last use.
        for (auto it = cache.begin(); it != cache.end();) {
            it = frame - it->second.frame > 240 ? cache.erase(it) : std::next(it);
        }
        for (auto it = corners.begin(); it != corners.end();) {
            it = frame - it->second.frame > 240 ? corners.erase(it) : std::next(it);
        }
    }
}

}  // namespace Tavrix::Platform
