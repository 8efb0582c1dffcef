// Cars on Bullet's raycast vehicle: one per rigid body that has wheels below it.
#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/internal/PhysicsInternal.h"
#include "platform/physics/internal/ShapeShortcuts.h"

namespace Tavrix::Platform::PhysicsDetail {

namespace {

// Wheels look for ground: anything solid except their own car.
class VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(btCollisionWorld& world, const btCollisionObject& chassis) : world_(world), chassis_(chassis) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        // A ray cast ahead with the others of its car.
        for (Cast& cast : ahead_) {
            if (cast.used || cast.from != from || cast.to != to) continue;
            cast.used = true;
            return Answer(cast.callback, result);
        }
        Callback callback(from, to, chassis_);
        // A kinematic car's wheels only find the ground for its tyres: the closed-form cast answers that exactly.
        // A driven car keeps Bullet's own cast, the answers its springs and grip were tuned on (a hard stop turns
        // out to hang on them).
        if (chassis_.isKinematicObject()) {
            RayTest(world_, from, to, callback);
        } else {
            world_.rayTest(from, to, callback);
        }
        return Answer(callback, result);
    }

    // A kinematic car's wheel rays, cast together (with the closed forms) before its wheels ask for them one by one.
    void CastAhead(const std::vector<std::pair<btVector3, btVector3>>& rays) {
        ahead_.clear();
        ahead_.reserve(rays.size());
        for (const auto& [from, to] : rays) ahead_.push_back({from, to, Callback(from, to, chassis_), false});
        queries_.clear();
        for (Cast& cast : ahead_) queries_.push_back({cast.from, cast.to, &cast.callback});
        RayTestTogether(world_, queries_.data(), static_cast<int>(queries_.size()));
    }
    void ForgetAhead() { ahead_.clear(); }

private:
    // Wheels look for ground: anything solid except their own car.
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t, const btCollisionObject& skip)
            : ClosestRayResultCallback(f, t), skip_(&skip) {
            m_hitNormalWorld.setZero();  // read only after a hit; set so that a cast can be copied
            m_hitPointWorld.setZero();
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o != skip_ && o->hasContactResponse();
        }
        const btCollisionObject* skip_;
    };
    struct Cast {
        btVector3 from, to;
        Callback callback;
        bool used;
    };

    static void* Answer(const Callback& callback, btVehicleRaycasterResult& result) {
        if (!callback.hasHit()) return nullptr;
        result.m_hitPointInWorld = callback.m_hitPointWorld;
        result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
        result.m_distFraction = callback.m_closestHitFraction;
        return const_cast<btCollisionObject*>(callback.m_collisionObject);
    }

    btCollisionWorld& world_;
    const btCollisionObject& chassis_;
    std::vector<Cast> ahead_;
    std::vector<RayQuery> queries_;
};

}  // namespace

void Vehicle::updateAction(btCollisionWorld* /*world*/, btScalar step) {
    if (!body_.inWorld) return;
    int n = getNumWheels();
    if (static_cast<int>(primed.size()) != n) primed.assign(static_cast<std::size_t>(n), false);
    if (!body_.kinematic) {
        updateVehicle(step);
        std::fill(primed.begin(), primed.end(), true);
        return;
    }
    btVector3 forward = getForwardVector();
    // The wheels' rays are worked out as Bullet's rayCast does, and cast at once.
    previous_.resize(static_cast<std::size_t>(n));
    rays_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        btWheelInfo& wheel = getWheelInfo(i);
        previous_[static_cast<std::size_t>(i)] = wheel.m_raycastInfo.m_hardPointWS;
        updateWheelTransformsWS(wheel, false);
        const btScalar length = wheel.getSuspensionRestLength() + wheel.m_wheelsRadius;
        const btVector3& from = wheel.m_raycastInfo.m_hardPointWS;
        rays_[static_cast<std::size_t>(i)] = {from, from + wheel.m_raycastInfo.m_wheelDirectionWS * length};
    }
    auto* raycaster = body_.vehicle ? static_cast<VehicleRaycaster*>(body_.vehicle->raycaster.get()) : nullptr;
    if (raycaster) raycaster->CastAhead(rays_);
    for (int i = 0; i < n; ++i) {
        btWheelInfo& wheel = getWheelInfo(i);
        const btVector3 previous = previous_[static_cast<std::size_t>(i)];
        rayCast(wheel);
        wheel.m_deltaRotation = 0.f;
        if (primed[static_cast<std::size_t>(i)] && wheel.m_wheelsRadius > 0.f) {
            btScalar along = (wheel.m_raycastInfo.m_hardPointWS - previous).dot(forward);
            wheel.m_deltaRotation = along / wheel.m_wheelsRadius;
            wheel.m_rotation += wheel.m_deltaRotation;
        }
        primed[static_cast<std::size_t>(i)] = true;
    }
    if (raycaster) raycaster->ForgetAhead();
}

void WorldImpl::DestroyVehicle(BodyState& b) {
    if (!b.vehicle) return;
    if (b.vehicle->vehicle) world->removeAction(b.vehicle->vehicle.get());
    for (WheelState* w : b.vehicle->wheels) {
        w->body = nullptr;
        w->wheelIndex = -1;
        w->needsAttach = true;
    }
    b.vehicle.reset();
    attachDirty = true;
    structureDirty = true;
}

void WorldImpl::RebuildVehicle(BodyState& b) {
    VehicleState& v = *b.vehicle;
    v.dirty = false;
    if (v.vehicle) {
        world->removeAction(v.vehicle.get());
        v.vehicle.reset();
    }
    if (v.wheels.empty()) {
        b.vehicle.reset();
        return;
    }
    if (!v.raycaster) v.raycaster = std::make_unique<VehicleRaycaster>(*world, *b.body);
    btRaycastVehicle::btVehicleTuning tuning;
    v.vehicle = std::make_unique<Vehicle>(tuning, b.body.get(), v.raycaster.get(), b);
    v.vehicle->setCoordinateSystem(0, 1, 2);
    for (std::size_t i = 0; i < v.wheels.size(); ++i) {
        WheelState& w = *v.wheels[i];
        // Placement and tuning are pushed before every step (PushWheels); these are only starting values.
        v.vehicle->addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            std::max(w.owner->suspensionDistance, 1e-3f), std::max(w.owner->radius, 1e-3f), tuning,
                            i < 2);
        w.wheelIndex = static_cast<int>(i);
    }
    v.vehicle->primed.assign(v.wheels.size(), false);
    world->addAction(v.vehicle.get());
    // A resting car must not fall asleep on its springs: a torque on a sleeping body would do nothing.
    if (!b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
}

}  // namespace Tavrix::Platform::PhysicsDetail
