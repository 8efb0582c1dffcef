// The physics step: placing bodies, stepping Bullet, writing poses back, and turning Bullet's contacts into the
// trigger and collision messages of the components.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/PhysicsInternal.h"
#include "platform/physics/internal/ShapeShortcuts.h"

namespace Tavrix::Platform::PhysicsDetail {
namespace {

// Bullet keeps contact points a little before shapes touch; only these count as touching.
constexpr float kTouching = 0.005f;
// Below this rolling speed (units per second) a wheel's brake holds rather than slows.
constexpr float kCrawl = 0.1f;
// Trigger overlaps: shapes this close count as inside.
constexpr float kOverlapSlack = 1e-4f;
// Messages that keep enabling and disabling colliders in response to each other are cut off here.
constexpr int kMaxMessageRounds = 64;
// How often the broad phase's tree of resting objects is rebuilt, and the size of the groups it is built from
// leaf by leaf (Bullet's default, 128, would pair the leaves of a whole town one by one: far slower).
constexpr long long kRebalanceSteps = 64;
constexpr int kRebalanceLeaves = 8;

btVector3 Factors(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z) {
    return btVector3(HasConstraint(c, x) ? 0.f : 1.f, HasConstraint(c, y) ? 0.f : 1.f, HasConstraint(c, z) ? 0.f : 1.f);
}

int Depth(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parentObject(); p; p = p->parentObject()) ++d;
    return d;
}

// Every component of a live, active object, in order (for a stay, those that may handle one); components added by a
// message wait for the next one.
template <class F>
void SendTo(SceneObject& object, F&& call, bool stay = false) {
    if (!object.IsLive() || !object.activeInHierarchy() || object.IsDestroyPending()) return;
    auto receives = [&](const Component& c) { return &c != &object.transform() && (!stay || c.MayHandleTriggerStay()); };
    // Most objects in a zone have no component that hears of a stay.
    const auto& components = object.components();
    const auto first = std::find_if(components.begin(), components.end(), [&](const auto& c) { return receives(*c); });
    if (first == components.end()) return;
    // Mostly one component hears it (a zone's watcher, the car's controller): it is called without a list.
    if (std::none_of(first + 1, components.end(), [&](const auto& c) { return receives(*c); })) {
        const Ref<Component> only(first->get());
        if (Component* c = only.Get(); c && !c->IsDestroyPending()) call(*c);
        return;
    }
    // Handles, not pointers: a message may destroy a component that is still to be called.
    constexpr std::size_t kInline = 16;
    std::array<Ref<Component>, kInline> inlineReceivers;
    std::vector<Ref<Component>> moreReceivers;
    std::size_t count = 0;
    for (auto it = first; it != components.end(); ++it) {
        const auto& c = *it;
        if (!receives(*c)) continue;
        if (count < kInline) {
            inlineReceivers[count] = c.get();
        } else {
            moreReceivers.emplace_back(c.get());
        }
        ++count;
    }
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = (i < kInline ? inlineReceivers[i] : moreReceivers[i - kInline]).Get();
        if (!c || c->IsDestroyPending()) continue;
        if (!object.activeInHierarchy() || object.IsDestroyPending()) return;
        call(*c);
    }
}

std::pair<std::uintptr_t, std::uintptr_t> MemoKey(const btCollisionObject* o0, const btCollisionObject* o1) {
    return {reinterpret_cast<std::uintptr_t>(o0), reinterpret_cast<std::uintptr_t>(o1)};
}

// The object of the rigid body a collider moves with, when that is another object than its own.
SceneObject* BodyObjectOf(Collider& c) {
    Rigidbody* rb = nullptr;
    if (ColliderState* st = WorldImpl::StateOf(c)) {
        rb = st->body ? st->body->owner : nullptr;
    } else {
        rb = c.attachedRigidbody();
    }
    return rb && &rb->gameObject() != &c.gameObject() ? &rb->gameObject() : nullptr;
}

}  // namespace

Dispatcher::Dispatcher(btCollisionConfiguration* config, WorldImpl& w) : btCollisionDispatcher(config), world(w) {
    setNearCallback(&Dispatcher::NearCallback);
}

void Dispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    auto isTrigger = [](const btCollisionObject* o) {
        auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
        return tag && tag->kind == TagKind::Collider && static_cast<const ColliderState*>(tag->state)->key.trigger;
    };
    if (isTrigger(o0) || isTrigger(o1)) {
        static_cast<Dispatcher&>(dispatcher).world.TestTriggerPair(*o0, *o1);
        return;
    }
    // Two solids of which neither is dynamic push nothing and report nothing: a town of kinematic hazards on the
    // static ground would otherwise pay a narrow-phase test per hazard and step.
    if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void WorldImpl::GatherTriggerParts(const btCollisionObject& o, std::vector<TriggerPart>& out) {
    out.clear();
    auto add = [&out](const btCollisionShape* shape, const btTransform& at) {
        auto* tag = static_cast<const ObjectTag*>(shape->getUserPointer());
        if (!shape->isConvex() || !tag || tag->kind != TagKind::Collider) return;
        out.push_back({static_cast<const btConvexShape*>(shape), at, static_cast<ColliderState*>(tag->state)->owner});
    };
    const btCollisionShape* shape = o.getCollisionShape();
    if (!shape->isCompound()) {
        add(shape, o.getWorldTransform());
        return;
    }
    auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        add(compound->getChildShape(i), o.getWorldTransform() * compound->getChildTransform(i));
}

bool WorldImpl::TriggerPartsApart(const TriggerPart& a, const TriggerPart& b) {
    switch (TestConvexOverlap(*a.shape, a.at, *b.shape, b.at, kOverlapSlack)) {
        case ConvexOverlap::Yes:
            return false;
        case ConvexOverlap::No:
            return true;
        case ConvexOverlap::Unknown:
            break;
    }
    // GJK on the shapes' cores; the margins (a ball's whole radius) are then taken off the distance.
    btGjkEpaSolver2::sResults result;
    btVector3 guess = b.at.getOrigin() - a.at.getOrigin();
    return btGjkEpaSolver2::Distance(a.shape, a.at, b.shape, b.at, guess, result) &&
           result.distance - a.shape->getMargin() - b.shape->getMargin() > kOverlapSlack;
}

bool WorldImpl::StampOf(const btCollisionObject& o, PlacementStamp& stamp) {
    // Bullet writes a dynamic body's pose itself, without counting it.
    if (!o.isStaticOrKinematicObject()) return false;
    auto* tag = static_cast<const ObjectTag*>(o.getUserPointer());
    if (!tag) return false;
    stamp.serial = tag->serial;
    stamp.revision = o.getUpdateRevisionInternal();
    const btCollisionShape* shape = o.getCollisionShape();
    stamp.compoundRevision = shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getUpdateRevision() : 0;
    return true;
}

void WorldImpl::TestTriggerPair(const btCollisionObject& o0, const btCollisionObject& o1) {
    PlacementStamp s0, s1;
    const bool stamped = StampOf(o0, s0) && StampOf(o1, s1);
    if (stamped) {
        auto it = std::lower_bound(memos.pairs.begin(), memos.pairs.end(), MemoKey(&o0, &o1),
                                   [](const TriggerPairMemo& m, const auto& key) { return MemoKey(m.o0, m.o1) < key; });
        if (it != memos.pairs.end() && it->o0 == &o0 && it->o1 == &o1 && it->s0 == s0 && it->s1 == s1) {
            const std::size_t first = nextMemos.hits.size();
            for (std::size_t i = 0; i < it->count; ++i) {
                const TriggerHit& hit = memos.hits[it->first + i];
                triggerHits.push_back(hit);
                nextMemos.hits.push_back(hit);
            }
            nextMemos.pairs.push_back({&o0, &o1, s0, s1, first, it->count});
            return;
        }
    }
    const std::size_t first = triggerHits.size();
    GatherTriggerParts(o0, partsA);
    GatherTriggerParts(o1, partsB);
    for (const TriggerPart& a : partsA) {
        btVector3 aMin, aMax;
        a.shape->getAabb(a.at, aMin, aMax);
        for (const TriggerPart& b : partsB) {
            btVector3 bMin, bMax;
            b.shape->getAabb(b.at, bMin, bMax);
            if (!TestAabbAgainstAabb2(aMin, aMax, bMin, bMax)) continue;
            if (!TriggerPartsApart(a, b)) triggerHits.push_back({a.collider, b.collider});
        }
    }
    if (!stamped) return;
    const std::size_t memoFirst = nextMemos.hits.size();
    nextMemos.hits.insert(nextMemos.hits.end(), triggerHits.begin() + static_cast<std::ptrdiff_t>(first),
                          triggerHits.end());
    nextMemos.pairs.push_back({&o0, &o1, s0, s1, memoFirst, triggerHits.size() - first});
}

