/*
 * Keeps the material slots, resolves shader properties and decides whether a camera sees the
 * renderer. The Resolve methods read through GetSharedMaterial, so a lookup never copies a
 * material; GetMaterial and SetMaterial are what change a slot. Enabling enters the renderer in
 * RenderSystem and disabling takes it out.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace Tavrix::Platform {

// ownCopies_ is left empty, so the new renderer's first GetMaterial instantiates again instead of
// handing out a copy its original still uses.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials(other.materials),
      sortingOrder(other.sortingOrder),
      propertyBlock_(other.propertyBlock_) {}

Material* Renderer::GetSharedMaterial(int slot) const {
    if (slot < 0 || slot >= materialCount()) return nullptr;
    return materials[static_cast<std::size_t>(slot)].get();
}

Material* Renderer::GetMaterial(int slot) {
    if (slot < 0 || slot >= materialCount()) return nullptr;
    auto& m = materials[static_cast<std::size_t>(slot)];
    if (!m) return nullptr;
    // Two pointers share an owner when neither orders before the other. A material assigned from
    // outside has no entry here, so it is copied on the next request.
    bool own = std::any_of(ownCopies_.begin(), ownCopies_.end(),
                           [&](const std::weak_ptr<Material>& w) { return !w.owner_before(m) && !m.owner_before(w); });
    if (!own) {
        m = m->Instantiate();
        ownCopies_.push_back(m);
    }
    return m.get();
}

void Renderer::SetMaterial(std::shared_ptr<Material> material, int slot) {
    if (slot < 0) return;
    // Slots skipped by growing stay null: setting slot 3 when there is one slot gives four, with 1
    // and 2 empty.
    if (slot >= materialCount()) materials.resize(static_cast<std::size_t>(slot) + 1);
    materials[static_cast<std::size_t>(slot)] = std::move(material);
}

Color Renderer::ResolveColor(const std::string& name, int slot, const Color& fallback) const {
    // The block is not per slot: its value wins even when the slot is empty or out of range.
    if (auto c = propertyBlock_.properties.FindColor(name)) return *c;
    if (const Material* m = GetSharedMaterial(slot)) {
        if (auto c = m->properties.FindColor(name)) return *c;
    }
    return fallback;
}

float Renderer::ResolveFloat(const std::string& name, int slot, float fallback) const {
    if (auto f = propertyBlock_.properties.FindFloat(name)) return *f;
    if (const Material* m = GetSharedMaterial(slot)) {
        if (auto f = m->properties.FindFloat(name)) return *f;
    }
    return fallback;
}

bool Renderer::IsVisibleFrom(const Camera& camera) const { return IsVisibleFrom(camera, camera.frustum()); }

Bounds Renderer::bounds() const { return WorldBounds(); }

bool Renderer::IsVisibleFrom(const Camera& camera, const Frustum& frustum) const {
    if (!isActiveAndEnabled() || IsDestroyPending() || !gameObject().IsLive() || !HasSomethingToDraw()) return false;
    if (!camera.isActiveAndEnabled()) return false;
    // Masking with 31 keeps the shift inside the 32 bits; layer 33 tests bit 1.
    if ((camera.cullingMask & (1u << static_cast<unsigned>(gameObject().layer & 31))) == 0) return false;
    return frustum.Intersects(WorldBounds());
}

bool Renderer::IsVisible() const {
    const Camera* cam = Camera::main();
    return cam && IsVisibleFrom(*cam);
}

void Renderer::OnEnable() { Engine::Current().System<RenderSystem>().Register(*this); }

void Renderer::OnDisable() {
    if (auto* system = Engine::Current().FindSystem<RenderSystem>()) system->Unregister(*this);
}

}  // namespace Tavrix::Platform
