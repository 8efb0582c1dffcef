#pragma once
// Components: the game is written as components attached to scene objects.
//
// Lifecycle contract (called by the engine, in this order):
//   Awake      — once, when the component first sits in a loaded scene on an object that is active in the
//                hierarchy (also when the component itself is disabled);
//   OnEnable   — each time it becomes enabled on an active object (right after Awake the first time);
//   Start      — once, before its first Update/FixedUpdate, at the start of the frame after it was enabled;
//   FixedUpdate— each fixed step (Time::deltaTime() is the fixed step there), Update, LateUpdate — each frame,
//                only while enabled on an active object and after Start;
//   OnDisable  — when it is disabled, its object deactivated, or before OnDestroy;
//   OnDestroy  — once, when it is destroyed (at the end of the frame of Destroy), if Awake ran.
// Deactivating an object stops the timed sequences of all components below it; disabling a component does not.
// Delayed calls (Invoke) run on scaled time and are cancelled only by CancelInvoke or destruction.
// Components in templates (ObjectTemplate) are never called: they are data until instantiated.
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <functional>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/TimedSequence.h"

namespace Tavrix::Platform {

class SceneObject;
class Transform;
class Collider;
struct Collision;
class CloneMap;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    SequenceHandle StartSequence(TimedSequence sequence);
    void StopSequence(SequenceHandle& handle);
    void StopAllSequences();

    // Delayed calls by name: the names a component answers to are given with DefineInvoke.
    void Invoke(const std::string& method, float delaySeconds);
    void InvokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;

    // Copying for templates: every concrete component derives from ComponentOf<T>, which implements this.
    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    // References that point inside the copied tree are moved to the copy here (map.Remap(field)).
    virtual void RemapRefs(const CloneMap& map) { (void)map; }

    // Hooks. Public so that a game component may forward a contact it receives to another, as scripts do.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    using InvokeFunction = void (*)(Component&);
    void DefineInvoke(std::string method, std::function<void(Component&)> call);

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableDelivered_ = false;  // OnEnable ran without a matching OnDisable
    bool queuedForStart_ = false;
    std::size_t liveIndex_ = static_cast<std::size_t>(-1);
    std::vector<std::pair<std::string, std::function<void(Component&)>>> invokables_;
};

// The base every concrete component derives from: gives it copying and typed delayed calls.
template <class T>
class ComponentOf : public Component {
public:
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }

protected:
    void DefineInvoke(std::string method, void (T::*member)()) {
        Component::DefineInvoke(std::move(method), [member](Component& c) { (static_cast<T&>(c).*member)(); });
    }
};

}  // namespace Tavrix::Platform
