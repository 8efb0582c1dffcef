/*
 * Attaches object trees to a scene or a parent and wakes them when they can run. Both adopt
 * functions settle parent, scene and active state first, then store the tree with its new owner,
 * announce it as placed and only then let the engine bring it to life. The Scene methods go
 * through AdoptRoot on this scene, whichever scene is active.
 */
#include "platform/core/Scene.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTemplate.h"

namespace Tavrix::Platform {

Scene::~Scene() = default;

SceneObject& AdoptRoot(Scene& scene, std::unique_ptr<SceneObject> root) {
    SceneObject& ref = *root;
    root->parent_ = nullptr;
    root->transform().ParentChanged();
    root->SetSceneRecursive(&scene);
    // Needs parent_ to be set already, because the result depends on the parent's state.
    root->RefreshActiveInHierarchy();
    scene.roots_.push_back(std::move(root));
    ref.NotifyChange(ObjectChange::Placed);
    // In a scene that is still loading the tree stays dormant; SceneManager::Activate wakes its
    // roots later.
    if (scene.loaded_ && ref.activeInHierarchy() && Engine::HasCurrent()) Engine::Current().BringToLife(ref);
    return ref;
}

SceneObject& AdoptChild(SceneObject& parent, std::unique_ptr<SceneObject> child) {
    SceneObject& ref = *child;
    child->parent_ = &parent;
    child->transform().ParentChanged();
    child->SetSceneRecursive(parent.scene_);
    child->RefreshActiveInHierarchy();
    parent.children_.push_back(std::move(child));
    ref.NotifyChange(ObjectChange::Placed);
    if (!ref.IsLive() || !ref.activeInHierarchy() || !Engine::HasCurrent()) return ref;
    // The child stays attached and is returned, but its components are not woken.
    if (parent.IsOnItsWayOut()) {
        Log::Error("'", ref.name, "' was placed under '", parent.name,
                   "' while it is being destroyed: it is never called");
        return ref;
    }
    Engine::Current().BringToLife(ref);
    return ref;
}

SceneObject& Scene::CreateObject(std::string objectName) {
    return AdoptRoot(*this, std::make_unique<SceneObject>(std::move(objectName)));
}

SceneObject& Scene::Instantiate(const ObjectTemplate& tmpl) {
    CloneMap map;
    return AdoptRoot(*this, CloneTree(tmpl.root(), map));
}

SceneObject& Scene::Instantiate(const ObjectTemplate& tmpl, const Vec3& position, const Quat& rotation) {
    CloneMap map;
    auto copy = CloneTree(tmpl.root(), map);
    copy->transform().SetLocalPosition(position);
    copy->transform().SetLocalRotation(rotation);
    return AdoptRoot(*this, std::move(copy));
}

std::vector<SceneObject*> Scene::GetRootGameObjects() const {
    std::vector<SceneObject*> out;
    for (const auto& r : roots_) {
        // A destroyed root stays in roots_ until the end of the frame, so it is filtered out here.
        if (!r->IsDestroyPending()) out.push_back(r.get());
    }
    return out;
}

}  // namespace Tavrix::Platform
