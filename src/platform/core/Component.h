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
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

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
    // False only between construction and being added to an object.
    bool hasGameObject() const { return owner_ != nullptr; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    // False once OnTriggerStay is known to do nothing.
    bool MayHandleTriggerStay() const { return (frameHooks_ & kTriggerStayHook) != 0; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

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
    // The engine's version tells the physics that the component has none of its own (an override never calls it):
    // a pair that stays inside a trigger step after step then costs nothing for it.
    virtual void OnTriggerStay(Collider& other) {
        (void)other;
        frameHooks_ &= static_cast<std::uint8_t>(~kTriggerStayHook);
    }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The engine's versions of the per-frame hooks tell it that the component has none of its own, and it stops
    // calling them: an override never calls them.
    virtual void Update() { frameHooks_ &= static_cast<std::uint8_t>(~kUpdateHook); }
    virtual void FixedUpdate() { frameHooks_ &= static_cast<std::uint8_t>(~kFixedUpdateHook); }
    virtual void LateUpdate() { frameHooks_ &= static_cast<std::uint8_t>(~kLateUpdateHook); }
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
    static constexpr std::uint8_t kUpdateHook = 1, kFixedUpdateHook = 2, kLateUpdateHook = 4, kTriggerStayHook = 8;
    // Not yet known to be absent.
    std::uint8_t frameHooks_ = kUpdateHook | kFixedUpdateHook | kLateUpdateHook | kTriggerStayHook;
    std::array<std::size_t, 3> hookIndex_{static_cast<std::size_t>(-1), static_cast<std::size_t>(-1),
                                          static_cast<std::size_t>(-1)};
    static constexpr std::size_t kDormantHook = static_cast<std::size_t>(-2);  // out of a hook list until turned on
    std::uint64_t wakeOrder_ = 0;  // when it was woken: its place in the hook lists
    bool HasDormantHook() const {
        return hookIndex_[0] == kDormantHook || hookIndex_[1] == kDormantHook || hookIndex_[2] == kDormantHook;
    }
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

namespace Detail {
// Where the T inside a component of a given dynamic type sits (kNotA: it has none). Fixed per type, so dynamic_cast
// is asked once and the answer kept in a small table per T, looked up by the type's address. A type whose slot is
// taken goes to one of the next few: the few types one lookup meets in turn (the components of an object and its
// parents) must not keep pushing each other out, or each lookup costs a dynamic_cast again. The engine's objects
// live on one thread; the table is per thread all the same.
inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
struct CastSlot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = kNotA;
};
inline constexpr std::size_t kCastSlots = 256;
inline constexpr std::size_t kCastProbes = 8;
template <class T>
CastSlot& CastSlotFor(const std::type_info* type) {
    thread_local std::array<CastSlot, kCastSlots> slots{};
    const auto key = reinterpret_cast<std::uintptr_t>(type);
    const std::size_t home = ((key >> 4) * 0x9E3779B97F4A7C15ull >> 56) % kCastSlots;
    for (std::size_t i = 0; i < kCastProbes; ++i) {
        CastSlot& slot = slots[(home + i) % kCastSlots];
        if (slot.type == type || !slot.type) return slot;
    }
    return slots[home];  // all taken: this type takes its home slot over
}
}  // namespace Detail

// A component as T, or null. Lookups by type run for every object the widget, render and physics walks visit each
// frame, and dynamic_cast compares mangled names there. For a final T the exact type decides, by the address of its
// type_info (the game is one program, so each type has one); for a base or an interface the answer per dynamic type
// is remembered.
template <class T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, std::remove_cv_t<T>>) {
        return &typeid(*c) == &typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
        const std::type_info* type = &typeid(*c);
        Detail::CastSlot& slot = Detail::CastSlotFor<std::remove_cv_t<T>>(type);
        if (slot.type != type) {
            T* t = dynamic_cast<T*>(c);
            slot.type = type;
            slot.offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : Detail::kNotA;
        }
        if (slot.offset == Detail::kNotA) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.offset);
    }
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}

}  // namespace Tavrix::Platform