bool WorldImpl::HitsTriggers(QueryTriggerInteraction q) const {
    switch (q) {
        case QueryTriggerInteraction::Ignore:
            return false;
        case QueryTriggerInteraction::Collide:
            return true;
        case QueryTriggerInteraction::UseGlobal:
            break;
    }
    return owner.queriesHitTriggers;
}

void WorldImpl::BeforeQuery() {
    if (owner.autoSyncTransforms) {
        SyncTransforms();
    } else if (structureDirty || attachDirty) {  // the traffic asks many times a step, mostly with nothing to do
        Flush(false);
    }
}

void WorldImpl::SyncTransforms() {
    Flush(true);
    PlaceBodies(false);
    world->updateAabbs();
    queryIndex.Moved();
}

void WorldImpl::Step(float dt) {
    // What stands still sits in a tree of its own that only ever grows by greedy insertions as things come to rest;
    // the traffic's look-ahead queries walk it many times a step, so now and then it is built again from the top.
    if (steps % kRebalanceSteps == 0) broadphase->m_sets[1].optimizeTopDown(kRebalanceLeaves);
    lastDt = dt;
    Flush(true);
    PlaceBodies(true);
    PushWheels(dt);
    triggerHits.clear();
    nextMemos.pairs.clear();
    nextMemos.hits.clear();
    world->stepSimulation(dt, 0, dt);
    std::sort(nextMemos.pairs.begin(), nextMemos.pairs.end(), [](const TriggerPairMemo& x, const TriggerPairMemo& y) {
        return MemoKey(x.o0, x.o1) < MemoKey(y.o0, y.o1);
    });
    std::swap(memos, nextMemos);
    ++steps;
    WriteBack();
    queryIndex.Moved();
    // The list goes back once the messages are out, unless a message stepped the world again meanwhile.
    std::vector<Event> events = std::move(scratch.events);
    events.clear();
    GatherContacts(events);
    SendMessages(events);
    events.clear();
    if (scratch.events.capacity() < events.capacity()) scratch.events = std::move(events);
}

