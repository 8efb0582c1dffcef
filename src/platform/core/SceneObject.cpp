/*
 * Keeps the state of one node in an object tree: its components, its children, and whether it is
 * active and live. Changes to that state are settled through the subtree first, then reported to a
 * change listener, and then passed to the engine, which calls the component hooks. Hooks run only
 * when the object is in a loaded scene and an engine exists. The static searches walk the loaded
 * scenes and skip inactive objects.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"

namespace Tavrix::Platform {

// The Transform is created here as the first component, so transform_ is valid for the object's
// whole life; components_ owns it.
SceneObject::SceneObject(std::string name_) : name(std::move(name_)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->owner_ = this;
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // The listener is one of this object's own components, so it must not be called while they are
    // being freed.
    changeListener_ = nullptr;
    // Children first, so nothing below outlives the transform it hangs from.
    children_.clear();
    components_.clear();
}

bool SceneObject::IsLive() const { return scene_ && scene_->loaded_; }

// A pending destroy on an ancestor counts too, since parents own their children.
bool SceneObject::IsOnItsWayOut() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (o->destroyPending_) return true;
    }
    return false;
}

void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // Hooks follow the effective state, not the object's own flag: SetActive(true) under an
    // inactive parent leaves both before and after false, so nothing is announced or woken.
    bool before = activeInHierarchy_;
    activeSelf_ = value;
    RefreshActiveInHierarchy();
    if (!before && activeInHierarchy_) NotifyChange(ObjectChange::Placed);
    if (!IsLive() || !Engine::HasCurrent()) return;
    if (before && !activeInHierarchy_) Engine::Current().DeliverDisable(*this);
    if (!before && activeInHierarchy_) Engine::Current().BringToLife(*this);
}

void SceneObject::RefreshActiveInHierarchy() {
    const bool was = activeInHierarchy_;
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // Only the change from inactive to active restores dormant hooks, and it does so before
    // SetActive brings the object to life.
    if (activeInHierarchy_ && !was && Engine::HasCurrent()) {
        for (const auto& c : components_) {
            if (c->HasDormantHook()) Engine::Current().RestoreHooks(*c);
        }
    }
    // Children come last because each reads the value just stored in its parent.
    for (auto& child : children_) child->RefreshActiveInHierarchy();
}

void SceneObject::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& child : children_) child->SetSceneRecursive(s);
}

// The new child holds just its Transform, so it takes over scene and active state directly, with
// no announcement or waking as in AdoptChild.
SceneObject& SceneObject::AddChild(std::string childName) {
    auto child = std::make_unique<SceneObject>(std::move(childName));
    SceneObject& ref = *child;
    child->parent_ = this;
    child->scene_ = scene_;
    child->activeInHierarchy_ = activeInHierarchy_;
    children_.push_back(std::move(child));
    return ref;
}

// At most one listener hears a change: the object's own, else that of the nearest ancestor having
// one. A plain move is not passed up to ancestors.
void SceneObject::NotifyChange(ObjectChange change) const {
    if (changeListener_) {
        changeListener_->OnObjectChanged(change);
        return;
    }
    if (change == ObjectChange::Moved) return;
    for (const SceneObject* o = parent_; o; o = o->parent_) {
        if (o->changeListener_) {
            o->changeListener_->OnObjectChanged(change);
            return;
        }
    }
}

void SceneObject::AttachComponent(std::unique_ptr<Component> c) {
    c->owner_ = this;
    auto* listener = ComponentCast<ObjectChangeListener>(c.get());
    // The first listener attached keeps the role; a later one does not replace it.
    if (listener && !changeListener_) changeListener_ = listener;
    components_.push_back(std::move(c));
    // A component that has just become the listener is told Placed, as if the object had just
    // arrived; other additions report ComponentsChanged.
    NotifyChange(listener && listener == changeListener_ ? ObjectChange::Placed : ObjectChange::ComponentsChanged);
    if (!IsLive() || !activeInHierarchy_ || !Engine::HasCurrent()) return;
    // Its object goes at the end of the frame, and a component woken now would miss the destroy's hooks.
    if (IsOnItsWayOut()) {
        Log::Error("a component added to '", name, "' while it is being destroyed is never called");
        return;
    }
    Engine::Current().BringToLife(*this);
}

SceneObject* SceneObject::Find(std::string_view objectName) {
    SceneObject* found = nullptr;
    ForEachLoadedObject(
        [&](SceneObject& o) {
            if (o.name == objectName) found = &o;
            // Returning false ends the walk, so the first match in depth-first order wins.
            return found == nullptr;
        },
        false);
    return found;
}

SceneObject* SceneObject::FindWithTag(std::string_view t) {
    SceneObject* found = nullptr;
    ForEachLoadedObject(
        [&](SceneObject& o) {
            if (o.tag == t) found = &o;
            return found == nullptr;
        },
        false);
    return found;
}

std::vector<SceneObject*> SceneObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<SceneObject*> out;
    ForEachLoadedObject(
        [&](SceneObject& o) {
            if (o.tag == t) out.push_back(&o);
            return true;
        },
        false);
    return out;
}

}  // namespace Tavrix::Platform
