/*
 * Puts built or cloned object trees into a scene and passes destroy requests to the current
 * engine. Creating and copying both end in Place, which gives the tree to AdoptChild under a
 * parent and otherwise to AdoptRoot on the active scene. Those two may wake the tree at once, so
 * anything Awake should see has to be set before Place is called.
 */
#include "platform/core/Objects.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace Tavrix::Platform {
namespace {

SceneObject& Place(std::unique_ptr<SceneObject> copy, SceneObject* parent) {
    if (parent) return AdoptChild(*parent, std::move(copy));
    return AdoptRoot(Engine::Current().scenes().GetActiveScene(), std::move(copy));
}

SceneObject& PlaceAt(std::unique_ptr<SceneObject> copy, const Vec3& position, const Quat& rotation,
                     SceneObject* parent) {
    // Taken before the move empties `copy`; the object itself stays at the same address when its
    // owner changes.
    SceneObject* raw = copy.get();
    // Pose first in world space, then wake: Awake sees where it stands.
    if (parent) {
        copy->transform().SetLocalPosition(parent->transform().InverseTransformPoint(position));
        // Parent rotation times local rotation must give the requested one: with parent and
        // request both turned 90 degrees about Y, the local rotation is identity. Normalizing
        // removes rounding drift from the product.
        copy->transform().SetLocalRotation(glm::normalize(glm::inverse(parent->transform().rotation()) * rotation));
    } else {
        copy->transform().SetLocalPosition(position);
        copy->transform().SetLocalRotation(rotation);
    }
    Place(std::move(copy), parent);
    return *raw;
}

}  // namespace

SceneObject& CreateObject(std::string name, SceneObject* parent) {
    return Place(std::make_unique<SceneObject>(std::move(name)), parent);
}

// Asking for root() builds a template that is still waiting for its first fill.
SceneObject& Instantiate(const ObjectTemplate& tmpl, SceneObject* parent) { return Instantiate(tmpl.root(), parent); }

SceneObject& Instantiate(const ObjectTemplate& tmpl, const Vec3& position, const Quat& rotation, SceneObject* parent) {
    return Instantiate(tmpl.root(), position, rotation, parent);
}

SceneObject& Instantiate(const SceneObject& original, SceneObject* parent) {
    CloneMap map;
    return Place(CloneTree(original, map), parent);
}

SceneObject& Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                         SceneObject* parent) {
    CloneMap map;
    return PlaceAt(CloneTree(original, map), position, rotation, parent);
}

void Destroy(SceneObject* object, float delaySeconds) {
    if (object) Engine::Current().ScheduleDestroy(*object, delaySeconds);
}

void Destroy(Component* component, float delaySeconds) {
    if (component) Engine::Current().ScheduleDestroy(*component, delaySeconds);
}

void DestroyImmediate(SceneObject* object) {
    if (object) Engine::Current().DestroyNow(*object);
}

void DontDestroyOnLoad(SceneObject* root) {
    if (!root) return;
    if (root->parentObject()) {
        Log::Error("DontDestroyOnLoad works on root objects only ('", root->name, "' has a parent)");
        return;
    }
    Scene& persistent = Engine::Current().scenes().dontDestroyOnLoadScene();
    // Already kept, so it holds its place in the list and is not announced as placed again.
    if (root->scene() == &persistent) return;
    auto* list = OwnerList(*root);
    if (!list) return;
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->get() == root) {
            // Ownership leaves the slot before the erase; erasing first would destroy the object.
            // The erase invalidates `it`, so the loop has to end here.
            std::unique_ptr<SceneObject> owned = std::move(*it);
            list->erase(it);
            // Already awake and in a loaded scene: AdoptRoot will not wake it twice.
            AdoptRoot(persistent, std::move(owned));
            return;
        }
    }
}

}  // namespace Tavrix::Platform
