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
//
// A step is cheap when little changes: the route piece of the last step is where the next one looks first, the
// rotation toward a tangent that has not changed is not worked out again, and an object that has come to rest where
// the step would leave it (same distance, same route, nothing else moved it) is not written again.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/ListSnapshot.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/route/RouteSpline.h"

namespace Tavrix::Platform {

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

    RouteSpline* GetSpline() const {
        if (RouteSpline* s = spline.Get()) return s;
        // One on this object stays the first of its kind there for as long as it lives; one on a parent is looked
        // for again each time, as the object may move to another parent.
        if (RouteSpline* own = memory.ownSpline.Get()) return own;
        return FindSpline();
    }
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
    RouteSpline* FindSpline() const;
    float ConformedDistance(float d, const RouteSpline* s) const;
    float ConformedDistance(float d, float length) const;

    // What the last steps worked out, to be reused while their inputs stand; a copy of the mover starts afresh.
    struct StepMemory {
        StepMemory() = default;
        StepMemory(const StepMemory&) {}
        StepMemory& operator=(const StepMemory&) { return *this = StepMemory{}; }
        StepMemory(StepMemory&&) = default;
        StepMemory& operator=(StepMemory&&) = default;

        Ref<RouteSpline> ownSpline;  // the spline found on this object
        RouteSpline::Cursor cursor;
        bool hasLook = false;
        Vec3 lookDirection{0.f};
        Quat look{1.f, 0.f, 0.f, 0.f};
        // The last turn toward it: from which rotation, by what share, to where.
        bool hasTurn = false;
        Quat turnFrom{1.f, 0.f, 0.f, 0.f}, turnTo{1.f, 0.f, 0.f, 0.f}, turned{1.f, 0.f, 0.f, 0.f};
        float turnShare = 0.f;
        // The inputs and the object's pose as read by the last step that wrote it, and its version after the write.
        bool hasWrite = false;
        Ref<Transform> object;
        std::uint64_t objectVersion = 0;
        Vec3 readPosition{0.f};
        Quat readRotation{1.f, 0.f, 0.f, 0.f};
        const RouteSpline* spline = nullptr;
        std::uint64_t splineVersion = 0, splineWorldVersion = 0;
        float distance = 0.f, dt = 0.f, heightOffset = 0.f, positionEasing = 0.f, easingRange = 0.f,
              rotationSmoothing = 0.f;
        bool moveObject = false, rotateObject = false, tangentsFromPositions = false;
    };
    // The step would write what the object already holds: nothing has changed since the last write that stayed put.
    bool WriteWouldRepeat(const RouteSpline& s, const Transform& object, float dt, const Vec3& position,
                          const Quat& rotation) const;
    void RememberWrite(const RouteSpline& s, Transform& object, float dt, const Vec3& position, const Quat& rotation);
    const Quat& LookAlong(const Vec3& direction);
    // Slerp(from, to, share), reused while a car runs straight and its rotation has settled.
    const Quat& TurnToward(const Quat& from, const Quat& to, float share);

    mutable StepMemory memory;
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
    ListSnapshot<Ref<RouteMover>> walk;
};

}  // namespace Tavrix::Platform