void DynamicsWorld::updateAabbs() {
    for (btRigidBody* body : dynamicBodies) {
        if (body->isActive()) updateSingleAabb(body);
    }
    for (btCollisionObject* o : placed) {
        if (!o->isStaticOrKinematicObject() && o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
            o->isActive())
            continue;  // done above
        updateSingleAabb(o);
    }
    placed.clear();
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    if (!body->isStaticOrKinematicObject()) dynamicBodies.push_back(body);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    dynamicBodies.erase(std::remove(dynamicBodies.begin(), dynamicBodies.end(), body), dynamicBodies.end());
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void DynamicsWorld::synchronizeMotionStates() {
    // No body has a motion state: the step writes poses back itself.
}

// Gravity and forces move only the bodies the simulation moves; a town of kinematic hazards has none of either.
void DynamicsWorld::applyGravity() {
    for (btRigidBody* body : dynamicBodies) {
        if (body->isActive()) body->applyGravity();
    }
}

void DynamicsWorld::clearForces() {
    for (btRigidBody* body : dynamicBodies) body->clearForces();
}

void DynamicsWorld::internalSingleStepSimulation(btScalar timeStep) {
    // While nothing is dynamic (the riding car and every hazard kinematic, no ragdoll fallen) there is nothing to
    // predict, join into islands, solve or integrate, and no body whose activation can change (kinematic bodies never
    // deactivate): only the pairs are found and the wheels cast, the steps that report what touches what.
    if (!dynamicBodies.empty() || m_constraints.size() != 0 || m_predictiveManifolds.size() != 0 ||
        m_internalPreTickCallback || m_internalTickCallback) {
        btDiscreteDynamicsWorld::internalSingleStepSimulation(timeStep);
        return;
    }
    btDispatcherInfo& info = getDispatchInfo();
    info.m_timeStep = timeStep;
    info.m_stepCount = 0;
    info.m_debugDraw = getDebugDrawer();
    performDiscreteCollisionDetection();
    getSolverInfo().m_timeStep = timeStep;
    updateActions(timeStep);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // A kinematic body left where it was keeps the velocity it had: nothing.
    for (btCollisionObject* o : placed) {
        btRigidBody* body = btRigidBody::upcast(o);
        if (!body || !body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
        // Placed by its transform it jumped there: it moves at no speed. (Bullet would work a rotation out of two equal
        // poses and find a little spin in the rounding.)
        if (body->getInterpolationWorldTransform() == body->getWorldTransform()) {
            body->setLinearVelocity(btVector3(0.f, 0.f, 0.f));
            body->setAngularVelocity(btVector3(0.f, 0.f, 0.f));
            body->setInterpolationLinearVelocity(btVector3(0.f, 0.f, 0.f));
            body->setInterpolationAngularVelocity(btVector3(0.f, 0.f, 0.f));
            continue;
        }
        body->saveKinematicState(timeStep);
    }
}

void WorldImpl::PlaceBodies(bool forStep) {
    const btVector3 gravity = world->getGravity();
    const float dt = lastDt;
    world->placed.clear();
    for (auto& st : colliders) {
        if (!st->objectInWorld) continue;
        if (st->placedVersion == st->poseVersion && st->placedCenter == st->owner->center) continue;
        st->object->setWorldTransform(ColliderWorldTransform(*st->owner, st->pose));
        st->placedVersion = st->poseVersion;
        st->placedCenter = st->owner->center;
        world->placed.push_back(st->object.get());
    }
    for (auto& bp : bodies) {
        BodyState& b = *bp;
        if (!b.inWorld) continue;
        Rigidbody& rb = *b.owner;
        btRigidBody& body = *b.body;
        Rigidbody::Pending& pending = PendingOf(rb);
        const std::uint64_t version = b.transform->worldVersion();
        auto solidsStill = [&b] {
            for (const ColliderState* c : b.solids) {
                if (c->poseVersion != c->relVersion || c->owner->center != c->relCenter) return false;
            }
            return true;
        };
        if (b.kinematic && forStep && version == b.restingVersion && !pending.hasMovePosition &&
            !pending.hasMoveRotation && solidsStill()) {
            // Where it was placed, at rest: a waiting character's muscles, a parked car.
            b.moved = false;
            b.preStepVelocity = Vec3{0.f};
            if (pending.any) pending = {};
            continue;
        }
        // A collider on the body's own object had its pose read at the start of the step.
        const Pose* read = nullptr;
        for (const ColliderState* c : b.solids) {
            if (c->transform == b.transform && c->poseVersion == version) {
                read = &c->pose;
                break;
            }
        }
        Pose pose = read ? *read : WorldPose(*b.transform);

        // A collider moved on its own relative to its body (a child object was repositioned).
        bool toLocalKnown = false;
        Quat toLocal{1.f, 0.f, 0.f, 0.f};
        bool childMoved = false;
        for (std::size_t i = 0; i < b.solids.size(); ++i) {
            ColliderState& c = *b.solids[i];
            const Vec3 center = c.owner->center;
            // On the body's own object a collider keeps its place on the body for as long as its centre and scale do.
            const bool kept = c.transform == b.transform && c.relCenter == center && c.relScale == c.pose.scale;
            c.relVersion = c.poseVersion;
            c.relCenter = center;
            c.relScale = c.pose.scale;
            if (kept) continue;
            if (!toLocalKnown) {
                toLocal = glm::inverse(pose.rotation);
                toLocalKnown = true;
            }
            Vec3 centre = c.pose.position + c.pose.rotation * (c.pose.scale * center);
            Vec3 rp = toLocal * (centre - pose.position);
            Quat rr = glm::normalize(toLocal * c.pose.rotation);
            if (SamePose(rp, rr, c.relPosition, c.relRotation)) continue;
            c.relPosition = rp;
            c.relRotation = rr;
            b.compound->updateChildTransform(static_cast<int>(i), ToBt(rp - b.com, rr), false);
            childMoved = true;
        }
        if (childMoved) {
            b.compound->recalculateLocalAabb();
            world->placed.push_back(&body);
        }

        b.restingVersion = 0;
        if (b.kinematic) {
            world->placed.push_back(&body);
            if (!forStep) {
                if (!pending.hasMovePosition && !pending.hasMoveRotation) {
                    btTransform xf = ToBt(pose.position + pose.rotation * b.com, pose.rotation);
                    body.setWorldTransform(xf);
                    body.setInterpolationWorldTransform(xf);
                }
                continue;
            }
            b.moved = pending.hasMovePosition || pending.hasMoveRotation;
            Vec3 p = pending.hasMovePosition ? pending.movePosition : pose.position;
            Quat r = pending.hasMoveRotation ? pending.moveRotation : pose.rotation;
            btTransform xf = ToBt(p + r * b.com, r);
            body.setWorldTransform(xf);
            // Placed by its transform, a kinematic body jumps; moved by MovePosition it sweeps with a velocity.
            if (!b.moved) {
                body.setInterpolationWorldTransform(xf);
                b.restingVersion = version;
            }
            b.preStepVelocity = Vec3{0.f};
            if (pending.any) pending = {};
            continue;
        }

        bool teleported = !b.hasLast || !SamePose(pose.position, pose.rotation, b.lastPosition, b.lastRotation);
        if (forStep && (pending.hasMovePosition || pending.hasMoveRotation)) {
            if (pending.hasMovePosition) pose.position = pending.movePosition;
            if (pending.hasMoveRotation) pose.rotation = pending.moveRotation;
            teleported = true;
        }
        if (teleported) {
            world->placed.push_back(&body);
            btTransform xf = ToBt(pose.position + pose.rotation * b.com, pose.rotation);
            body.setWorldTransform(xf);
            body.setInterpolationWorldTransform(xf);
            body.activate(true);
            b.hasLast = true;
            b.lastPosition = pose.position;
            b.lastRotation = pose.rotation;
        }
        if (!forStep) continue;

        if (rb.constraints != b.constraintsApplied) {
            RigidbodyConstraints c = rb.constraints;
            using RC = RigidbodyConstraints;
            body.setLinearFactor(Factors(c, RC::FreezePositionX, RC::FreezePositionY, RC::FreezePositionZ));
            body.setAngularFactor(Factors(c, RC::FreezeRotationX, RC::FreezeRotationY, RC::FreezeRotationZ));
            b.constraintsApplied = c;
        }
        btVector3 v = pending.hasVelocity ? ToBt(pending.velocity) : body.getLinearVelocity();
        btVector3 w = pending.hasAngularVelocity ? ToBt(pending.angularVelocity) : body.getAngularVelocity();
        v += ToBt(pending.velocityChange);
        w += ToBt(pending.angularVelocityChange + pending.angularAcceleration * dt);
        if (rb.drag > 0.f) v /= 1.f + rb.drag * dt;
        if (rb.angularDrag > 0.f) w /= 1.f + rb.angularDrag * dt;
        // Frozen axes hold still whatever was set or added (Bullet's factors only scale forces and impulses).
        v *= body.getLinearFactor();
        w *= body.getAngularFactor();
        bool push = pending.hasVelocity || pending.hasAngularVelocity || pending.velocityChange != Vec3{0.f} ||
                    pending.angularVelocityChange != Vec3{0.f} || pending.angularAcceleration != Vec3{0.f} ||
                    pending.force != Vec3{0.f} || pending.torque != Vec3{0.f} || pending.angularImpulse != Vec3{0.f};
        if (push) body.activate(true);
        if (body.isActive()) {
            body.setLinearVelocity(v);
            body.setAngularVelocity(w);
            if (pending.angularImpulse != Vec3{0.f}) body.applyTorqueImpulse(ToBt(pending.angularImpulse));
            if (pending.force != Vec3{0.f}) body.applyCentralForce(ToBt(pending.force));
            if (pending.torque != Vec3{0.f}) body.applyTorque(ToBt(pending.torque));
        }
        body.setGravity(rb.useGravity ? gravity : btVector3(0.f, 0.f, 0.f));
        if (rb.useGravity != b.gravityOn) {
            b.gravityOn = rb.useGravity;
            body.activate(true);  // a body resting in mid-air must notice that it may now fall
        }
        b.preStepVelocity = FromBt(body.getLinearVelocity());
        if (pending.any) pending = {};
    }
}

void WorldImpl::PushWheels(float dt) {
    const auto& actions = world->actions();
    for (int a = 0; a < actions.size(); ++a) {
        Vehicle& vehicle = *static_cast<Vehicle*>(actions[a]);
        BodyState& b = vehicle.body();
        if (!b.inWorld) continue;
        btTransform toChassis = b.body->getWorldTransform().inverse();
        float chassisMass = std::max(b.owner->mass, 1e-3f);
        for (WheelState* ws : b.vehicle->wheels) {
            if (ws->wheelIndex < 0 || ws->wheelIndex >= vehicle.getNumWheels()) continue;
            const WheelCollider& wc = *ws->owner;
            btWheelInfo& info = vehicle.getWheelInfo(ws->wheelIndex);
            Pose pose = WorldPose(wc.transform());
            Vec3 top = pose.position + pose.rotation * (pose.scale * wc.center);
            float radius = std::max(wc.radius, 1e-3f);
            float travel = std::max(wc.suspensionDistance, 1e-3f);
            info.m_chassisConnectionPointCS = toChassis * ToBt(top);
            info.m_wheelDirectionCS = toChassis.getBasis() * ToBt(pose.rotation * Vec3{0.f, -1.f, 0.f});
            info.m_wheelAxleCS = toChassis.getBasis() * ToBt(pose.rotation * Vec3{-1.f, 0.f, 0.f});
            info.m_suspensionRestLength1 = travel;
            info.m_maxSuspensionTravelCm = travel * 100.f;
            info.m_wheelsRadius = radius;
            // Bullet's springs work per unit of chassis mass.
            info.m_suspensionStiffness = std::max(wc.suspensionSpring.spring, 0.f) / chassisMass;
            info.m_wheelsDampingCompression = std::max(wc.suspensionSpring.damper, 0.f) / chassisMass;
            info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
            info.m_maxSuspensionForce = 1e9f;
            info.m_frictionSlip = std::max(wc.frictionSlip, 0.f);
            info.m_rollInfluence = 0.1f;
            info.m_steering = wc.steerAngle * kDeg2Rad;
            float drive = wc.motorTorque / radius;
            float brake = std::max(wc.brakeTorque, 0.f) / radius;
            // Bullet's brake is the most impulse the wheel may take out of the rolling speed in one step.
            info.m_engineForce = drive;
            info.m_brake = brake * dt;
            if (drive != 0.f && brake > 0.f) {
                // Bullet lets a driven wheel ignore its brake; here both act: the brake pulls against the way the
                // wheel rolls, and at a crawl it holds the car if it is the stronger.
                Vec3 forward = pose.rotation * AngleAxis(wc.steerAngle, kUp) * kForward;
                btVector3 at = ToBt(top) - b.body->getCenterOfMassPosition();
                float rolling = glm::dot(FromBt(b.body->getVelocityInLocalPoint(at)), forward);
                if (std::fabs(rolling) > kCrawl) {
                    info.m_engineForce = drive - std::copysign(brake, rolling);
                    info.m_brake = 0.f;
                } else if (brake < std::fabs(drive)) {
                    info.m_engineForce = std::copysign(std::fabs(drive) - brake, drive);
                    info.m_brake = 0.f;
                } else {
                    info.m_engineForce = 0.f;
                }
            }
        }
    }
}

void WorldImpl::WriteBack() {
    using Entry = ContactScratch::Written;
    std::vector<Entry>& moved = scratch.written;
    moved.clear();
    for (auto& bp : bodies) {
        BodyState& b = *bp;
        if (!b.inWorld) continue;
        bool writes = b.kinematic ? b.moved : b.body->isActive();
        if (writes) moved.push_back({Depth(b.owner->gameObject()), &b});
    }
    // Parents first: a child written before its parent would be carried off by the parent's move.
    std::stable_sort(moved.begin(), moved.end(), [](const Entry& x, const Entry& y) { return x.depth < y.depth; });
    for (const Entry& e : moved) {
        BodyState& b = *e.body;
        const btTransform& xf = b.body->getWorldTransform();
        Quat r = glm::normalize(FromBt(xf.getRotation()));
        Vec3 p = FromBt(xf.getOrigin()) - r * b.com;
        b.owner->transform().SetPositionAndRotation(p, r);
        world->updateSingleAabb(b.body.get());  // queries until the next step look here
        b.lastPosition = p;
        b.lastRotation = r;
        b.hasLast = true;
        b.moved = false;
    }
    if (moved.empty()) return;
    // Triggers riding on bodies that moved follow at once, so queries between steps find them in place.
    for (auto& st : colliders) {
        if (!st->objectInWorld || !st->body) continue;
        if (st->transform->worldVersion() == st->poseVersion) continue;  // its body did not carry it
        st->pose = WorldPose(*st->transform);
        st->poseVersion = st->transform->worldVersion();
        st->object->setWorldTransform(ColliderWorldTransform(*st->owner, st->pose));
        world->updateSingleAabb(st->object.get());
    }
}

void WorldImpl::GatherContacts(std::vector<Event>& events) {
    using Touch = TriggerTouch;
    // The lists keep their room from step to step: a town's few dozen pairs would otherwise regrow every list.
    std::vector<Touch>& triggersNow = scratch.triggersNow;
    std::vector<ContactRecord>& records = scratch.records;
    std::vector<TriggerPair>& next = scratch.nextPairs;
    std::vector<Event>& enters = scratch.enters;
    std::vector<Event>& stays = scratch.stays;
    std::vector<PairKey>& touchingNow = scratch.touchingNow;
    triggersNow.clear();
    records.clear();
    next.clear();
    enters.clear();
    stays.clear();
    touchingNow.clear();
    triggersNow.reserve(triggerHits.size());
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouching) continue;
            Collider* c0 = ResolveCollider(o0, pt.m_index0);
            Collider* c1 = ResolveCollider(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            ColliderState* s0 = StateOf(*c0);
            ColliderState* s1 = StateOf(*c1);
            if (!s0 || !s1) continue;
            PairKey key = MakePair(*c0, *c1);
            bool c0IsA = KeyOf(*c0) == key.a;
            Collider* a = c0IsA ? c0 : c1;
            Collider* b = c0IsA ? c1 : c0;
            if (s0->key.trigger || s1->key.trigger) continue;  // triggers are tested on their own
            bool dynamic0 = s0->body && !s0->body->kinematic;
            bool dynamic1 = s1->body && !s1->body->kinematic;
            if (!dynamic0 && !dynamic1) continue;
            // Bullet's normal points from body 1 toward body 0; ours from b toward a.
            Vec3 normal = FromBt(pt.m_normalWorldOnB);
            Vec3 point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            records.push_back({key, a, b, point, c0IsA ? normal : -normal, pt.getDistance()});
        }
    }

    for (const TriggerHit& hit : triggerHits) {
        ColliderState* s0 = StateOf(*hit.a);
        ColliderState* s1 = StateOf(*hit.b);
        if (!s0 || !s1 || hit.a == hit.b || !(s0->body || s1->body)) continue;
        PairKey key = MakePair(*hit.a, *hit.b);
        bool aFirst = KeyOf(*hit.a) == key.a;
        triggersNow.push_back({key, aFirst ? hit.a : hit.b, aFirst ? hit.b : hit.a});
    }

    events.reserve(triggerPairs.size() + triggersNow.size() + touchingPairs.size());
    auto byKey = [](const Touch& x, const Touch& y) { return x.key < y.key; };
    std::sort(triggersNow.begin(), triggersNow.end(), byKey);
    triggersNow.erase(std::unique(triggersNow.begin(), triggersNow.end(),
                                  [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                      triggersNow.end());
    next.reserve(triggersNow.size());
    stays.reserve(std::min(triggerPairs.size(), triggersNow.size()));
    std::size_t i = 0, j = 0;
    while (i < triggerPairs.size() || j < triggersNow.size()) {
        if (j == triggersNow.size() || (i < triggerPairs.size() && triggerPairs[i].key < triggersNow[j].key)) {
            Event e;
            e.type = Event::Type::TriggerExit;
            e.a = triggerPairs[i].a;
            e.b = triggerPairs[i].b;
            events.push_back(std::move(e));
            ++i;
        } else if (i == triggerPairs.size() || triggersNow[j].key < triggerPairs[i].key) {
            TriggerPair pair{triggersNow[j].key, triggersNow[j].a, triggersNow[j].b};
            Event e;
            e.type = Event::Type::TriggerEnter;
            e.a = pair.a;
            e.b = pair.b;
            enters.push_back(std::move(e));
            next.push_back(std::move(pair));
            ++j;
        } else {
            Event e;
            e.type = Event::Type::TriggerStay;
            e.a = triggerPairs[i].a;
            e.b = triggerPairs[i].b;
            stays.push_back(std::move(e));
            next.push_back(triggerPairs[i]);
            ++i;
            ++j;
        }
    }
    std::swap(triggerPairs, next);
    for (Event& e : enters) events.push_back(std::move(e));
    for (Event& e : stays) events.push_back(std::move(e));

    std::sort(records.begin(), records.end(),
              [](const ContactRecord& x, const ContactRecord& y) { return x.key < y.key; });
    touchingNow.reserve(touchingPairs.size());
    auto velocityOf = [](const Collider& c) {
        ColliderState* s = StateOf(c);
        if (!s || !s->body) return Vec3{0.f};
        return s->body->kinematic ? FromBt(s->body->body->getLinearVelocity()) : s->body->preStepVelocity;
    };
    for (std::size_t k = 0; k < records.size();) {
        std::size_t end = k;
        while (end < records.size() && records[end].key == records[k].key) ++end;
        const PairKey key = records[k].key;
        touchingNow.push_back(key);
        if (!std::binary_search(touchingPairs.begin(), touchingPairs.end(), key)) {
            Event e;
            e.type = Event::Type::CollisionEnter;
            e.a = records[k].a;
            e.b = records[k].b;
            e.velocityA = velocityOf(*records[k].a);
            e.velocityB = velocityOf(*records[k].b);
            e.contacts.assign(records.begin() + static_cast<std::ptrdiff_t>(k),
                              records.begin() + static_cast<std::ptrdiff_t>(end));
            events.push_back(std::move(e));
        }
        k = end;
    }
    std::swap(touchingPairs, touchingNow);
}

void WorldImpl::SendMessages(const std::vector<Event>& events) {
    inMessages = true;
    for (const Event& e : events) Deliver(e);
    // What the messages switched on or off happens now, and the partners of colliders that left hear of it.
    for (int round = 0; !deferred.empty() || !leftTriggers.empty(); ++round) {
        if (round == kMaxMessageRounds) {
            Log::Error(
                "physics: trigger messages keep switching colliders on and off; the rest waits for the next step");
            break;
        }
        std::vector<Ref<Component>> changes = std::move(deferred);
        deferred.clear();
        for (const Ref<Component>& ref : changes) {
            if (Component* c = ref.Get()) Reconcile(*c);
        }
        std::vector<Event> left = std::move(leftTriggers);
        leftTriggers.clear();
        for (const Event& e : left) Deliver(e);
    }
    inMessages = false;
}

void WorldImpl::DrainLeftTriggers() {
    if (draining || inMessages) return;
    draining = true;
    while (!leftTriggers.empty()) {
        std::vector<Event> left = std::move(leftTriggers);
        leftTriggers.clear();
        for (const Event& e : left) Deliver(e);
    }
    draining = false;
}

void WorldImpl::Deliver(const Event& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) return;
    switch (e.type) {
        case Event::Type::TriggerExit:
        case Event::Type::TriggerEnter:
        case Event::Type::TriggerStay:
            DeliverTrigger(e.type, *a, *b);
            if (Collider* stillB = e.b.Get(); stillB && e.a.Get()) DeliverTrigger(e.type, *stillB, *a);
            break;
        case Event::Type::LeftTrigger:
            DeliverTrigger(Event::Type::TriggerExit, *a, *b);
            break;
        case Event::Type::CollisionEnter:
            DeliverCollision(*a, *b, e.velocityA, e.velocityB, e.contacts, true);
            if (Collider* stillB = e.b.Get(); stillB && e.a.Get())
                DeliverCollision(*stillB, *a, e.velocityB, e.velocityA, e.contacts, false);
            break;
    }
}

void WorldImpl::DeliverTrigger(Event::Type type, Collider& self, Collider& other) {
    Ref<Collider> otherRef(&other);
    auto call = [&](Component& c) {
        Collider* o = otherRef.Get();
        if (!o) return;
        switch (type) {
            case Event::Type::TriggerEnter:
                c.OnTriggerEnter(*o);
                break;
            case Event::Type::TriggerStay:
                c.OnTriggerStay(*o);
                break;
            default:
                c.OnTriggerExit(*o);
                break;
        }
    };
    const bool stay = type == Event::Type::TriggerStay;
    SceneObject* object = &self.gameObject();
    Ref<SceneObject> bodyRef(BodyObjectOf(self));
    SendTo(*object, call, stay);
    if (SceneObject* o = bodyRef.Get()) SendTo(*o, call, stay);
}

void WorldImpl::DeliverCollision(Collider& self, Collider& other, const Vec3& selfVelocity, const Vec3& otherVelocity,
                                 const std::vector<ContactRecord>& contacts, bool selfIsA) {
    Collision collision;
    collision.collider = &other;
    collision.rigidbody = other.attachedRigidbody();
    collision.gameObject = &other.gameObject();
    collision.transform = &other.transform();
    collision.relativeVelocity = otherVelocity - selfVelocity;
    collision.contacts.reserve(contacts.size());
    for (const ContactRecord& r : contacts) {
        collision.contacts.push_back({r.point, selfIsA ? r.normal : -r.normal, r.separation, &self, &other});
    }
    Ref<Collider> otherRef(&other);
    auto call = [&](Component& c) {
        if (otherRef.Get()) c.OnCollisionEnter(collision);
    };
    SceneObject* object = &self.gameObject();
    Ref<SceneObject> bodyRef(BodyObjectOf(self));
    SendTo(*object, call);
    if (SceneObject* o = bodyRef.Get()) SendTo(*o, call);
}

}  // namespace Tavrix::Platform::PhysicsDetail
