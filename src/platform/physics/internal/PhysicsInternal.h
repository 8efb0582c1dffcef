#pragma once
// Facility-internal: the Bullet side of the physics components. Only the .cpp files of this folder include it;
// Bullet's headers are private to the physics facility.
#ifndef TAVRIX_INSIDE_PHYSICS
#error "the physics facility's internals: outside platform/physics, include its public headers instead"
#endif
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/internal/QueryIndex.h"

namespace Tavrix::Platform {
class Component;
class PhysicsWorld;
class SceneObject;
class Transform;
}  // namespace Tavrix::Platform

namespace Tavrix::Platform::PhysicsDetail {

struct QueryFilter;

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& r) { return btTransform(ToBt(r), ToBt(p)); }

// A transform's world pose as the physics reads it (the transform keeps it worked out).
struct Pose {
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 scale{1.f};
};
Pose WorldPose(const Transform& t);
// Tells one chain of parents from another (a re-parented object).
std::size_t ChainSignature(const Transform& t);

bool SamePose(const Vec3& p0, const Quat& r0, const Vec3& p1, const Quat& r1);

// The user pointer of every Bullet object and collider shape: a typed handle of the component it stands for, and
// the world's state for it (valid for as long as the Bullet object is in the world).
enum class TagKind : std::uint8_t { Body, Collider };
struct ObjectTag {
    TagKind kind = TagKind::Collider;
    Handle handle;
    void* state = nullptr;
    std::uint64_t serial = 0;  // told apart from every state the world had before (a collider enabled again)
};

// What a collider's Bullet shape was built from (world-scaled), so a change of shape is noticed.
struct ShapeKey {
    Collider::Shape::Kind kind = Collider::Shape::Kind::Box;
    Vec3 dims{0.f};  // box: half extents; sphere: (radius, 0, 0); capsule: (radius, half cylinder, axis)
    bool trigger = false;
    bool SameGeometry(const ShapeKey& o) const { return kind == o.kind && dims == o.dims; }
    bool operator==(const ShapeKey& o) const { return SameGeometry(o) && trigger == o.trigger; }
};
ShapeKey MakeShapeKey(const Collider& c, const Vec3& worldScale);
// The same fields: the same shape on the same scale.
bool SameShape(const Collider::Shape& a, const Collider::Shape& b);
// Whether a collider's fields still make the shape `source`. Every collider is asked every step, so our own kinds
// have their fields read in place; any other builds its shape to compare.
inline bool ShapeUnchanged(const Collider& c, const Collider::Shape& source) {
    using Kind = Collider::Shape::Kind;
    switch (source.kind) {
        case Kind::Box:
            if (auto* box = ComponentCast<BoxCollider>(&c)) return box->size == source.size;
            break;
        case Kind::Sphere:
            if (auto* sphere = ComponentCast<SphereCollider>(&c)) return sphere->radius == source.radius;
            break;
        case Kind::Capsule:
            if (auto* capsule = ComponentCast<CapsuleCollider>(&c))
                return capsule->radius == source.radius && capsule->height == source.height &&
                       capsule->direction == source.direction;
            break;
    }
    return SameShape(c.shape(), source);
}
std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& key);
// Where a collider's shape sits in the world (its centre applied), given its object's pose.
btTransform ColliderWorldTransform(const Collider& c, const Pose& pose);

struct BodyState;

struct ColliderState {
    Collider* owner = nullptr;
    const Transform* transform = nullptr;  // the owner's, read every step
    std::size_t index = 0;    // in WorldImpl::colliders
    bool dirty = true;        // rebuild at the next flush
    bool needsAttach = true;  // find its rigid body again
    std::size_t chain = 0;    // signature of its parents when last attached
    std::uint64_t poseVersion = 0;  // of its transform's world pose when `pose` and `chain` were read
    std::uint64_t placedVersion = 0;  // poseVersion when its own Bullet object was last placed …
    Vec3 placedCenter{0.f};           // … and its centre then
    ShapeKey key;
    Collider::Shape source;  // the fields `key` was made from, and the world scale
    Vec3 sourceScale{0.f};
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static solids and all triggers have an object of their own
    bool objectInWorld = false;
    ObjectTag tag;
    BodyState* body = nullptr;  // the attached rigid body
    bool inCompound = false;    // one of body's compound children (solids of a body)
    Vec3 relPosition{0.f};      // where the shape sat relative to the body's object when last placed
    Quat relRotation{1.f, 0.f, 0.f, 0.f};
    std::uint64_t relVersion = 0;  // poseVersion when relPosition and relRotation were worked out …
    Vec3 relCenter{0.f};           // … and the collider's centre and world scale then
    Vec3 relScale{0.f};
    Pose pose;  // the object's pose, worked out at the start of the step
};

