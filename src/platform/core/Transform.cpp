/*
 * Keeps an object's local position, rotation and scale and works out the world values from them
 * when asked. A change marks this object and those below it stale; the next read of World or
 * WorldMatrix climbs through the stale parents, recomputes and caches. World setters turn their
 * input into local values through the parent, then use the local setters. Tree changes move the
 * owning pointer between the child or root lists that OwnerList finds.
 */
#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace Tavrix::Platform {

// The list that owns an object: its parent's children or its scene's roots; null for a template root.
std::vector<std::unique_ptr<SceneObject>>* OwnerList(SceneObject& o) {
    if (o.parent_) return &o.parent_->children_;
    if (o.scene_) return &o.scene_->roots_;
    return nullptr;
}

Transform* Transform::parent() const {
    SceneObject* p = gameObject().parent_;
    return p ? &p->transform() : nullptr;
}

Mat4 Transform::localMatrix() const {
    // Built straight from its parts: the product translate × rotate × scale costs three times as much.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    // Multiplying each rotation column by one factor puts the scale before the rotation, as the
    // full product would.
    return Mat4(Vec4(r[0] * localScale_.x, 0.f), Vec4(r[1] * localScale_.y, 0.f), Vec4(r[2] * localScale_.z, 0.f),
                Vec4(localPosition_, 1.f));
}

void Transform::MarkWorldStale() {
    ++version_;
    // Both flags must be set to stop here: World and WorldMatrix clear them separately, and a
    // child's cached matrix may be valid while only this object's pose is stale.
    if (world_.stale && world_.matrixStale) return;  // and so is everything below
    world_.stale = true;
    world_.matrixStale = true;
    for (const auto& child : gameObject().children_) child->transform().MarkWorldStale();
}

void Transform::ParentChanged() {
    ++hierarchyVersion_;
    MarkWorldStale();
}

void Transform::LocalValuesChanged() {
    MarkWorldStale();
    // Checked here: this runs for every object that moves, and few have a listener.
    if (hasGameObject() && gameObject().changeListener_) gameObject().NotifyChange(ObjectChange::Moved);
}

const Transform::WorldPose& Transform::World() const {
    if (!world_.stale) return world_;
    if (const Transform* p = parent()) {
        const Mat4& m = p->WorldMatrix();
        const WorldPose& above = p->World();
        // The last column of the product of the matrices, worked out alone in the same order.
        world_.position = m[0] * localPosition_.x + m[1] * localPosition_.y + m[2] * localPosition_.z + m[3] * 1.f;
        // Rotation and scale are combined on their own, not read from the matrix: parent scale 2
        // and local scale 3 give 6, and any shear in the matrix is left out.
        world_.rotation = above.rotation * localRotation_;
        world_.scale = above.scale * localScale_;
    } else {
        world_.position = Vec4(localPosition_, 1.f);
        world_.rotation = localRotation_;
        world_.scale = localScale_;
    }
    world_.stale = false;
    return world_;
}

const Mat4& Transform::WorldMatrix() const {
    if (!world_.matrixStale) return world_.matrix;
    if (const Transform* p = parent()) {
        world_.matrix = p->WorldMatrix() * localMatrix();
    } else {
        world_.matrix = localMatrix();
    }
    world_.matrixStale = false;
    world_.inverseKnown = false;
    return world_.matrix;
}

const Mat4& Transform::WorldInverse() const {
    // Must come first: rebuilding a stale matrix clears inverseKnown, which is how an outdated
    // inverse gets dropped.
    const Mat4& m = WorldMatrix();
    if (!world_.inverseKnown) {
        world_.inverse = glm::inverse(m);
        world_.inverseKnown = true;
    }
    return world_.inverse;
}

Mat4 Transform::localToWorldMatrix() const { return WorldMatrix(); }

Vec3 Transform::position() const { return Vec3(World().position); }

