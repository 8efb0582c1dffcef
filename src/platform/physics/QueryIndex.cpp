#include "platform/physics/internal/QueryIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace Tavrix::Platform::PhysicsDetail {

namespace {
// Searching a list pays while the layers asked for hold at most this share of the world's objects.
constexpr int kListShareDivisor = 4;
// The search starts this much (relative to the coordinates) further left than the widest box reaches, so that the
// rounding of a box's width never hides it.
constexpr float kReachSlack = 1e-5f;

// The Bullet object a collider is part of in the world: its own, or its rigid body's; null while out of the world.
const btCollisionObject* ObjectInWorld(const ColliderState& st) {
    if (st.objectInWorld) return st.object.get();
    if (st.inCompound && st.body && st.body->inWorld) return st.body->body.get();
    return nullptr;
}

int LayerOf(const ColliderState& st) { return st.owner->gameObject().layer; }

// A body's solids on one layer file their body once, under the first of them to be registered.
bool BodyFiledBefore(const ColliderState& st, int layer) {
    if (st.objectInWorld || !st.body) return false;
    return std::any_of(st.body->solids.begin(), st.body->solids.end(), [&](const ColliderState* other) {
        return other->inCompound && !other->objectInWorld && other->index < st.index && LayerOf(*other) == layer;
    });
}
}  // namespace

void QueryIndex::File(const std::vector<std::unique_ptr<ColliderState>>& colliders) {
    for (Layer& layer : byLayer) {
        layer.entries.clear();
        layer.edges.clear();
        layer.odd.clear();
    }
    filledLayers = 0;
    for (const auto& st : colliders) {
        const btCollisionObject* object = ObjectInWorld(*st);
        const int layer = LayerOf(*st);
        if (!object || layer < 0 || layer >= static_cast<int>(byLayer.size())) continue;
        if (BodyFiledBefore(*st, layer)) continue;
        byLayer[static_cast<std::size_t>(layer)].entries.push_back({object});
        filledLayers |= 1u << layer;
    }
    for (Layer& layer : byLayer) {
        for (std::uint32_t i = 0; i < layer.entries.size(); ++i) layer.edges.push_back({0.f, i});
    }
    filed = true;
    boxesRead = 0;
}

void QueryIndex::ReadBoxes(Layer& layer) {
    // Boxes that were odd may be sane again: all go back into the order, and the odd ones out once more.
    for (std::uint32_t i : layer.odd) layer.edges.push_back({0.f, i});
    layer.odd.clear();
    float widest = 0.f;
    std::size_t kept = 0;
    for (Edge edge : layer.edges) {
        const btBroadphaseProxy& proxy = *layer.entries[edge.entry].object->getBroadphaseHandle();
        const float left = proxy.m_aabbMin.x() - gDbvtMargin;
        const float width = (proxy.m_aabbMax.x() + gDbvtMargin) - left;
        if (!(width >= 0.f) || !std::isfinite(width)) {
            layer.odd.push_back(edge.entry);
            continue;
        }
        widest = std::max(widest, width);
        layer.edges[kept++] = {left, edge.entry};
    }
    layer.edges.resize(kept);
    layer.widest = widest;
    // Things move a little between steps: the last order is nearly right, and an insertion sort mends it in about
    // one pass.
    for (std::size_t i = 1; i < layer.edges.size(); ++i) {
        const Edge edge = layer.edges[i];
        std::size_t j = i;
        while (j > 0 && layer.edges[j - 1].left > edge.left) {
            layer.edges[j] = layer.edges[j - 1];
            --j;
        }
        layer.edges[j] = edge;
    }
}

void QueryIndex::Search(const Layer& layer, const btVector3& lo, const btVector3& hi) {
    hits.clear();
    // The broad phase's own boxes, grown by the margin its trees keep around them, so a list finds at least what a
    // walk of the trees would.
    const btVector3 margin(gDbvtMargin, gDbvtMargin, gDbvtMargin);
    auto meets = [&](const Entry& e) {
        const btBroadphaseProxy* proxy = e.object->getBroadphaseHandle();
        const btVector3 eLo = proxy->m_aabbMin - margin;
        const btVector3 eHi = proxy->m_aabbMax + margin;
        return !(eLo.x() > hi.x() || eHi.x() < lo.x() || eLo.z() > hi.z() || eHi.z() < lo.z() || eLo.y() > hi.y() ||
                 eHi.y() < lo.y());
    };
    // No box reaching lo.x() starts further left than the widest one is wide.
    const float reach = layer.widest + (std::fabs(lo.x()) + layer.widest) * kReachSlack;
    const float from = lo.x() - reach;
    if (!(from <= hi.x())) {
        // A box of NaNs (or one turned inside out) is judged as the plain comparisons judge it, entry by entry.
        for (std::uint32_t i = 0; i < layer.entries.size(); ++i) {
            if (meets(layer.entries[i])) hits.push_back(i);
        }
        return;
    }
    auto edge = std::partition_point(layer.edges.begin(), layer.edges.end(),
                                     [from](const Edge& e) { return e.left < from; });
    for (; edge != layer.edges.end() && edge->left <= hi.x(); ++edge) {
        if (meets(layer.entries[edge->entry])) hits.push_back(edge->entry);
    }
    for (std::uint32_t i : layer.odd) {
        if (meets(layer.entries[i])) hits.push_back(i);
    }
    if (hits.size() > 1) std::sort(hits.begin(), hits.end());
}

bool QueryIndex::Collect(const std::vector<std::unique_ptr<ColliderState>>& colliders, int worldObjects, LayerMask mask,
                         const btDbvtVolume& box, std::vector<const btCollisionObject*>& out) {
    if (!filed) File(colliders);
    const std::uint32_t layers = mask.value & filledLayers;
    std::size_t listed = 0;
    for (std::uint32_t bits = layers; bits != 0; bits &= bits - 1)
        listed += byLayer[static_cast<std::size_t>(std::countr_zero(bits))].entries.size();
    if (static_cast<long long>(listed) * kListShareDivisor > worldObjects) return false;
    const btVector3& lo = box.Mins();
    const btVector3& hi = box.Maxs();
    const std::size_t first = out.size();
    // A body with solids on two of the layers asked for is listed under both.
    const bool severalLayers = (layers & (layers - 1)) != 0;
    for (std::uint32_t bits = layers; bits != 0; bits &= bits - 1) {
        const int n = std::countr_zero(bits);
        Layer& layer = byLayer[static_cast<std::size_t>(n)];
        if ((boxesRead & (1u << n)) == 0) {
            ReadBoxes(layer);
            boxesRead |= 1u << n;
        }
        Search(layer, lo, hi);
        for (std::uint32_t i : hits) {
            const btCollisionObject* object = layer.entries[i].object;
            if (severalLayers &&
                std::find(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), object) != out.end())
                continue;
            out.push_back(object);
        }
    }
    return true;
}

}  // namespace Tavrix::Platform::PhysicsDetail