class Vehicle;
struct WheelState;

struct VehicleState {
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<Vehicle> vehicle;
    std::vector<WheelState*> wheels;
    bool dirty = true;
};

struct BodyState {
    Rigidbody* owner = nullptr;
    Transform* transform = nullptr;  // the owner's, read every step
    std::size_t index = 0;
    bool dirty = true;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    ObjectTag tag;
    std::vector<ColliderState*> solids;    // the compound's children, in order
    std::vector<ColliderState*> triggers;  // trigger colliders that move with the body
    Vec3 com{0.f};                         // centre of mass in the object's frame
    bool kinematic = false;                // as built
    float mass = 1.f;
    int group = 0;
    bool gravityOn = true;
    RigidbodyConstraints constraintsApplied = RigidbodyConstraints::None;
    bool hasLast = false;  // the pose last read from or written to the transform
    Vec3 lastPosition{0.f};
    Quat lastRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 preStepVelocity{0.f};
    bool moved = false;  // MovePosition/MoveRotation this step
    // A kinematic body's transform version when it was last placed at rest there: until it or one of its solids
    // moves, placing it again changes nothing.
    std::uint64_t restingVersion = 0;
    std::unique_ptr<VehicleState> vehicle;
};

struct WheelState {
    WheelCollider* owner = nullptr;
    const Transform* transform = nullptr;  // the owner's, read every step
    std::size_t index = 0;
    BodyState* body = nullptr;
    bool needsAttach = true;
    std::size_t chain = 0;
    std::uint64_t poseVersion = 0;  // of its transform's world pose when `chain` was read
    int wheelIndex = -1;  // in the body's vehicle
    bool reportedNoBody = false;
};

// Bullet's raycast vehicle, which also serves a kinematic chassis: the wheels then find the ground and turn with
// the chassis' movement, but apply nothing.
class Vehicle : public btRaycastVehicle {
public:
    Vehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster, BodyState& body)
        : btRaycastVehicle(tuning, chassis, raycaster), body_(body) {}
    void updateAction(btCollisionWorld* world, btScalar step) override;
    BodyState& body() const { return body_; }
    std::vector<bool> primed;  // per wheel: its hard point of the previous step is known

private:
    BodyState& body_;
    std::vector<btVector3> previous_;                      // scratch of updateAction
    std::vector<std::pair<btVector3, btVector3>> rays_;  // …
};

struct JointState {
    int id = 0;
    Ref<Rigidbody> parent, child;
    float swingLimit = 45.f, twistLimit = 20.f;  // degrees
    std::unique_ptr<btConeTwistConstraint> constraint;
    BodyState* a = nullptr;  // the bodies it was built between
    BodyState* b = nullptr;
};

// Decides which pairs of Bullet objects the broadphase hands on: the trigger and collision rules of Collider.h.
class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

class WorldImpl;

// Bullet's world, told what was placed: the bounding boxes in the broad phase and the velocities of kinematic
// bodies are worked out again only for bodies the simulation moves and for what the step placed, so colliders and
// kinematic bodies that stand still (a waiting character's muscles, the buildings of a street) cost nothing per step.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    using btDiscreteDynamicsWorld::addRigidBody;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void updateAabbs() override;
    void synchronizeMotionStates() override;
    void applyGravity() override;
    void clearForces() override;
    // Placed since the bounding boxes were last brought up to date (cleared then).
    std::vector<btCollisionObject*> placed;
    // The actions the step runs: the vehicles, and nothing else.
    const btAlignedObjectArray<btActionInterface*>& actions() const { return m_actions; }

protected:
    void saveKinematicState(btScalar timeStep) override;
    void internalSingleStepSimulation(btScalar timeStep) override;

private:
    // The bodies the simulation moves (a body is taken out of the world while it turns kinematic or back).
    std::vector<btRigidBody*> dynamicBodies;
};

// Solid pairs go through Bullet's narrowphase; trigger pairs only need to know whether they overlap, which a GJK
// distance test answers far cheaper than a contact manifold with penetration depths.
class Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, WorldImpl& world);
    WorldImpl& world;

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
};

// The collider a Bullet object (and, for a body, compound child `index`) stands for; null when none.
Collider* ResolveCollider(const btCollisionObject* object, int index);
Collider* ResolveCollider(const btCollisionShape* shape, const btCollisionObject* object, int index);

class WorldImpl {
public:
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    static WorldImpl* Find();     // the current engine's world, if it has one
    static WorldImpl& Current();  // … made when it has none

