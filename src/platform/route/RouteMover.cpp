#include "platform/route/RouteMover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/route/RouteSpline.h"

namespace Tavrix::Platform {

RouteSpline* RouteMover::GetSpline() const {
    if (RouteSpline* s = spline.Get()) return s;
    return GetComponentInParent<RouteSpline>();
}

float RouteMover::length() const {
    const RouteSpline* s = GetSpline();
    return s ? s->length() : 0.f;
}

float RouteMover::ConformedDistance(float d, const RouteSpline* s) const {
    const float len = s ? s->length() : 0.f;
    if (len <= 0.f) return 0.f;
    if (overflow == RouteOverflow::Cycle) {
        d = std::fmod(d, len);
        if (d < 0.f) d += len;
        return d;
    }
    return Clamp(d, 0.f, len);
}

Vec3 RouteMover::position() const {
    const RouteSpline* s = GetSpline();
    return s ? s->GetPositionAtDistance(ConformedDistance(distance, s)) : transform().position();
}

Vec3 RouteMover::tangent() const {
    const RouteSpline* s = GetSpline();
    return s ? s->GetTangentAtDistance(ConformedDistance(distance, s)) : transform().forward();
}

void RouteMover::CalculateTangentsFromPositions() {
    if (RouteSpline* s = GetSpline()) s->tangentsFromPositions = true;
}

void RouteMover::Step(float dt) {
    const RouteSpline* s = GetSpline();
    distance = ConformedDistance(distance + speed * dt, s);
    Transform* object = movedObject.Get();
    if (!object || !s || !(moveObject || rotateObject)) return;
    Vec3 point, dir;
    s->GetPositionAndTangent(distance, point, dir);
    // The new pose is set in one go: every change marks the object's subtree (a car's wheels and body) for working
    // out again.
    const Vec3 current = object->position();
    const Vec3 target = point + kUp * heightOffset;
    const Vec3 position = Distance(current, target) < easingRange ? Lerp(current, target, positionEasing * dt) : target;
    if (!rotateObject) {
        object->SetPosition(position);
        return;
    }
    const Quat rotation = Slerp(object->rotation(), LookRotation(dir, kUp), rotationSmoothing * dt);
    if (moveObject) {
        object->SetPositionAndRotation(position, rotation);
    } else {
        object->SetRotation(rotation);
    }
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
    std::vector<Ref<RouteMover>> current = movers;
    for (const Ref<RouteMover>& ref : current) {
        RouteMover* m = ref.Get();
        if (m && m->isActiveAndEnabled() && !m->IsDestroyPending()) m->Step(dt);
    }
}

}  // namespace Tavrix::Platform
