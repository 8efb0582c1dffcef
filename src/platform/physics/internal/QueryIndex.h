#pragma once
// The world's objects filed by the layers of their colliders, their bounding boxes side by side, for the queries
// that ask for a few layers. A traffic car looks ahead twice a frame, for pedestrians and for the car in front; a
// walk of the broad phase's trees, which hold every collider of the level, costs more than searching the dozen or two
// boxes of those layers.
//
// The files are made again once the world's objects change (Invalidate: an object added or removed); the left edges
// of a layer's boxes are read again when a query first asks for that layer after the world has moved (Moved: a step
// or a sync), and kept in order, so a query looks only at the boxes whose left edges lie in reach of its own.
#ifndef TAVRIX_INSIDE_PHYSICS
#error "the physics facility's internals: outside platform/physics, include its public headers instead"
#endif
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletCollisionCommon.h>

#include "platform/physics/PhysicsTypes.h"

namespace Tavrix::Platform::PhysicsDetail {

struct ColliderState;

class QueryIndex {
public:
    void Invalidate() { filed = false; }
    void Moved() { boxesRead = 0; }

    // Appends the objects with a collider on one of `mask`'s layers whose bounding box meets `box`, each once, in
    // the order the world's colliders were registered. Returns false, appending nothing, when those layers hold so
    // large a share of the world's objects that the trees are the quicker way.
    bool Collect(const std::vector<std::unique_ptr<ColliderState>>& colliders, int worldObjects, LayerMask mask,
                 const btDbvtVolume& box, std::vector<const btCollisionObject*>& out);

private:
    struct Entry {
        const btCollisionObject* object;
    };
    // An entry by its box's left edge.
    struct Edge {
        float left;
        std::uint32_t entry;
    };
    struct Layer {
        std::vector<Entry> entries;  // in the order their colliders were registered
        std::vector<Edge> edges;     // the entries with a box of sane width, ordered by left edge
        std::vector<std::uint32_t> odd;  // those without (a box of NaNs): tested one by one
        float widest = 0.f;              // the widest box of `edges`
    };
    void File(const std::vector<std::unique_ptr<ColliderState>>& colliders);
    void ReadBoxes(Layer& layer);
    // The entries of `layer` whose boxes meet [lo, hi], in filing order, into `hits`.
    void Search(const Layer& layer, const btVector3& lo, const btVector3& hi);

    std::array<Layer, 32> byLayer;
    std::uint32_t filledLayers = 0;  // bit n: byLayer[n] is not empty
    std::uint32_t boxesRead = 0;     // bit n: byLayer[n]'s boxes are the world's present ones
    bool filed = false;
    std::vector<std::uint32_t> hits;
};

}  // namespace Tavrix::Platform::PhysicsDetail
