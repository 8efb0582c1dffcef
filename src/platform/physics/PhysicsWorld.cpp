/*
 * Keeps a Bullet dynamics world in step with the scene's colliders, rigid bodies and wheels.
 * Components coming and going get or lose a state object here, and changes are mostly just marked:
 * needsAttach and dirty on the states, attachDirty and structureDirty on the world. Flush then
 * settles the marks in a fixed order (owning body, shapes, bodies, vehicles, joints), since each
 * stage uses what the one before it left. Bullet's objects and shapes carry pointers to tags
 * inside the states, and through these the pair filter and the ResolveCollider functions find
 * their way back to a component. A state must therefore leave Bullet before it is freed.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace Tavrix::Platform {

using namespace PhysicsDetail;

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>(*this)) {}
// Defined here, where WorldImpl is a complete type, as unique_ptr needs in order to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }
// Gravity has no copy on this side: it is read from and written to the Bullet world itself.
Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->dynamics().getGravity()); }
void PhysicsWorld::SetGravity(const Vec3& g) { impl_->dynamics().setGravity(ToBt(g)); }
void PhysicsWorld::SyncTransforms() { impl_->SyncTransforms(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }
long long PhysicsWorld::stepCount() const { return impl_->stepCount(); }

namespace PhysicsDetail {
namespace {

// Removes an item in constant time by moving the last entry into its slot and correcting that
// entry's index: from four entries, removing index 1 puts entry 3 in slot 1 with index 1. The
// order of the list is not kept. The item is destroyed here, so the caller's reference is dead
// afterwards.
template <class T>
void SwapRemove(std::vector<std::unique_ptr<T>>& list, T& item) {
    // Read before the move, which destroys the item that holds it. For the last entry the move is
    // skipped, as it would assign the pointer to itself.
    std::size_t i = item.index;
    if (i + 1 != list.size()) {
        list[i] = std::move(list.back());
        list[i]->index = i;
    }
    list.pop_back();
}

// Removes a pointer without freeing what it points to and keeps the order of the rest. A value
// that is not in the list changes nothing, so DetachCollider can call this without looking first.
template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Volume used to share a body's mass among its shapes. Box dims are half sides, so (0.5, 0.5, 0.5)
// gives 8 × 0.125 = 1. A capsule is a cylinder of radius dims.x and half length dims.y plus one
// full sphere for its two ends. An unlisted kind gives 0, which RebuildBody raises to a tiny
// positive value.
float Volume(const ShapeKey& key) {
    constexpr float kPi = 3.14159265358979f;
    switch (key.kind) {
        case Collider::Shape::Kind::Box:
            return 8.f * key.dims.x * key.dims.y * key.dims.z;
        case Collider::Shape::Kind::Sphere:
            return 4.f / 3.f * kPi * key.dims.x * key.dims.x * key.dims.x;
        case Collider::Shape::Kind::Capsule: {
            float r = key.dims.x;
            return kPi * r * r * key.dims.y * 2.f + 4.f / 3.f * kPi * r * r * r;
        }
    }
    return 0.f;
}

}  // namespace

// Decides whether two objects whose boxes overlap become a pair at all; Bullet asks this callback
// in place of its own group and mask test. The rules run from exclusions to permissions, so a
// shared body or group wins over a trigger's wish to report. Objects without a tag are let
// through.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    auto* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    auto* t0 = static_cast<const ObjectTag*>(o0->getUserPointer());
    auto* t1 = static_cast<const ObjectTag*>(o1->getUserPointer());
    if (!t0 || !t1) return true;
    struct Info {
        bool trigger = false;
        const BodyState* body = nullptr;
        bool dynamic = false;
        int group = 0;
        bool empty = false;
    };
    // Brings both kinds of tag to one form. A body's tag stands for its whole compound of solids;
    // a collider's tag stands for a trigger or a solid without a body, which is why dynamic stays
    // false for it.
    auto describe = [](const ObjectTag& t) {
        Info i;
        if (t.kind == TagKind::Body) {
            auto* b = static_cast<const BodyState*>(t.state);
            i.body = b;
            i.dynamic = !b->kinematic;
            i.group = b->group;
            i.empty = b->solids.empty();
        } else {
            auto* c = static_cast<const ColliderState*>(t.state);
            i.trigger = c->key.trigger;
            i.body = c->body;
            i.group = c->body ? c->body->group : c->owner->selfCollisionGroup_.value;
        }
        return i;
    };
    Info a = describe(*t0), b = describe(*t1);
    if (a.empty || b.empty) return false;  // a body without solid colliders meets nothing
    // A trigger that belongs to a body still names that body here, so a car does not set off its
    // own trigger.
    if (a.body && a.body == b.body) return false;
    // Group 0 means no group: two objects with 0 still meet, two with 3 do not.
    if (a.group != 0 && a.group == b.group) return false;
    // A trigger pair needs a body on at least one side, kinematic or not: a bodiless trigger lying
    // over static ground makes no pair.
    if (a.trigger || b.trigger) return a.body || b.body;
    // Between solids one side must be dynamic, so kinematic against kinematic or static is dropped
    // before any narrow test.
    return a.dynamic || b.dynamic;
}

// A tag's state lives exactly as long as its Bullet object is in the world (or its shape in a compound), so the
// state's owner is the collider the handle names.
Collider* ColliderFromTag(const ObjectTag& tag) {
    if (tag.kind != TagKind::Collider || !tag.state) return nullptr;
    return static_cast<const ColliderState*>(tag.state)->owner;
}

// Turns a Bullet object and child index into a collider. An object tagged as a collider answers by
// itself and the index is ignored; a body is looked up through its compound, whose children carry
// their collider's tag. The result is null if no tag leads to a collider.
Collider* ResolveCollider(const btCollisionObject* object, int index) {
    if (!object) return nullptr;
    auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
    if (!tag) return nullptr;
    if (tag->kind == TagKind::Collider) return ColliderFromTag(*tag);
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape || !shape->isCompound()) return nullptr;
    auto* compound = static_cast<const btCompoundShape*>(shape);
    int n = compound->getNumChildShapes();
    if (index < 0 || index >= n) {
        // With a single child an unusable index leaves no doubt: index -1 on a one-shape body
        // still gives that shape's collider. With two or more it would be a guess, so the answer
        // is null.
        if (n != 1) return nullptr;
        index = 0;
    }
    auto* childTag = static_cast<const ObjectTag*>(compound->getChildShape(index)->getUserPointer());
    return childTag ? ColliderFromTag(*childTag) : nullptr;
}

// Tries the shape's own tag first, as it names the collider directly. A shape that is absent,
// untagged or tagged as a body's compound falls back to the object and index.
Collider* ResolveCollider(const btCollisionShape* shape, const btCollisionObject* object, int index) {
    if (shape) {
        auto* tag = static_cast<const ObjectTag*>(shape->getUserPointer());
        if (tag && tag->kind == TagKind::Collider) return ColliderFromTag(*tag);
    }
    return ResolveCollider(object, index);
}

// --- the world ---------------------------------------------------------------------------------------------------

namespace {

// The broad phase re-inserts an object's leaf in its tree whenever the object's box leaves the leaf's: a crossing
// car placed a little further each step did so on every step. A moving object's leaf reaches ahead of it, in the
// direction it moves, by its own half size, so a car is re-inserted once in several steps. The pairs the longer
// leaves add are settled by the exact tests that follow them.
constexpr float kLeafLead = 1.f;

btDefaultCollisionConstructionInfo PoolSizes() {
    // Bullet's default pools (4096 contact manifolds and as many pair algorithms) fill about 4 MB up front; a town
    // has a few dozen touching pairs. Past the pools Bullet allocates as it goes, so a crowded moment still works.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

namespace {
// The world last asked for and its engine: every query asks, and finding the system among the engine's costs more
// than many a query. A world forgets itself here when it goes, before its engine can be replaced by another.
struct LastWorld {
    const Engine* engine = nullptr;
    WorldImpl* world = nullptr;
} lastWorld;
}  // namespace

// Bullet's parts hold plain pointers to one another: the dispatcher takes the configuration, and
// the world takes all four others, so they must exist first and outlive the world.
WorldImpl::WorldImpl(PhysicsWorld& owner_)
    : owner(owner_),
      config(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher(std::make_unique<Dispatcher>(config.get(), *this)),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get())) {
    world->setGravity(btVector3(0.f, -9.81f, 0.f));
    world->getPairCache()->setOverlapFilterCallback(&filter);
    broadphase->setVelocityPrediction(kLeafLead);
}

// Takes things out in order of dependence: constraints refer to bodies and a vehicle action refers
// to its chassis, so both go before the bodies they use. The owners' state pointers are cleared so
// that a component outliving this world does not reach freed memory.
WorldImpl::~WorldImpl() {
    if (lastWorld.world == this) lastWorld = {};
    // Whatever is still here leaves Bullet before Bullet goes; components forget their (now gone) state.
    for (auto& j : joints) UnbuildJoint(*j);
    for (auto& b : bodies) {
        if (b->vehicle && b->vehicle->vehicle) world->removeAction(b->vehicle->vehicle.get());
        if (b->inWorld) world->removeRigidBody(b->body.get());
        b->owner->state_.value = nullptr;
    }
    for (auto& c : colliders) {
        if (c->objectInWorld) world->removeCollisionObject(c->object.get());
        c->owner->state_.value = nullptr;
    }
    for (auto& w : wheels) w->owner->state_.value = nullptr;
    joints.clear();
    bodies.clear();
    colliders.clear();
    wheels.clear();
}

// The lookup for callers that can do without physics: it gives null when there is no engine or the
// engine has no physics world. It neither reads nor fills the cache that Current uses.
WorldImpl* WorldImpl::Find() {
    if (!Engine::HasCurrent()) return nullptr;
    PhysicsWorld* w = Engine::Current().FindSystem<PhysicsWorld>();
    return w ? &w->impl() : nullptr;
}

WorldImpl& WorldImpl::Current() {
    Engine& engine = Engine::Current();
    if (lastWorld.engine == &engine) return *lastWorld.world;
    WorldImpl& world = engine.System<PhysicsWorld>().impl();
    lastWorld = {&engine, &world};
    return world;
}

// Counts bodies that are in Bullet now. A body registered since the last Flush has a state but is
// not counted yet.
std::size_t WorldImpl::bodyCount() const {
    return static_cast<std::size_t>(
        std::count_if(bodies.begin(), bodies.end(), [](const auto& b) { return b->inWorld; }));
}

// Packs a handle into one number, index in the high 32 bits and generation in the low: index 5,
// generation 2 gives 5 × 2^32 + 2 = 21474836482. Handles that share an index but differ in
// generation give different keys.
WorldImpl::ColliderKey WorldImpl::KeyOf(const Collider& c) {
    Handle h = c.handle();
    return (static_cast<ColliderKey>(h.index) << 32) | h.generation;
}

// Puts the smaller key first, so (x, y) and (y, x) give the same pair and a contact is found again
// whichever way round it is reported.
WorldImpl::PairKey WorldImpl::MakePair(const Collider& x, const Collider& y) {
    ColliderKey a = KeyOf(x), b = KeyOf(y);
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

// --- components coming and going ---------------------------------------------------------------------------------

void WorldImpl::Enabled(Collider& c) {
    // The queue holds just the component and not which event came. Reconcile can do without that,
    // since it compares the component's present state with whether it is registered.
    if (Deferring()) {
        deferred.emplace_back(&c);
        return;
    }
    RegisterCollider(c);
}

void WorldImpl::Disabled(Collider& c) {
    if (Deferring()) {
        deferred.emplace_back(&c);
        return;
    }
    UnregisterCollider(c, false);
    // Runs after the collider has lost its state, so whatever the exit messages set off finds it
    // already unregistered.
    DrainLeftTriggers();
}

// Not deferred, unlike Disabled: the state holds a plain pointer to its component and must not
// outlive it.
void WorldImpl::Destroyed(Collider& c) { UnregisterCollider(c, true); }

void WorldImpl::Enabled(Rigidbody& rb) {
    if (Deferring()) {
        deferred.emplace_back(&rb);
        return;
    }
    RegisterBody(rb);
}

void WorldImpl::Disabled(Rigidbody& rb) {
    if (Deferring()) {
        deferred.emplace_back(&rb);
        return;
    }
    UnregisterBody(rb);
}

void WorldImpl::Destroyed(Rigidbody& rb) { UnregisterBody(rb); }

void WorldImpl::Enabled(WheelCollider& w) {
    if (Deferring()) {
        deferred.emplace_back(&w);
        return;
    }
    RegisterWheel(w);
}

void WorldImpl::Disabled(WheelCollider& w) {
    if (Deferring()) {
        deferred.emplace_back(&w);
        return;
    }
    UnregisterWheel(w);
}

void WorldImpl::Destroyed(WheelCollider& w) { UnregisterWheel(w); }

// Only marks the body; the next Flush rebuilds it. A dynamic body keeps its velocity through that,
// while a kinematic one has it set to zero.
void WorldImpl::BodyChanged(Rigidbody& rb) {
    if (BodyState* b = StateOf(rb)) {
        b->dirty = true;
        structureDirty = true;
    }
}

// Compares what should be with what is, so repeated or opposite events settle themselves: a
// component enabled and then disabled before this runs has no state and is not wanted, and nothing
// happens.
void WorldImpl::Reconcile(Component& c) {
    bool wanted = c.isActiveAndEnabled() && !c.IsDestroyPending();
    if (auto* col = ComponentCast<Collider>(&c)) {
        if (wanted && !StateOf(*col)) RegisterCollider(*col);
        if (!wanted && StateOf(*col)) UnregisterCollider(*col, false);
    } else if (auto* rb = ComponentCast<Rigidbody>(&c)) {
        if (wanted && !StateOf(*rb)) RegisterBody(*rb);
        if (!wanted && StateOf(*rb)) UnregisterBody(*rb);
    } else if (auto* w = ComponentCast<WheelCollider>(&c)) {
        if (wanted && !StateOf(*w)) RegisterWheel(*w);
        if (!wanted && StateOf(*w)) UnregisterWheel(*w);
    }
}

// Gives the collider a state but nothing in Bullet yet; Flush builds that. A second call does
// nothing. The tag's address goes to Bullet later, which works because the state sits on the heap
// and stays put when the vector grows.
void WorldImpl::RegisterCollider(Collider& c) {
    if (StateOf(c)) return;
    auto st = std::make_unique<ColliderState>();
    st->owner = &c;
    st->transform = &c.transform();
    st->index = colliders.size();
    st->tag = ObjectTag{TagKind::Collider, c.handle(), st.get(), ++lastSerial};
    c.state_.value = st.get();
    colliders.push_back(std::move(st));
    attachDirty = true;
    structureDirty = true;
}

// Drops the collider from the pair lists, from its body and from the world, then frees its state.
// SwapRemove must come last, as st is gone after it.
void WorldImpl::UnregisterCollider(Collider& c, bool dying) {
    ColliderState* st = StateOf(c);
    if (!st) return;
    // Its trigger partners are told it left; a dying collider cannot be handed to anyone any more.
    ColliderKey key = KeyOf(c);
    for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
        if (it->key.a != key && it->key.b != key) {
            ++it;
            continue;
        }
        // The collider on the other side of the pair, or null if it no longer exists, in which
        // case nobody is left to tell.
        Collider* other = it->key.a == key ? it->b.Get() : it->a.Get();
        if (!dying && other) {
            Event e;
            e.type = Event::Type::LeftTrigger;
            e.a = other;
            e.b = &c;
            leftTriggers.push_back(std::move(e));
        }
        it = triggerPairs.erase(it);
    }
    // Touching pairs are forgotten without an event, so a collider that comes back does not
    // inherit old contacts.
    std::erase_if(touchingPairs, [&](const PairKey& k) { return k.a == key || k.b == key; });
    DetachCollider(*st);
    c.state_.value = nullptr;
    SwapRemove(colliders, *st);
}

void WorldImpl::MarkSubtreeForAttach(const SceneObject& root) {
    // A body appearing or going can change the nearest body of whatever lies below it. Reattach
    // looks again at each marked one and leaves those alone whose answer is the same, such as
    // colliders under a nested body.
    for (Collider* c : root.GetComponentsInChildren<Collider>(true)) {
        if (ColliderState* st = StateOf(*c)) st->needsAttach = true;
    }
    for (WheelCollider* w : root.GetComponentsInChildren<WheelCollider>(true)) {
        if (WheelState* ws = StateOf(*w)) ws->needsAttach = true;
    }
    attachDirty = true;
    structureDirty = true;
}

// Creates the body outside the world with placeholder mass and inertia of 1; RebuildBody sets the
// real values and adds it. There is no motion state, so poses are written to the body directly.
void WorldImpl::RegisterBody(Rigidbody& rb) {
    if (StateOf(rb)) return;
    auto b = std::make_unique<BodyState>();
    b->owner = &rb;
    b->transform = &rb.transform();
    b->index = bodies.size();
    b->tag = ObjectTag{TagKind::Body, rb.handle(), b.get(), ++lastSerial};
    // False leaves out the compound's internal box tree, so its children are tested one after
    // another.
    b->compound = std::make_unique<btCompoundShape>(false);
    b->compound->setUserPointer(&b->tag);
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, b->compound.get(), btVector3(1.f, 1.f, 1.f));
    info.m_friction = 0.6f;
    info.m_restitution = 0.f;
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(&b->tag);
    // Gravity is set per body each step (it follows useGravity and the world's gravity, sleeping or not).
    b->body->setFlags(b->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.state_.value = b.get();
    bodies.push_back(std::move(b));
    MarkSubtreeForAttach(rb.gameObject());
}

// Undoes whatever refers to the body before freeing it: the vehicle with its chassis pointer, the
// child shapes, the world entry and the joints. Colliders and wheels below are then marked to look
// for another body further up.
void WorldImpl::UnregisterBody(Rigidbody& rb) {
    BodyState* b = StateOf(rb);
    if (!b) return;
    DestroyVehicle(*b);
    for (ColliderState* c : b->solids) {
        if (c->inCompound) b->compound->removeChildShape(c->shape.get());
        c->inCompound = false;
        c->body = nullptr;
        // Needed besides needsAttach: with no other body above, Reattach finds null where body is
        // already null and passes on. The dirty mark still gets the collider rebuilt as an object
        // of its own.
        c->dirty = true;
        c->needsAttach = true;
    }
    for (ColliderState* c : b->triggers) {
        c->body = nullptr;
        c->dirty = true;
        c->needsAttach = true;
    }
    b->solids.clear();
    b->triggers.clear();
    RemoveBodyFromWorld(*b);
    // RemoveBodyFromWorld handled joints with a built constraint; this also reaches those that
    // merely name the body, before its state is freed.
    for (auto& j : joints) {
        if (j->a == b || j->b == b) UnbuildJoint(*j);
    }
    rb.state_.value = nullptr;
    SwapRemove(bodies, *b);
    MarkSubtreeForAttach(rb.gameObject());
}

void WorldImpl::RegisterWheel(WheelCollider& w) {
    if (StateOf(w)) return;
    auto ws = std::make_unique<WheelState>();
    ws->owner = &w;
    ws->transform = &w.transform();
    ws->index = wheels.size();
    w.state_.value = ws.get();
    wheels.push_back(std::move(ws));
    attachDirty = true;
    structureDirty = true;
}

// A wheel has no Bullet object of its own, just a place in its body's vehicle. Marking the vehicle
// dirty makes RebuildVehicle number the remaining wheels again, or drop the vehicle when none is
// left.
void WorldImpl::UnregisterWheel(WheelCollider& w) {
    WheelState* ws = StateOf(w);
    if (!ws) return;
    if (ws->body && ws->body->vehicle) {
        EraseValue(ws->body->vehicle->wheels, ws);
        ws->body->vehicle->dirty = true;
        structureDirty = true;
    }
    w.state_.value = nullptr;
    SwapRemove(wheels, *ws);
}

// --- bringing Bullet up to date ----------------------------------------------------------------------------------

BodyState* WorldImpl::FindBody(const Component& c) const {
    // Walks from the component's own object upwards and takes the first registered body. A
    // Rigidbody without a state, such as a disabled one, is passed over and the search goes on to
    // its parents.
    for (const SceneObject* o = &c.gameObject(); o; o = o->parentObject()) {
        for (const auto& comp : o->components()) {
            auto* rb = ComponentCast<Rigidbody>(comp.get());
            if (rb && rb->state_.value) return rb->state_.value;
        }
    }
    return nullptr;
}

// Gives each marked collider and wheel its nearest body and stores the signature of its parent
// chain, with which Flush later notices a re-parenting. One whose body is unchanged is not
// rebuilt.
void WorldImpl::Reattach() {
    attachDirty = false;
    for (auto& st : colliders) {
        if (!st->needsAttach) continue;
        st->needsAttach = false;
        st->chain = ChainSignature(st->owner->transform());
        BodyState* want = FindBody(*st->owner);
        if (want == st->body) continue;
        // Must run while st still names the old body, since that is where the shape is taken out.
        DetachCollider(*st);
        st->body = want;
        st->dirty = true;
    }
    for (auto& ws : wheels) {
        if (!ws->needsAttach) continue;
        ws->needsAttach = false;
        ws->chain = ChainSignature(ws->owner->transform());
        BodyState* want = FindBody(*ws->owner);
        if (want == ws->body) continue;
        if (ws->body && ws->body->vehicle) {
            EraseValue(ws->body->vehicle->wheels, ws.get());
            ws->body->vehicle->dirty = true;
        }
        ws->body = want;
        // No valid index until RebuildVehicle has added the wheel to the new vehicle.
        ws->wheelIndex = -1;
        if (want) {
            if (!want->vehicle) want->vehicle = std::make_unique<VehicleState>();
            want->vehicle->wheels.push_back(ws.get());
            want->vehicle->dirty = true;
        } else if (!ws->reportedNoBody) {
            // Set once so that a wheel left without a body logs one error and not one on each
            // attach.
            ws->reportedNoBody = true;
            Log::Error("wheel '", ws->owner->gameObject().name, "' has no Rigidbody on itself or above it");
        }
    }
}

// Takes the collider out of its body's lists, the compound and the world, but leaves c.body as it
// is, so RebuildCollider can put it back on the same body.
void WorldImpl::DetachCollider(ColliderState& c) {
    if (BodyState* b = c.body) {
        auto solid = std::find(b->solids.begin(), b->solids.end(), &c);
        if (solid != b->solids.end()) {
            if (c.inCompound) b->compound->removeChildShape(c.shape.get());
            b->solids.erase(solid);
            // Losing a solid changes the body's mass centre and inertia, so the body leaves the
            // world and is marked for rebuilding.
            RemoveBodyFromWorld(*b);
        }
        EraseValue(b->triggers, &c);
    }
    c.inCompound = false;
    if (c.objectInWorld) {
        world->removeCollisionObject(c.object.get());
        c.objectInWorld = false;
        queryIndex.Invalidate();
    }
}

// Makes the collider's Bullet side match its fields and scale. Detaching comes first, because the
// compound or the world may still point to the shape that is about to be replaced. The shape is
// kept when the geometry is the same, for example when just isTrigger changed.
void WorldImpl::RebuildCollider(ColliderState& c, const Pose& pose) {
    DetachCollider(c);
    ShapeKey key = MakeShapeKey(*c.owner, pose.scale);
    c.source = c.owner->shape();
    c.sourceScale = pose.scale;
    if (!c.shape || !key.SameGeometry(c.key)) {
        c.shape = MakeShape(key);
        c.shape->setUserPointer(&c.tag);
    }
    c.key = key;
    c.pose = pose;
    c.dirty = false;
    // A solid under a body gets no object of its own. It joins the body's list, and RebuildBody,
    // which Flush runs afterwards, puts its shape into the compound.
    if (!key.trigger && c.body) {
        c.body->solids.push_back(&c);
        c.body->dirty = true;
        return;
    }
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(&c.tag);
        c.object->setFriction(0.6f);
    }
    c.object->setCollisionShape(c.shape.get());
    if (key.trigger) {
        // No contact response means overlaps are found but nothing is pushed; kinematic lets the
        // object be moved with its transform.
        c.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Awake always, so a resting body inside keeps reporting that it stays.
        c.object->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        c.object->forceActivationState(ISLAND_SLEEPING);  // as Bullet keeps static bodies
    }
    btTransform xf = ColliderWorldTransform(*c.owner, pose);
    c.placedVersion = 0;  // placed here from a pose that may be older than the next step's
    c.object->setWorldTransform(xf);
    c.object->setInterpolationWorldTransform(xf);
    // The wide-open mask leaves the choice of pairs to PairFilter.
    world->addCollisionObject(c.object.get(),
                              key.trigger ? btBroadphaseProxy::SensorTrigger : btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter);
    c.objectInWorld = true;
    queryIndex.Invalidate();
    if (c.body) c.body->triggers.push_back(&c);
}

// Constraints point to the body, so they are unbuilt first; Flush calls BuildJoints at its end.
// The body is marked dirty even if it was not in the world, so calling this always asks for a
// rebuild.
void WorldImpl::RemoveBodyFromWorld(BodyState& b) {
    for (auto& j : joints) {
        if (j->constraint && (j->a == &b || j->b == &b)) UnbuildJoint(*j);
    }
    if (b.inWorld) {
        world->removeRigidBody(b.body.get());
        b.inWorld = false;
        queryIndex.Invalidate();
    }
    b.dirty = true;
    structureDirty = true;
}

// Builds the body afresh from its solids in two passes: the first finds each shape's place and
// volume, the second places the shapes around the mass centre that the first pass yields. Mass,
// inertia, flags and pose follow, and the body enters the world last, when all of them are set.
void WorldImpl::RebuildBody(BodyState& b) {
    RemoveBodyFromWorld(b);
    Rigidbody& rb = *b.owner;
    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);

    Pose bp = WorldPose(rb.transform());
    Quat toLocal = glm::inverse(bp.rotation);
    float totalVolume = 0.f;
    Vec3 weighted{0.f};
    std::vector<float> volumes;
    volumes.reserve(b.solids.size());
    for (ColliderState* c : b.solids) {
        Pose cp = WorldPose(c->owner->transform());
        Vec3 centre = cp.position + cp.rotation * (cp.scale * c->owner->center);
        // The shape's centre in the body's frame, with world scale already applied. Body at x =
        // 10, collider object at x = 12 with scale 2 and center 0.5, no rotation: the centre is at
        // 13, so relPosition is 3.
        c->relPosition = toLocal * (centre - bp.position);
        c->relRotation = glm::normalize(toLocal * cp.rotation);
        c->relCenter = c->owner->center;
        c->relScale = cp.scale;
        // The lower bound keeps totalVolume above zero whenever there are solids, as the mass
        // shares below divide by it.
        float v = std::max(Volume(c->key), 1e-9f);
        volumes.push_back(v);
        totalVolume += v;
        weighted += c->relPosition * v;
    }
    // An explicit centre of mass wins; otherwise it is the mean weighted by volume. Volumes 1 at x
    // = 0 and 3 at x = 4 give 12 / 4 = 3. Without solids it is the body's origin.
    b.com = rb.hasCenterOfMass_ ? rb.centerOfMass_ : (totalVolume > 0.f ? weighted / totalVolume : Vec3{0.f});
    for (ColliderState* c : b.solids) {
        // Bullet takes a body's origin as its mass centre, so children are shifted by it: with the
        // centre at 3, shapes at 0 and 4 go to -3 and 1.
        compound.addChildShape(ToBt(c->relPosition - b.com, c->relRotation), c->shape.get());
        c->inCompound = true;
    }

    btRigidBody& body = *b.body;
    b.kinematic = rb.isKinematic;
    // The raw value, not the clamped one below: Flush compares it with rb.mass, and a clamped copy
    // would differ on each pass and rebuild the body again and again.
    b.mass = rb.mass;
    b.group = rb.selfCollisionGroup_.value;
    // Bullet reads mass 0 as immovable, so a dynamic body gets at least a little.
    float mass = std::max(rb.mass, 1e-4f);
    if (b.kinematic) {
        body.setMassProps(0.f, btVector3(0.f, 0.f, 0.f));
        // setMassProps with mass 0 has just marked the body static; the static flag is taken off
        // again so that it counts as kinematic alone.
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
        body.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
        body.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Inertia from the shapes: each child's own, turned into the body frame and moved to the centre of mass.
        btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (std::size_t i = 0; i < b.solids.size(); ++i) {
            ColliderState* c = b.solids[i];
            // Mass is shared by volume: 8 kg over volumes 1 and 3 gives 2 kg and 6 kg.
            float m = mass * volumes[i] / totalVolume;
            btVector3 local;
            c->shape->calculateLocalInertia(m, local);
            btMatrix3x3 r(ToBt(c->relRotation));
            btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
            btMatrix3x3 turned = r * diag * r.transpose();
            btVector3 d = ToBt(c->relPosition - b.com);
            // The parallel axis theorem, to be multiplied by the child's mass: for d = (0, 0, 2)
            // and 3 kg it adds 12 about x and y and nothing about z.
            btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                              d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                              d.dot(d) - d.z() * d.z());
            for (int row = 0; row < 3; ++row) inertia[row] += turned[row] + shift[row] * m;
        }
        // Bullet takes three moments about the body's own axes, so only the diagonal goes on.
        btVector3 diagonal(inertia[0][0], inertia[1][1], inertia[2][2]);
        if (b.solids.empty()) diagonal = btVector3(0.1f, 0.1f, 0.1f) * mass;  // as a ball of radius 0.5
        // A moment of exactly zero would make Bullet treat the body as unable to turn about that
        // axis.
        float floor = 1e-6f * mass;
        diagonal.setMax(btVector3(floor, floor, floor));
        body.setMassProps(mass, diagonal);
        body.setCollisionFlags(body.getCollisionFlags() &
                               ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        // Repeated here because a body can be rebuilt while its vehicle stays as it is, and
        // RebuildVehicle would then not run to keep it awake.
        body.forceActivationState(b.vehicle ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.setDeactivationTime(0.f);
        // Fast small things (a flung pedestrian, a car at speed) must not pass through thin ones.
        if (!b.solids.empty()) {
            btVector3 lo, hi;
            compound.getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 size = hi - lo;
            float smallest = std::min({size.x(), size.y(), size.z()});
            // Bullet sweeps a sphere along the path once a step moves the body further than the
            // threshold. With a smallest side of 1.4 that is beyond 0.7, with a sphere of radius
            // 0.28.
            body.setCcdMotionThreshold(smallest * 0.5f);
            body.setCcdSweptSphereRadius(smallest * 0.2f);
        }
    }
    body.setCollisionShape(&compound);
    // Bullet's transform sits at the mass centre, not at the object's origin, so the offset is
    // turned into world space and added.
    btTransform xf = ToBt(bp.position + bp.rotation * b.com, bp.rotation);
    body.setWorldTransform(xf);
    // Kept equal to the new pose: Bullet works out a kinematic body's velocity from the difference
    // between the two, and an old value would make the placement look like a sudden movement.
    body.setInterpolationWorldTransform(xf);
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    // Turns the local inertia by the body's orientation, so it has to follow the new transform.
    body.updateInertiaTensor();
    world->addRigidBody(&body, b.kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter,
                        btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    queryIndex.Invalidate();
    b.dirty = false;
    b.restingVersion = 0;
    b.hasLast = true;
    // The pose of the object's transform, without the mass centre offset that Bullet's own
    // transform carries.
    b.lastPosition = bp.position;
    b.lastRotation = bp.rotation;
}

// With full set, first looks through the components for changes and marks them; otherwise it deals
// just with what is already marked. The rebuilding below is the same for both and returns at once
// when nothing is marked.
void WorldImpl::Flush(bool full) {
    if (full) {
        // Only what moved (or was re-parented) since the last pass is read again; a shape is built again only when
        // its fields or its object's scale changed, and the rebuilding pass below runs only when something asks.
        // Chains of parents are walked only when some object somewhere changed its parent.
        const bool reparented = Transform::hierarchyVersion() != hierarchySeen;
        hierarchySeen = Transform::hierarchyVersion();
        for (auto& st : colliders) {
            const Transform& t = *st->transform;
            if (t.worldVersion() != st->poseVersion) {
                st->pose = WorldPose(t);
                st->poseVersion = t.worldVersion();
                if (reparented && ChainSignature(t) != st->chain) {
                    st->needsAttach = true;
                    attachDirty = true;
                }
            }
            if (st->dirty) {
                structureDirty = true;
                continue;
            }
            // The cheap test, which settles the usual case of an unchanged collider without making
            // a key.
            if (st->owner->isTrigger == st->key.trigger && st->pose.scale == st->sourceScale &&
                ShapeUnchanged(*st->owner, st->source))
                continue;
            if (MakeShapeKey(*st->owner, st->pose.scale) == st->key) {
                // Another way to the same shape (a smaller box on a larger scale).
                st->source = st->owner->shape();
                // Storing the new source lets the cheap test succeed next time. A box of size 2 at
                // scale 1 that becomes size 1 at scale 2 passes here once and keeps its shape.
                st->sourceScale = st->pose.scale;
                continue;
            }
            st->dirty = true;
            structureDirty = true;
        }
        for (auto& ws : wheels) {
            const Transform& t = *ws->transform;
            if (t.worldVersion() == ws->poseVersion) continue;
            ws->poseVersion = t.worldVersion();
            if (reparented && ChainSignature(t) != ws->chain) {
                ws->needsAttach = true;
                attachDirty = true;
            }
        }
        for (auto& b : bodies) {
            const Rigidbody& rb = *b->owner;
            // Rigidbody fields are compared with the values stored at the last rebuild, so
            // changing one needs no notice. Movement is not looked at: a new pose alone is no
            // reason to rebuild.
            if (b->kinematic != rb.isKinematic || b->mass != rb.mass || b->group != rb.selfCollisionGroup_.value)
                b->dirty = true;
            if (b->dirty) structureDirty = true;
        }
    }
    if (!structureDirty && !attachDirty) return;
    if (attachDirty) Reattach();
    for (auto& st : colliders) {
        // A full pass has just read the poses; otherwise the stored one may be out of date and is
        // read anew.
        if (st->dirty) RebuildCollider(*st, full ? st->pose : WorldPose(st->owner->transform()));
    }
    // After the colliders, which fill the solids lists and mark their bodies dirty; the other way
    // round, a body would be built without its new shapes.
    for (auto& b : bodies) {
        if (b->dirty) RebuildBody(*b);
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        BodyState& b = *bodies[i];
        if (b.vehicle && b.vehicle->dirty) RebuildVehicle(b);
    }
    // Last, because joints need their bodies finished, and the rebuilding above has unbuilt those
    // of each body it touched.
    BuildJoints();
    // Cleared at the end, since RemoveBodyFromWorld sets it again during the rebuilding.
    structureDirty = false;
}

}  // namespace PhysicsDetail
}  // namespace Tavrix::Platform
