#include "platform/route/RouteMover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/route/RouteSpline.h"

namespace Tavrix::Platform {

using RouteDetail::SameBits;

RouteSpline* RouteMover::FindSpline() const {
    RouteSpline* found = GetComponentInParent<RouteSpline>();
    if (found && &found->gameObject() == &gameObject()) memory.ownSpline = found;
    return found;
}

float RouteMover::length() const {
    const RouteSpline* s = GetSpline();
    return s ? s->length() : 0.f;
}

float RouteMover::ConformedDistance(float d, const RouteSpline* s) const {
    return ConformedDistance(d, s ? s->length() : 0.f);
}

float RouteMover::ConformedDistance(float d, float len) const {
    if (len <= 0.f) return 0.f;
    if (overflow == RouteOverflow::Cycle) {
        // Within one lap past the end the difference is exact, as fmod's is.
        if (d >= 0.f && d < len) return d;
        if (d >= len && d < 2.f * len) return d - len;
        d = std::fmod(d, len);
        if (d < 0.f) d += len;
        return d;
    }
    return Clamp(d, 0.f, len);
}

Vec3 RouteMover::position() const {
    const RouteSpline* s = GetSpline();
    if (!s) return transform().position();
    s->EnsureBuilt();
    Vec3 point, unused;
    s->LocalAt(ConformedDistance(distance, s->length_), point, unused, memory.cursor.piece);
    return s->ToWorldPoint(point);
}

Vec3 RouteMover::tangent() const {
    const RouteSpline* s = GetSpline();
    return s ? s->GetTangentAtDistance(ConformedDistance(distance, s)) : transform().forward();
}

void RouteMover::CalculateTangentsFromPositions() {
    if (RouteSpline* s = GetSpline()) s->tangentsFromPositions = true;
}

const Quat& RouteMover::LookAlong(const Vec3& direction) {
    if (!memory.hasLook || !SameBits(direction, memory.lookDirection)) {
        memory.look = LookRotation(direction, kUp);
        memory.lookDirection = direction;
        memory.hasLook = true;
    }
    return memory.look;
}

const Quat& RouteMover::TurnToward(const Quat& from, const Quat& to, float share) {
    StepMemory& m = memory;
    if (!m.hasTurn || !SameBits(from, m.turnFrom) || !SameBits(to, m.turnTo) || !SameBits(share, m.turnShare)) {
        m.turned = Slerp(from, to, share);
        m.turnFrom = from;
        m.turnTo = to;
        m.turnShare = share;
        m.hasTurn = true;
    }
    return m.turned;
}

bool RouteMover::WriteWouldRepeat(const RouteSpline& s, const Transform& object, float dt, const Vec3& position,
                                  const Quat& rotation) const {
    const StepMemory& m = memory;
    // The step is a function of these alone; the object's version says nothing else has set its pose (or its
    // parents') since the write, so its pose and what the step would write are what they were then. The distance
    // first: it is what differs for every mover on its way.
    return m.hasWrite && SameBits(m.distance, distance) && m.objectVersion == object.worldVersion() &&
           m.object.Get() == &object && m.spline == &s && m.splineVersion == s.version_ &&
           m.splineWorldVersion == s.transform().worldVersion() && m.tangentsFromPositions == s.tangentsFromPositions &&
           SameBits(m.dt, dt) && SameBits(m.heightOffset, heightOffset) && SameBits(m.positionEasing, positionEasing) &&
           SameBits(m.easingRange, easingRange) && SameBits(m.rotationSmoothing, rotationSmoothing) &&
           m.moveObject == moveObject && m.rotateObject == rotateObject && SameBits(m.readPosition, position) &&
           SameBits(m.readRotation, rotation);
}

void RouteMover::RememberWrite(const RouteSpline& s, Transform& object, float dt, const Vec3& position,
                               const Quat& rotation) {
    StepMemory& m = memory;
    m.hasWrite = true;
    m.object = &object;
    m.objectVersion = object.worldVersion();
    m.spline = &s;
    m.splineVersion = s.version_;
    m.splineWorldVersion = s.transform().worldVersion();
    m.tangentsFromPositions = s.tangentsFromPositions;
    m.distance = distance;
    m.dt = dt;
    m.heightOffset = heightOffset;
    m.positionEasing = positionEasing;
    m.easingRange = easingRange;
    m.rotationSmoothing = rotationSmoothing;
    m.moveObject = moveObject;
    m.rotateObject = rotateObject;
    m.readPosition = position;
    m.readRotation = rotation;
}

void RouteMover::Step(float dt) {
    const RouteSpline* s = GetSpline();
    // The geometry is checked once here; the rest of the step reads it as built.
    if (s) s->EnsureBuilt();
    distance = ConformedDistance(distance + speed * dt, s ? s->length_ : 0.f);
    Transform* object = movedObject.Get();
    if (!object || !s || !(moveObject || rotateObject)) return;
    const Vec3 current = object->position();
    const Quat currentRotation = object->rotation();
    // At rest where the last write left it (a walker at the far kerb, a car stopped in a queue), the step would write
    // the same pose again; the object's version stays, so whatever mirrors it sees it standing still.
    if (WriteWouldRepeat(*s, *object, dt, current, currentRotation)) return;
    Vec3 point, dir;
    s->EvaluateBuilt(distance, point, dir, memory.cursor);
    // The new pose is set in one go: every change marks the object's subtree (a car's wheels and body) for working
    // out again.
    const Vec3 target = point + kUp * heightOffset;
    const Vec3 position = Distance(current, target) < easingRange ? Lerp(current, target, positionEasing * dt) : target;
    if (!rotateObject) {
        object->SetPosition(position);
    } else {
        const Quat rotation = TurnToward(currentRotation, LookAlong(dir), rotationSmoothing * dt);
        if (moveObject) {
            object->SetPositionAndRotation(position, rotation);
        } else {
            object->SetRotation(rotation);
        }
    }
    RememberWrite(*s, *object, dt, current, currentRotation);
}

void RouteMover::PlaceObject() {
    Transform* object = movedObject.Get();
    const RouteSpline* s = GetSpline();
    if (!object || !s) return;
    Vec3 point, dir;
    s->GetPositionAndTangent(ConformedDistance(distance, s), point, dir);
    if (moveObject) object->SetPosition(point + kUp * heightOffset);
    if (rotateObject) object->SetRotation(LookRotation(dir, kUp));
}

void RouteMover::RemapRefs(const CloneMap& map) {
    map.Remap(spline);
    map.Remap(movedObject);
}

void RouteMover::OnEnable() { Engine::Current().System<RouteSystem>().Register(*this); }

void RouteMover::OnDisable() {
    if (Engine::HasCurrent()) {
        if (auto* system = Engine::Current().FindSystem<RouteSystem>()) system->Unregister(*this);
    }
}

void RouteSystem::Register(RouteMover& mover) {
    if (std::none_of(movers.begin(), movers.end(), [&](const Ref<RouteMover>& m) { return m.Get() == &mover; }))
        movers.emplace_back(&mover);
}

void RouteSystem::Unregister(RouteMover& mover) {
    std::erase_if(movers, [&](const Ref<RouteMover>& m) { return m.Get() == &mover || !m; });
}

void RouteSystem::FixedStep(float dt) {
    // A copy: a mover that moves an object may, through it, enable or disable other movers.
    for (const Ref<RouteMover>& ref : walk.Of(movers)) {
        RouteMover* m = ref.Get();
        if (m && m->isActiveAndEnabled() && !m->IsDestroyPending()) m->Step(dt);
    }
}

}  // namespace Tavrix::Platform
