#pragma once
// Creating, copying, finding and destroying scene objects in the current engine's scenes.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"

namespace Tavrix::Platform {

// A new empty object: under `parent` (in its scene), or a root of the active scene.
SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);

// A deep copy of a template or of any object: under `parent` keeping the original's local pose, or as a root of
// the active scene. The copy wakes at once when it lands in a loaded scene.
SceneObject& Instantiate(const ObjectTemplate& tmpl, SceneObject* parent = nullptr);
SceneObject& Instantiate(const ObjectTemplate& tmpl, const Vec3& position, const Quat& rotation,
                         SceneObject* parent = nullptr);
SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
SceneObject& Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                         SceneObject* parent = nullptr);

// Takes effect at the end of the frame (or after `delaySeconds` of game time); Refs read null from then on.
void Destroy(SceneObject* object, float delaySeconds = 0.f);
void Destroy(Component* component, float delaySeconds = 0.f);
// For set-up code and tests outside the frame loop only.
void DestroyImmediate(SceneObject* object);

// Moves a root object into the scene that survives scene loads.
void DontDestroyOnLoad(SceneObject* root);

// Every scene object of the loaded scenes, depth first.
template <class F>
void ForEachLoadedObject(F visit, bool includeInactive);

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    ForEachLoadedObject(
        [&](SceneObject& o) {
            if (!found) found = o.GetComponent<T>();
            return found == nullptr;
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    ForEachLoadedObject(
        [&](SceneObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        },
        includeInactive);
    return out;
}

namespace Detail {
template <class F>
bool VisitTree(SceneObject& o, F& visit, bool includeInactive) {
    if (!includeInactive && !o.activeInHierarchy()) return true;
    if (o.IsDestroyPending()) return true;
    if (!visit(o)) return false;
    for (const auto& child : o.children()) {
        if (!VisitTree(*child, visit, includeInactive)) return false;
    }
    return true;
}
}  // namespace Detail

template <class F>
void ForEachLoadedObject(F visit, bool includeInactive) {
    for (Scene* scene : Engine::Current().scenes().LoadedScenes()) {
        for (const auto& root : scene->roots()) {
            if (!Detail::VisitTree(*root, visit, includeInactive)) return;
        }
    }
}

}  // namespace Tavrix::Platform
