#pragma once
// The engine: owns the scenes, the resources, the facilities and the frame loop.
//
// One frame, in order:
//   1. posted main-thread tasks, scene-load completions;
//   2. Start of components enabled since the last frame;
//   3. zero or more fixed steps of Time::fixedDeltaTime() (scaled time, accumulated, at most maximumDeltaTime
//      worth per frame): FixedUpdate → sequences waiting for the physics step → systems' FixedStep (route movers,
//      the physics step, trigger and contact callbacks);
//   4. systems' BeforeUpdate (input) → Update → sequences → delayed calls → systems' Update (tweens);
//   5. LateUpdate → systems' LateUpdate (virtual cameras);
//   6. systems' Render;
//   7. end of frame: sequences waiting for it, systems' EndOfFrame, deferred destroys.
// Everything runs on the main thread. Other threads hand work to it with Post().
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/ListSnapshot.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SequenceScheduler.h"

namespace Tavrix::Platform {

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // Runs one frame that took `unscaledSeconds` of real (or simulated) time.
    void RunFrame(float unscaledSeconds);

    SceneManager& scenes() { return *sceneManager; }
    ResourceStore& resources() { return *resourceStore; }
    SequenceScheduler& sequences() { return *scheduler; }

    template <class T>
    T& System() {
        if (T* s = FindSystem<T>()) return *s;
        auto created = std::make_unique<T>();
        T& ref = *created;
        AddSystem(typeid(T), std::move(created));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        // By the address of the type's type_info: the game is one program, so each type has one, and comparing
        // type names would cost a string compare per system passed on every physics query.
        for (const auto& [type, system] : systems) {
            if (type == &typeid(T)) return static_cast<T*>(system.get());
        }
        return nullptr;
    }

    // Thread-safe: runs `task` on the main thread at the start of the next frame.
    void Post(std::function<void()> task);

    // Application events, as a phone delivers them.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Counted no-op: a phone engine collects garbage here; tests check it was asked for.
    void CollectGarbage() { ++garbageCollections_; }
    int garbageCollections() const { return garbageCollections_; }

    std::size_t LiveComponentCount() const;

    // Lifecycle, used by scene objects and scenes.
    void BringToLife(SceneObject& root);
    void DeliverDisable(SceneObject& root);
    void ScheduleDestroy(Object& target, float delaySeconds);
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    // A component, or its object, was turned on: it goes back into the per-frame walks it left while off.
    void RestoreHooks(Component& c);
    void ScheduleInvoke(Component& c, const std::string& method, float delay, float repeat);
    void CancelInvokes(const Component& c, const std::string* method);
    bool IsInvoking(const Component& c, const std::string& method) const;

private:
    void AddSystem(const std::type_info& type, std::unique_ptr<EngineSystem> system);
    void RunPosted();
    void RunStarts();
    void RunFixedSteps();
    void RunDelayedCalls();
    void RunDeferredDestroys();
    void CompactLive();
    enum HookSlot : std::size_t { kUpdateSlot, kFixedUpdateSlot, kLateUpdateSlot, kHookSlots };
    template <class F>
    void ForEachWithHook(HookSlot slot, std::uint8_t hook, F call);
    template <class F>
    void EachSystem(F call);
    void Awaken(Component& c);
    void DeliverEnable(Component& c);
    void DeliverDisableComponent(Component& c);
    void CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out);
    void ForgetLive(Component& c);

    struct DelayedCall {
        Ref<Component> target;
        const Component* owner;
        std::string method;
        double due;
        float repeat;
        bool cancelled = false;
    };
    struct PendingDestroy {
        Handle target;
        double due;
    };

    std::unique_ptr<ResourceStore> resourceStore;
    std::unique_ptr<SequenceScheduler> scheduler;
    std::unique_ptr<SceneManager> sceneManager;
    std::vector<std::pair<const std::type_info*, std::unique_ptr<EngineSystem>>> systems;
    std::vector<EngineSystem*> systemOrder;  // the same, for the phases' walks
    ListSnapshot<EngineSystem*> systemWalk;
    // The lists below are closed up once a good part of them is holes: a walk steps over a hole for almost
    // nothing, and closing up after every destroyed car walked all of them again.
    std::vector<Component*> live;  // awoken components of loaded scenes, in creation order (null = removed)
    std::size_t liveHoles = 0;
    // Per frame hook, the live components that may have one of their own, in the same order: most components
    // (meshes, colliders, widgets) have none, and a walk over them all three times a frame is the frame's cost.
    //
    // A component found disabled or inactive by a walk leaves its list (it is dormant) and comes back, in its place
    // by waking order, when it or its object is turned back on: most components on a level wait disabled or under
    // inactive objects (the hazards' spares, ragdoll parts) and would otherwise be stepped over in every walk.
    struct HookEntry {
        Component* component;     // null = removed or dormant
        std::uint64_t wakeOrder;  // kept by a hole, so a walk's place stays known while what it stood on is gone
    };
    // Where a walk over a list stands; walks of one list made from inside another are chained.
    struct HookWalk {
        std::size_t at = 0;
        HookWalk* outer = nullptr;
    };
    struct HookList {
        std::vector<HookEntry> components;
        std::size_t holes = 0;
        HookWalk* walk = nullptr;
    };
    std::array<HookList, kHookSlots> hookLists;
    std::uint64_t wakeCount = 0;
    std::vector<Ref<Component>> startQueue;
    std::vector<DelayedCall> delayedCalls;
    std::vector<PendingDestroy> destroyQueue;
    int destroyDepth = 0;  // > 0 while the hooks of a destroy run
    double fixedAccumulator = 0.0;
    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
    int garbageCollections_ = 0;
    Engine* previous = nullptr;
};

}  // namespace Tavrix::Platform
