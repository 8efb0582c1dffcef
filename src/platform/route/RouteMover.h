#pragma once
// A cursor on a route that moves by its own speed and carries an object along.
//
// The mover sits on the route object (beside its RouteSpline) and moves another object, `movedObject`. It works in
// the physics step only: at each fixed step, before the physics world steps (RouteSystem runs at Order() 50, the
// physics world at 100), it advances `distance` by speed × step, applies the overflow rule, and then moves its
// object. A frame with no fixed step moves nothing, whatever the frame time.
//
// Moving the object: the target is the route point at `distance` raised by `heightOffset` along world up. An object
// closer than `easingRange` (5) units to it is eased toward it by positionEasing (12) × step; a farther one is
// placed on it at once (a fresh start or a jump). Its rotation is slerped toward the route tangent (world up) by
// rotationSmoothing (15) × step. Writers may set `distance` directly at any time; the object follows at the next step.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {

class RouteSpline;

enum class RouteOverflow {
    Clamp,  // stops at either end (the distance stays in [0, length])
    Cycle,  // wraps around to the other end
};

class RouteMover : public ComponentOf<RouteMover> {
public:
    // The route it rides; empty means the RouteSpline on this object or, failing that, on one of its parents.
    Ref<RouteSpline> spline;
    float distance = 0.f;
    float speed = 0.f;  // route units per second; negative runs backwards
    Ref<Transform> movedObject;
    bool moveObject = true;
    bool rotateObject = true;
    float heightOffset = 0.f;
    float positionEasing = 12.f;
    float easingRange = 5.f;
    float rotationSmoothing = 15.f;
    RouteOverflow overflow = RouteOverflow::Clamp;

    void SetMovedObject(Transform* object) { movedObject = object; }
    void ClearMovedObject() { movedObject.Reset(); }
    Transform* GetMovedObject() const { return movedObject.Get(); }

    RouteSpline* GetSpline() const;
    float length() const;
    // The route point and direction at the current distance (no height offset, overflow rule applied).
    Vec3 position() const;
    Vec3 tangent() const;
    // Makes the route's tangents come from nearby positions (see RouteSpline::tangentsFromPositions).
    void CalculateTangentsFromPositions();

    // One physics step: advance, apply the overflow rule, move the object. Called by RouteSystem.
    void Step(float dt);
    // Moves the object onto its target pose at once, without easing (placing a car at the start).
    void PlaceObject();

    void RemapRefs(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float ConformedDistance(float d, const RouteSpline* s) const;
};

// Steps every enabled route mover in each physics step, in the order they were enabled.
class RouteSystem : public EngineSystem {
public:
    static constexpr int kOrder = 50;  // before the physics world (100), so kinematic bodies see the new poses
    int Order() const override { return kOrder; }
    void FixedStep(float dt) override;

    void Register(RouteMover& mover);
    void Unregister(RouteMover& mover);
    std::size_t moverCount() const { return movers.size(); }

private:
    std::vector<Ref<RouteMover>> movers;
};

}  // namespace Tavrix::Platform
