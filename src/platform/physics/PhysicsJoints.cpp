// The world's joints: the limited ball-and-twist links between ragdoll muscles.
#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace Tavrix::Platform::PhysicsDetail {

// Only records the link and marks the structure dirty; no Bullet constraint exists until
// BuildJoints finds both bodies ready. The returned id is what RemoveJoint looks up.
int WorldImpl::AddJoint(Rigidbody& parent, Rigidbody& child, float swingLimit, float twistLimit) {
    auto j = std::make_unique<JointState>();
    j->id = ++lastJointId;
    j->parent = &parent;
    j->child = &child;
    j->swingLimit = swingLimit;
    j->twistLimit = twistLimit;
    int id = j->id;
    joints.push_back(std::move(j));
    structureDirty = true;
    return id;
}

// An id that matches no joint changes nothing.
void WorldImpl::RemoveJoint(int id) {
    for (auto it = joints.begin(); it != joints.end(); ++it) {
        if ((*it)->id != id) continue;
        UnbuildJoint(**it);
        joints.erase(it);
        return;
    }
}

void WorldImpl::UnbuildJoint(JointState& j) {
    if (j.constraint) {
        // The world holds a bare pointer to the constraint, so it must be taken out before the
        // reset frees it.
        world->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.a = j.b = nullptr;
}

void WorldImpl::BuildJoints() {
    for (auto& j : joints) {
        if (j->constraint) continue;
        Rigidbody* parent = j->parent.Get();
        Rigidbody* child = j->child.Get();
        if (!parent || !child) continue;
        BodyState* a = StateOf(*parent);
        BodyState* b = StateOf(*child);
        // A joint skipped here keeps a null constraint, so a later call tries it again.
        if (!a || !b || !a->inWorld || !b->inWorld || (a->kinematic && b->kinematic)) continue;
        // The joint sits at the child bone's origin; its twist axis runs from there into the child's body.
        Vec3 anchor = child->transform().position();
        Vec3 axis = FromBt(b->body->getCenterOfMassPosition()) - anchor;
        // With the centre of mass on the anchor there is no direction to normalize.
        if (glm::length(axis) < 1e-4f) axis = child->transform().up();
        // Bullet's cone-twist joint twists about its frame's x axis, so x is turned onto the bone:
        // for an axis of (0, -1, 0), -90 degrees about z.
        btQuaternion turn = shortestArcQuat(btVector3(1, 0, 0), ToBt(Normalized(axis)));
        btTransform frame(turn, ToBt(anchor));
        // Both frames come from one world frame, so the pose at building is the zero from which
        // swing and twist are measured.
        btTransform inA = a->body->getWorldTransform().inverse() * frame;
        btTransform inB = b->body->getWorldTransform().inverse() * frame;
        j->constraint = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, inA, inB);
        float swing = j->swingLimit * kDeg2Rad, twist = j->twistLimit * kDeg2Rad;
        j->constraint->setLimit(swing, swing, twist, 0.9f, 0.3f, 1.f);
        // True stops the two linked bodies from colliding with each other.
        world->addConstraint(j->constraint.get(), true);
        j->a = a;
        j->b = b;
    }
}

}  // namespace Tavrix::Platform::PhysicsDetail