    // Components come and go; during the step's messages the change waits for their end.
    void Enabled(Collider& c);
    void Disabled(Collider& c);
    void Destroyed(Collider& c);
    void Enabled(Rigidbody& rb);
    void Disabled(Rigidbody& rb);
    void Destroyed(Rigidbody& rb);
    void Enabled(WheelCollider& w);
    void Disabled(WheelCollider& w);
    void Destroyed(WheelCollider& w);
    void BodyChanged(Rigidbody& rb);  // something the Bullet body is built from changed

    int AddJoint(Rigidbody& parent, Rigidbody& child, float swingLimit, float twistLimit);
    void RemoveJoint(int id);
    int NewSelfCollisionGroup() { return ++lastGroup; }

    void Step(float dt);
    void SyncTransforms();
    void BeforeQuery();
    bool HitsTriggers(QueryTriggerInteraction q) const;
    std::vector<Collider*> Overlap(const btCollisionShape& shape, const btTransform& at, LayerMask mask, bool triggers);
    // Whether Overlap of a ball would report a collider other than `ignored`; stops at the first, keeps no list, and
    // makes the ball only when something stands near enough to be tested against it.
    bool AnyBallOverlap(const Vec3& center, float radius, LayerMask mask, bool triggers, const Collider* ignored);
    // Bullet's own contact test, for a probe shape the closed forms do not cover.
    std::vector<Collider*> ContactTestOverlap(const btCollisionShape& shape, const btTransform& at,
                                              const QueryFilter& filter);
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, bool triggers,
                 RaycastHit* hit);

    btDiscreteDynamicsWorld& dynamics() { return *world; }
    std::size_t bodyCount() const;
    std::size_t colliderCount() const { return colliders.size(); }
    long long stepCount() const { return steps; }
    float lastStep() const { return lastDt; }

    static ColliderState* StateOf(const Collider& c) { return c.state_.value; }
    static BodyState* StateOf(const Rigidbody& rb) { return rb.state_.value; }
    static WheelState* StateOf(const WheelCollider& w) { return w.state_.value; }
    static Rigidbody::Pending& PendingOf(Rigidbody& rb) { return rb.pending_.value; }

    // Called during the step for a broadphase pair that involves a trigger.
    void TestTriggerPair(const btCollisionObject& o0, const btCollisionObject& o1);

