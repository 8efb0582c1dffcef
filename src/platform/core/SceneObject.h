#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a Transform and a list of components, in a tree.
// Each object owns its children; a scene owns its root objects; a template owns its tree and is never in a scene.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace Tavrix::Platform {

class Scene;
class SceneObject;
class CloneMap;

// A component that keeps something worked out from its object's place (the interface layout keeps each element's
// rectangle) hears of the changes it cannot see for itself. An object has at most one; it is the first component
// attached that implements this.
enum class ObjectChange {
    Moved,              // the Transform's local values were set
    Placed,             // the object became active, or was put under a (new) parent or into a scene
    ComponentsChanged,  // a component was added, enabled or disabled, or is on its way out
};
class ObjectChangeListener {
public:
    virtual void OnObjectChanged(ObjectChange change) = 0;

protected:
    ~ObjectChangeListener() = default;
};

// Engine-internal: the list that owns an object, and handing a detached tree to a scene or parent.
std::vector<std::unique_ptr<SceneObject>>* OwnerList(SceneObject& o);
SceneObject& AdoptRoot(Scene& scene, std::unique_ptr<SceneObject> root);
SceneObject& AdoptChild(SceneObject& parent, std::unique_ptr<SceneObject> child);

class SceneObject final : public Object {
public:
    explicit SceneObject(std::string name = "GameObject");
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0 … 31

    Transform& transform() const { return *transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }
    // The scene this object lives in; null for a template's objects.
    Scene* scene() const { return scene_; }
    // True when this object is in a scene that has been loaded and activated (its components are being called).
    bool IsLive() const;
    // Destroyed, or below an object that is: on its way out at the end of the frame.
    bool IsOnItsWayOut() const;

    // A new child object, in the same scene or template.
    SceneObject& AddChild(std::string childName);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c));
        return ref;
    }
    template <class T>
    T& GetOrAddComponent() {
        if (T* c = GetComponent<T>()) return *c;
        return AddComponent<T>();
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyPending()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
        }
        return out;
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* parentObject() const { return parent_; }
    bool IsTemplateObject() const { return scene_ == nullptr; }

    // Active objects of the loaded scenes.
    static SceneObject* Find(std::string_view name);
    static SceneObject* FindWithTag(std::string_view tag);
    static std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Transform;
    friend class Engine;
    friend class Scene;
    friend class SceneManager;
    friend class ObjectTemplate;
    friend class Component;
    friend struct TreeCopy;
    friend std::unique_ptr<SceneObject> CloneTree(const SceneObject&, CloneMap&);
    friend std::vector<std::unique_ptr<SceneObject>>* OwnerList(SceneObject&);
    friend SceneObject& AdoptRoot(Scene& scene, std::unique_ptr<SceneObject> root);
    friend SceneObject& AdoptChild(SceneObject& parent, std::unique_ptr<SceneObject> child);

    void AttachComponent(std::unique_ptr<Component> c);
    void RefreshActiveInHierarchy();
    // Tells this object's listener; Placed and ComponentsChanged go to the nearest listener above when it has none
    // (an object without one may still hold what that listener's walk has to reach).
    void NotifyChange(ObjectChange change) const;
    void SetSceneRecursive(Scene* s);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_) {
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
        }
        for (const auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
    }

    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    ObjectChangeListener* changeListener_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

}  // namespace Tavrix::Platform