void Transform::SetPosition(const Vec3& world) {
    Transform* p = parent();
    // With an unrotated parent at x = 10 and scale 2, world x = 14 becomes local x = 2.
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const { return World().rotation; }

void Transform::SetRotation(const Quat& world) {
    Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse on the left gives the local
    // one; normalizing removes rounding drift.
    SetLocalRotation(glm::normalize(p ? glm::inverse(p->rotation()) * world : world));
}

void Transform::SetPositionAndRotation(const Vec3& pos, const Quat& rot) {
    Transform* p = parent();
    if (!p) {
        SetLocalPositionAndRotation(pos, glm::normalize(rot));
        return;
    }
    SetLocalPositionAndRotation(p->InverseTransformPoint(pos), glm::normalize(glm::inverse(p->rotation()) * rot));
}

Vec3 Transform::lossyScale() const { return World().scale; }

void Transform::GetWorldPose(Vec3& position, Quat& rotation, Vec3& scale) const {
    const WorldPose& w = World();
    position = Vec3(w.position);
    rotation = w.rotation;
    scale = w.scale;
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(WorldMatrix() * Vec4(local, 1.f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const { return Vec3(WorldInverse() * Vec4(world, 1.f)); }

void Transform::Translate(const Vec3& delta, bool inWorldSpace) {
    SetPosition(position() + (inWorldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool inWorldSpace) {
    Quat q = Euler(eulerDegrees);
    if (inWorldSpace) {
        // On the left, q turns about the world's axes; on the right, as below, about the object's
        // own.
        SetRotation(q * rotation());
    } else {
        SetLocalRotation(glm::normalize(localRotation_ * q));
    }
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    Vec3 dir = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* newParentTransform, bool worldPositionStays) {
    SceneObject& self = gameObject();
    SceneObject* newParent = newParentTransform ? &newParentTransform->gameObject() : nullptr;
    if (newParent == self.parent_) return;
    // The walk starts at the new parent itself, so parenting an object to itself is refused along
    // with its descendants; either would make a cycle.
    for (SceneObject* p = newParent; p; p = p->parent_) {
        if (p == &self) {
            Log::Error("cannot parent '", self.name, "' under its own descendant '", newParent->name, "'");
            return;
        }
    }
    Scene* targetScene = newParent ? newParent->scene_ : self.scene_;
    if (!targetScene && self.scene_) {
        Log::Error("cannot move scene object '", self.name, "' into a template");
        return;
    }
    // Read while parent_ is still the old one; after ParentChanged they would be worked out under
    // the new parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();

    // Take ownership out of the old place.
    std::unique_ptr<SceneObject> owned;
    if (auto* siblings = OwnerList(self)) {
        for (auto it = siblings->begin(); it != siblings->end(); ++it) {
            if (it->get() == &self) {
                owned = std::move(*it);
                siblings->erase(it);
                break;
            }
        }
    }
    if (!owned) {
        Log::Error("cannot re-parent '", self.name, "': it has no owner (a template root)");
        return;
    }
    // Kept for the comparison at the end, since RefreshActiveInHierarchy may change it.
    bool wasActive = self.activeInHierarchy_;
    self.parent_ = newParent;
    ParentChanged();
    if (newParent) {
        newParent->children_.push_back(std::move(owned));
    } else {
        targetScene->roots_.push_back(std::move(owned));
    }
    if (targetScene != self.scene_) self.SetSceneRecursive(targetScene);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Transform* p = parent();
        if (p) {
            Vec3 ps = p->lossyScale();
            // World scale 6 under a parent of 2 gives local 3; an axis where the parent's scale is
            // 0 takes the world value instead of dividing by zero.
            SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                           ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                           ps.z != 0 ? worldScale.z / ps.z : worldScale.z});
        } else {
            SetLocalScale(worldScale);
        }
    }
    self.RefreshActiveInHierarchy();
    self.NotifyChange(ObjectChange::Placed);
    // Last, when ownership, scene, pose and active flags are settled; the engine is called only if
    // the move changed whether the object is active.
    if (self.IsLive() && Engine::HasCurrent()) {
        if (wasActive && !self.activeInHierarchy_) Engine::Current().DeliverDisable(self);
        if (!wasActive && self.activeInHierarchy_) Engine::Current().BringToLife(self);
    }
}

int Transform::childCount() const { return static_cast<int>(gameObject().children_.size()); }

Transform* Transform::GetChild(int index) const {
    auto& c = gameObject().children_;
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return &c[static_cast<std::size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
    SceneObject& self = gameObject();
    auto* list = OwnerList(self);
    if (!list) return 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].get() == &self) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    SceneObject& self = gameObject();
    auto* list = OwnerList(self);
    if (!list) return;
    int current = GetSiblingIndex();
    auto owned = std::move((*list)[static_cast<std::size_t>(current)]);
    list->erase(list->begin() + current);
    // The index counts in the list without this object: moving A to 2 in A, B, C first leaves B,
    // C, then gives B, C, A. Out-of-range values go to the nearest end.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() {
    SceneObject& self = gameObject();
    auto* list = OwnerList(self);
    if (list) SetSiblingIndex(static_cast<int>(list->size()) - 1);
}

// Follows the path one child name at a time: "Body/Wheel" looks for Body here, then Wheel below
// it. Only the first child with a matching name is followed, with no second try, and an empty path
// gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& child : at->gameObject().children_) {
            if (child->name == part) {
                next = &child->transform();
                break;
            }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at == this ? nullptr : at);
}

// The walk starts at this object, so it counts as a child of itself, and deeper descendants count
// too.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent()) {
        if (t == &other) return true;
    }
    return false;
}

Transform& Transform::root() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    return const_cast<Transform&>(*t);
}

}  // namespace Tavrix::Platform
