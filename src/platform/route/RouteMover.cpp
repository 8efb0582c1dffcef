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

float RouteMover::ConformedDistance(float d) const {
    float len = length();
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
    return s ? s->GetPositionAtDistance(ConformedDistance(distance)) : transform().position();
}

Vec3 RouteMover::tangent() const {
    const RouteSpline* s = GetSpline();
    return s ? s->GetTangentAtDistance(ConformedDistance(distance)) : transform().forward();
}

void RouteMover::CalculateTangentsFromPositions() {
    if (RouteSpline* s = GetSpline()) s->tangentsFromPositions = true;
}

void RouteMover::Step(float dt) {
    distance = ConformedDistance(distance + speed * dt);
    Transform* object = movedObject.Get();
    const RouteSpline* s = GetSpline();
    if (!object || !s) return;
    Vec3 point, dir;
    s->GetPositionAndTangent(distance, point, dir);
    if (moveObject) {
        Vec3 target = point + kUp * heightOffset;
        Vec3 current = object->position();
        object->SetPosition(Distance(current, target) < easingRange ? Lerp(current, target, positionEasing * dt)
                                                                    : target);
    }
    if (rotateObject) object->SetRotation(Slerp(object->rotation(), LookRotation(dir, kUp), rotationSmoothing * dt));
}

void RouteMover::PlaceObject() {
    Transform* object = movedObject.Get();
    const RouteSpline* s = GetSpline();
    if (!object || !s) return;
    Vec3 point, dir;
    s->GetPositionAndTangent(ConformedDistance(distance), point, dir);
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