private:
    using ColliderKey = std::uint64_t;
    struct PairKey {
        ColliderKey a = 0, b = 0;
        auto operator<=>(const PairKey&) const = default;
    };
    struct TriggerPair {
        PairKey key;
        Ref<Collider> a, b;
    };
    struct ContactRecord {
        PairKey key;
        Collider* a;  // the collider with the smaller key
        Collider* b;
        Vec3 point;
        Vec3 normal;  // from b toward a
        float separation;
    };
    struct Event {
        enum class Type { TriggerExit, TriggerEnter, TriggerStay, CollisionEnter, LeftTrigger } type;
        Ref<Collider> a, b;  // LeftTrigger: a is told that b has left
        Vec3 velocityA{0.f}, velocityB{0.f};
        std::vector<ContactRecord> contacts;
    };

    struct TriggerTouch {
        PairKey key;
        Collider* a;  // the collider with the smaller key
        Collider* b;
    };
    // What GatherContacts works with, kept from step to step for the room the lists have.
    struct ContactScratch {
        std::vector<TriggerTouch> triggersNow;
        std::vector<ContactRecord> records;
        std::vector<TriggerPair> nextPairs;
        std::vector<Event> enters, stays;
        std::vector<PairKey> touchingNow;
        std::vector<Event> events;  // lent to the step that sends them
        struct Written {
            int depth;
            BodyState* body;
        };
        std::vector<Written> written;  // WriteBack's
    };
    ContactScratch scratch;

    static ColliderKey KeyOf(const Collider& c);
    static PairKey MakePair(const Collider& x, const Collider& y);

    void RegisterCollider(Collider& c);
    void UnregisterCollider(Collider& c, bool dying);
    void RegisterBody(Rigidbody& rb);
    void UnregisterBody(Rigidbody& rb);
    void RegisterWheel(WheelCollider& w);
    void UnregisterWheel(WheelCollider& w);
    void Reconcile(Component& c);
    bool Deferring() const { return inMessages; }

    void Flush(bool full);
    void Reattach();
    void MarkSubtreeForAttach(const SceneObject& root);
    BodyState* FindBody(const Component& c) const;
    void DetachCollider(ColliderState& c);
    void RebuildCollider(ColliderState& c, const Pose& pose);
    void RebuildBody(BodyState& b);
    void RemoveBodyFromWorld(BodyState& b);
    void RebuildVehicle(BodyState& b);
    void DestroyVehicle(BodyState& b);
    void BuildJoints();
    void UnbuildJoint(JointState& j);
    void PlaceBodies(bool forStep);
    void PushWheels(float dt);
    void WriteBack();
    void GatherContacts(std::vector<Event>& events);
    void SendMessages(const std::vector<Event>& events);
    void DrainLeftTriggers();
    void Deliver(const Event& e);
    void DeliverTrigger(Event::Type type, Collider& self, Collider& other);
    void DeliverCollision(Collider& self, Collider& other, const Vec3& selfVelocity, const Vec3& otherVelocity,
                          const std::vector<ContactRecord>& contacts, bool selfIsA);

    PhysicsWorld& owner;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<DynamicsWorld> world;
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<std::unique_ptr<BodyState>> bodies;
    QueryIndex queryIndex;  // told of every object added to or removed from `world`, and of every move
    std::vector<std::unique_ptr<WheelState>> wheels;
    std::vector<std::unique_ptr<JointState>> joints;
    int lastJointId = 0;
    int lastGroup = 0;
    std::uint64_t lastSerial = 0;
    bool attachDirty = false;     // some collider or wheel needs its rigid body found
    bool structureDirty = false;  // something waits for a flush
    std::uint64_t hierarchySeen = 0;  // Transform::hierarchyVersion() at the last full flush
    bool inMessages = false;
    bool draining = false;
    std::vector<Ref<Component>> deferred;
    std::vector<Event> leftTriggers;
    std::vector<TriggerPair> triggerPairs;  // sorted by key
    std::vector<PairKey> touchingPairs;     // sorted
    struct TriggerHit {
        Collider* a;
        Collider* b;
    };
    std::vector<TriggerHit> triggerHits;  // overlaps found in the current step
    // A trigger pair's overlaps as the last step found them, taken again while neither object was placed or rebuilt
    // since: a zone and a parked hazard, a ragdoll's resting muscles in a zone. Only objects that the simulation
    // itself never moves (static and kinematic ones, placed by the step alone) are remembered.
    struct PlacementStamp {
        std::uint64_t serial = 0;
        int revision = 0;          // Bullet's count of the object's placements and shape changes
        int compoundRevision = 0;  // and of its compound's children
        bool operator==(const PlacementStamp&) const = default;
    };
    static bool StampOf(const btCollisionObject& o, PlacementStamp& stamp);
    struct TriggerPairMemo {
        const btCollisionObject* o0;
        const btCollisionObject* o1;
        PlacementStamp s0, s1;
        std::size_t first, count;  // in the memo's hits
    };
    struct TriggerPairMemos {
        std::vector<TriggerPairMemo> pairs;  // sorted by objects
        std::vector<TriggerHit> hits;
    };
    TriggerPairMemos memos, nextMemos;  // the last step's and the current one's
    struct TriggerPart {
        const btConvexShape* shape;
        btTransform at;
        Collider* collider;
    };
    void GatherTriggerParts(const btCollisionObject& o, std::vector<TriggerPart>& out);
    // Closed forms settle most pairs of our shapes; GJK the rest.
    static bool TriggerPartsApart(const TriggerPart& a, const TriggerPart& b);
    std::vector<TriggerPart> partsA, partsB;  // scratch of TestTriggerPair
    // Overlap's search of a convex probe: each collider it meets is passed to `skip` (true: not tested) and, when it
    // overlaps, to `take` (true: the search stops).
    template <class Skip, class Take>
    void EachOverlap(const btConvexShape& shape, const btTransform& at, const QueryFilter& filter, Skip&& skip,
                     Take&& take);
    // Its two halves: what the broad phase has near the probe's box [lo, hi] into queryCandidates (false: nothing),
    // then the probe itself against each of them.
    bool GatherCandidates(const btVector3& lo, const btVector3& hi, LayerMask mask);
    template <class Skip, class Take>
    void JudgeCandidates(const btConvexShape& shape, const btTransform& at, const btVector3& lo, const btVector3& hi,
                         const QueryFilter& filter, Skip&& skip, Take&& take);

    std::vector<const btCollisionObject*> queryCandidates;  // scratch of Overlap
    std::vector<const btDbvtNode*> queryStack;              // scratch of Overlap
    long long steps = 0;
    float lastDt = 0.02f;

    friend class Tavrix::Platform::PhysicsWorld;
};

}  // namespace Tavrix::Platform::PhysicsDetail
