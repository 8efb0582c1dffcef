#pragma once
// The world's objects filed by the layers of their colliders, their bounding boxes side by side, for the queries
// that ask for a few layers. A traffic car looks ahead twice a frame, for pedestrians and for the car in front; a
// walk of the broad phase's trees, which hold every collider of the level, costs more than testing the dozen or two
// boxes of those layers in a row.
//
// The files are made again once the world's objects change (Invalidate: an object added or removed), the boxes
// read again once the world has moved (Moved: a step or a sync); between those the world's boxes stand still.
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
    void Moved() { boxesRead = false; }

    // Appends the objects with a collider on one of `mask`'s layers whose bounding box meets `box`, each once, in
    // the order the world's colliders were registered. Returns false, appending nothing, when those layers hold so
    // large a share of the world's objects that the trees are the quicker way.
    bool Collect(const std::vector<std::unique_ptr<ColliderState>>& colliders, int worldObjects, LayerMask mask,
                 const btDbvtVolume& box, std::vector<const btCollisionObject*>& out);

private:
    struct Entry {
        btVector3 lo, hi;
        const btCollisionObject* object;
    };
    void File(const std::vector<std::unique_ptr<ColliderState>>& colliders);
    void ReadBoxes();

    std::array<std::vector<Entry>, 32> byLayer;
    std::uint32_t filledLayers = 0;  // bit n: byLayer[n] is not empty
    bool filed = false;
    bool boxesRead = false;
};

}  // namespace Tavrix::Platform::PhysicsDetail
