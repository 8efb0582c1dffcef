/*
 * Turns the registered components into a flat description of one frame for a backend to draw.
 * Collect copies the settings and shader globals, fills in the camera view, then walks renderers,
 * particle effects and lights in registration order and adds a draw record for each that passes
 * its tests. The records carry raw pointers to renderers, materials and property blocks, so the
 * result is meant for use while those objects still exist. It should run after the LateUpdate that
 * moves particles and samples trails, or it shows the previous step.
 */
#include "platform/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"

namespace Tavrix::Platform {
namespace {

// One entry per slot, empty slots included as null, so positions still match the renderer's list.
// The pointers are borrowed: the renderer's own list keeps the materials alive.
std::vector<const Material*> MaterialsOf(const Renderer& r) {
    std::vector<const Material*> out;
    out.reserve(r.materials.size());
    for (const auto& m : r.materials) out.push_back(m.get());
    return out;
}

}  // namespace

RenderWorld RenderWorld::Collect(const Camera* camera) {
    RenderWorld world;
    RenderSystem& system = Engine::Current().System<RenderSystem>();
    world.settings = system.settings();
    world.globals = system.globals();
    if (!camera) camera = Camera::main();
    // Without a camera the result carries just settings and globals, with no draws and no lights.
    if (!camera) return world;

    world.hasCamera = true;
    CameraView& view = world.camera;
    view.view = camera->worldToCameraMatrix();
    view.projection = camera->projectionMatrix();
    view.position = camera->transform().position();
    view.forward = camera->transform().forward();
    view.fieldOfView = camera->verticalFieldOfView();
    view.nearClip = camera->nearClipPlane;
    view.farClip = camera->farClipPlane;
    view.width = camera->pixelWidth();
    view.height = camera->pixelHeight();
    view.depthTexture = camera->depthTexture;
    // The camera's own background wins when set; otherwise the sky colour fills the frame.
    view.clearColor = camera->backgroundColor.value_or(world.settings.skyColor);

    const Frustum frustum = camera->frustum();
    // A mesh wholly past the fog's end would be drawn in the fog's own colour over a horizon of that colour: it is
    // left out, which spares a software rasteriser the far half of a rainy street. Fog goes by depth, so does this.
    const bool fogHides = world.settings.fog && world.settings.fogEndDistance > world.settings.fogStartDistance;
    auto pastTheFog = [&](const Renderer& r) {
        const Bounds box = r.WorldBounds();
        const Vec3 f = view.forward;
        // Half the box's length measured along the view direction. The absolute values make each
        // axis add to it whichever way the camera faces.
        const float reach = box.extents.x * std::fabs(f.x) + box.extents.y * std::fabs(f.y) +
                            box.extents.z * std::fabs(f.z);
        // Tests the box's nearest depth. With the fog ending at 250, a box centred 300 ahead and
        // reaching 10 starts at 290 and is dropped; one centred at 255 starts at 245 and stays.
        return glm::dot(box.center - view.position, f) - reach > world.settings.fogEndDistance;
    };
    for (const Ref<Renderer>& ref : system.renderers()) {
        const Renderer* r = ref.Get();
        if (!r || !r->IsVisibleFrom(*camera, frustum)) continue;
        const bool mesh = r->kind() == RendererKind::Mesh || r->kind() == RendererKind::SkinnedMesh;
        // Sprites, lines and trails are not tested against the fog and stay in whatever their
        // depth.
        if (fogHides && mesh && pastTheFog(*r)) continue;
        switch (r->kind()) {
            case RendererKind::Mesh: {
                const auto& mr = static_cast<const MeshRenderer&>(*r);
                MeshDraw d;
                d.renderer = r;
                d.mesh = mr.mesh;
                d.world = mr.transform().localToWorldMatrix();
                d.materials = MaterialsOf(mr);
                // Null tells the reader that the renderer overrides nothing; otherwise this points
                // into the renderer itself.
                d.block = mr.HasPropertyBlock() ? &mr.propertyBlock() : nullptr;
                d.layer = mr.gameObject().layer;
                world.meshes.push_back(std::move(d));
                break;
            }
            case RendererKind::SkinnedMesh: {
                const auto& sr = static_cast<const SkinnedMeshRenderer&>(*r);
                MeshDraw d;
                d.renderer = r;
                d.mesh = sr.mesh;
                d.world = sr.transform().localToWorldMatrix();
                d.materials = MaterialsOf(sr);
                d.block = sr.HasPropertyBlock() ? &sr.propertyBlock() : nullptr;
                // SkinMatrices returns one matrix even without bones, so the check is what leaves
                // skin empty for an unboned mesh, which d.world places instead.
                if (!sr.bones.empty()) d.skin = sr.SkinMatrices();
                d.layer = sr.gameObject().layer;
                world.meshes.push_back(std::move(d));
                break;
            }
            case RendererKind::Sprite: {
                const auto& sp = static_cast<const SpriteRenderer&>(*r);
                SpriteDraw d;
                d.renderer = r;
                d.sprite = sp.sprite;
                d.world = sp.transform().localToWorldMatrix();
                d.size = sp.size;
                d.color = sp.color;
                d.flipX = sp.flipX;
                d.flipY = sp.flipY;
                d.material = sp.GetSharedMaterial(0);
                d.sortingOrder = sp.sortingOrder;
                world.sprites.push_back(std::move(d));
                break;
            }
            case RendererKind::Line: {
                const auto& lr = static_cast<const LineRenderer&>(*r);
                LineDraw d;
                d.renderer = r;
                // Taken in world space, which is why a line record gets no world matrix.
                d.points = lr.WorldPositions();
                d.startWidth = lr.startWidth;
                d.endWidth = lr.endWidth;
                d.startColor = lr.ResolvedStartColor();
                d.endColor = lr.ResolvedEndColor();
                d.loop = lr.loop;
                d.material = lr.GetSharedMaterial(0);
                world.lines.push_back(std::move(d));
                break;
            }
            case RendererKind::Trail: {
                const auto& tr = static_cast<const TrailRenderer&>(*r);
                TrailDraw d;
                d.renderer = r;
                double now = Time::time();
                for (const auto& p : tr.points()) {
                    d.points.push_back(p.position);
                    // Age as a share of the trail's time: a point laid 0.5 s ago in a 2 s trail
                    // gets 0.25, and older ones stop at 1. A time of zero or less would break the
                    // division, so every point then counts as new.
                    d.ages.push_back(tr.time > 0.f ? Clamp01(static_cast<float>((now - p.time) / tr.time)) : 0.f);
                }
                // Joins the ribbon to where the object is now, since the last sample may lag
                // behind it. The distance check avoids a segment of no length, and a trail that
                // has stopped emitting is left detached. Points and ages grow together, so index i
                // means the same point in both.
                if (tr.emitting && !d.points.empty() && Distance(d.points.back(), tr.transform().position()) > 1e-4f) {
                    d.points.push_back(tr.transform().position());
                    d.ages.push_back(0.f);
                }
                d.startWidth = tr.startWidth;
                d.endWidth = tr.endWidth;
                d.startColor = tr.startColor;
                d.endColor = tr.endColor;
                d.material = tr.GetSharedMaterial(0);
                world.trails.push_back(std::move(d));
                break;
            }
        }
    }
    // Stable, so sprites of equal order keep their registration order and do not swap places
    // between frames.
    std::stable_sort(world.sprites.begin(), world.sprites.end(),
                     [](const SpriteDraw& a, const SpriteDraw& b) { return a.sortingOrder < b.sortingOrder; });

    for (const Ref<ParticleEffect>& ref : system.particleEffects()) {
        const ParticleEffect* e = ref.Get();
        // Effects are skipped when empty or disabled but are not tested against the frustum.
        if (!e || !e->isActiveAndEnabled() || e->particleCount() == 0) continue;
        ParticleDraw d;
        d.material = e->material.get();
        d.quads.reserve(e->particles().size());
        const float stretch = e->velocityStretch;
        for (const Particle& p : e->particles()) {
            Vec3 streak{0.f};
            if (stretch > 0.f) {
                // Velocity is stored in the same space as the position, so a local one is turned
                // to world first. A world-space particle at speed 10 with a stretch of 0.05 gets a
                // streak 0.5 long; a zero vector marks a plain quad.
                streak = (e->worldSpace ? p.velocity : e->transform().TransformDirection(p.velocity)) * stretch;
            }
            d.quads.push_back({e->WorldPosition(p), p.size, p.color, streak});
        }
        world.particles.push_back(std::move(d));
    }
    for (const Ref<Light>& ref : system.lights()) {
        const Light* l = ref.Get();
        // No frustum test here: a light outside the view can still reach what is inside it.
        if (!l || !l->isActiveAndEnabled()) continue;
        world.lights.push_back({l->type, l->transform().position(), l->direction(), l->color, l->intensity, l->range});
    }
    return world;
}

}  // namespace Tavrix::Platform
