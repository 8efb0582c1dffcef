#include "platform/physics/internal/QueryIndex.h"

#include <algorithm>
#include <bit>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace Tavrix::Platform::PhysicsDetail {

namespace {
// Searching a list pays while the layers asked for hold at most this share of the world's objects.
constexpr int kListShareDivisor = 4;

// The Bullet object a collider is part of in the world: its own, or its rigid body's; null while out of the world.
const btCollisionObject* ObjectInWorld(const ColliderState& st) {
    if (st.objectInWorld) return st.object.get();
    if (st.inCompound && st.body && st.body->inWorld) return st.body->body.get();
    return nullptr;
}
}  // namespace

void QueryIndex::File(const std::vector<std::unique_ptr<ColliderState>>& colliders) {
    for (auto& list : byLayer) list.clear();
    filledLayers = 0;
    for (const auto& st : colliders) {
        const btCollisionObject* object = ObjectInWorld(*st);
        const int layer = st->owner->gameObject().layer;
        if (!object || layer < 0 || layer >= static_cast<int>(byLayer.size())) continue;
        std::vector<Entry>& list = byLayer[static_cast<std::size_t>(layer)];
        // A body's solids on one layer file their body once.
        if (std::none_of(list.begin(), list.end(), [&](const Entry& e) { return e.object == object; }))
            list.push_back({btVector3(), btVector3(), object});
        filledLayers |= 1u << layer;
    }
    filed = true;
    boxesRead = false;
}

void QueryIndex::ReadBoxes() {
    // The broad phase's own boxes, grown by the margin its trees keep around them, so a list finds at least what a
    // walk of the trees would.
    const btVector3 margin(gDbvtMargin, gDbvtMargin, gDbvtMargin);
    for (auto& list : byLayer) {
        for (Entry& e : list) {
            const btBroadphaseProxy* proxy = e.object->getBroadphaseHandle();
            e.lo = proxy->m_aabbMin - margin;
            e.hi = proxy->m_aabbMax + margin;
        }
    }
    boxesRead = true;
}

bool QueryIndex::Collect(const std::vector<std::unique_ptr<ColliderState>>& colliders, int worldObjects, LayerMask mask,
                         const btDbvtVolume& box, std::vector<const btCollisionObject*>& out) {
    if (!filed) File(colliders);
    const std::uint32_t layers = mask.value & filledLayers;
    std::size_t listed = 0;
    for (std::uint32_t bits = layers; bits != 0; bits &= bits - 1) listed += byLayer[std::countr_zero(bits)].size();
    if (static_cast<long long>(listed) * kListShareDivisor > worldObjects) return false;
    if (!boxesRead) ReadBoxes();
    const btVector3& lo = box.Mins();
    const btVector3& hi = box.Maxs();
    const std::size_t first = out.size();
    // A body with solids on two of the layers asked for is listed under both.
    const bool severalLayers = (layers & (layers - 1)) != 0;
    for (std::uint32_t bits = layers; bits != 0; bits &= bits - 1) {
        for (const Entry& e : byLayer[std::countr_zero(bits)]) {
            if (e.lo.x() > hi.x() || e.hi.x() < lo.x() || e.lo.z() > hi.z() || e.hi.z() < lo.z() || e.lo.y() > hi.y() ||
                e.hi.y() < lo.y())
                continue;
            if (severalLayers &&
                std::find(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), e.object) != out.end())
                continue;
            out.push_back(e.object);
        }
    }
    return true;
}

}  // namespace Tavrix::Platform::PhysicsDetail
