/*
 * Drives the frame and the life of components: RunFrame advances time, then runs posted tasks,
 * scene loads, Start, fixed steps, updates, delayed calls, rendering and the due destroys in a
 * fixed order. Awaken enters a component in the live list and in one list per frame hook, and the
 * other methods find it there by the indices stored in the component. Hooks may wake, disable or
 * destroy components during a walk, so removal leaves a null hole, walks go by index, and
 * CompactLive closes the holes between walks. Destroying disables first, then calls OnDestroy,
 * then frees.
 */
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Time.h"

namespace Tavrix::Platform {
namespace {
// Engines nest: a new one becomes current and keeps the former in `previous`, which its destructor
// puts back. They must therefore be destroyed in the reverse order of their creation.
Engine* currentEngine = nullptr;
// Tolerance in seconds for sums of rounded frame times: 0.0199995 collected seconds still make up
// a step of 0.02, and a call that falls due 0.0000005 s after now runs in this frame.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// A facility may be created on first use from inside another facility's phase (a tween callback that shows a
// canvas): walk a copy, so the insertion cannot invalidate the walk. Systems are only removed with the engine.
template <class F>
void Engine::EachSystem(F call) {
    for (EngineSystem* s : systemWalk.Of(systemOrder)) call(*s);
}

Engine::Engine()
    : resourceStore(std::make_unique<ResourceStore>()),
      scheduler(std::make_unique<SequenceScheduler>()),
      previous(currentEngine) {
    // Set before the scene manager is built, so Engine::Current() already gives this engine during
    // its construction. The resource store and the scheduler are built earlier, while the former
    // engine is still current.
    currentEngine = this;
    Time::Reset();
    sceneManager = std::make_unique<SceneManager>();
}

Engine::~Engine() {
    // Scenes first (their OnDestroy may reach systems and resources), then what is left of sequences and calls,
    // then templates, then the systems.
    sceneManager->UnloadAll();
    RunDeferredDestroys();
    delayedCalls.clear();
    scheduler.reset();
    resourceStore->Clear();
    // Emptied before the systems go, so it holds no pointer to a freed one. The systems are then
    // freed from the highest order to the lowest, the reverse of the order in which they run.
    systemOrder.clear();
    for (auto it = systems.rbegin(); it != systems.rend(); ++it) it->second.reset();
    systems.clear();
    currentEngine = previous;
}

Engine& Engine::Current() { return *currentEngine; }
bool Engine::HasCurrent() { return currentEngine != nullptr; }

void Engine::AddSystem(const std::type_info& type, std::unique_ptr<EngineSystem> system) {
    int order = system->Order();
    // Keeps systems sorted by Order(), with equal orders in the order they were added: with 0, 10,
    // 10 present, a new 10 goes to the end and a 5 goes to index 1. The raw pointer list gets the
    // same index, and gets it first, because the insertion into `systems` moves the pointer out of
    // `system` and invalidates `at`.
    auto at = std::find_if(systems.begin(), systems.end(), [&](auto& s) { return s.second->Order() > order; });
    systemOrder.insert(systemOrder.begin() + (at - systems.begin()), system.get());
    systems.insert(at, {&type, std::move(system)});
}

// The lock lets other threads hand work to the engine's thread; the task runs at the start of the
// next RunFrame.
void Engine::Post(std::function<void()> task) {
    std::lock_guard lock(postedMutex);
    posted.push_back(std::move(task));
}

void Engine::RunPosted() {
    std::vector<std::function<void()>> tasks;
    {
        // Tasks are taken out under the lock and run after it is released, so a task may call Post
        // itself without deadlock; what it posts waits for the next frame.
        std::lock_guard lock(postedMutex);
        tasks.swap(posted);
    }
    for (auto& t : tasks) t();
}

// Calls one per-frame hook on the components of a slot in waking order. It works on indices and on
// a reference to the vector itself, so the list may grow during a call. A component that is off or
// turns out to have no hook of its own leaves a hole; one that has not started, or is about to be
// destroyed, is passed over but keeps its place.
template <class F>
void Engine::ForEachWithHook(HookSlot slot, std::uint8_t hook, F call) {
    HookList& hooks = hookLists[slot];
    std::vector<HookEntry>& list = hooks.components;
    // The walk's place is where RestoreHooks can see it: a component put back before it moves it on by one.
    HookWalk walk{0, hooks.walk};
    // Walks of one slot form a chain through `outer`, in case a hook leads to another walk of the
    // same list. Unchain takes this one off again even when a hook throws, since the chain would
    // otherwise point to a dead stack object.
    hooks.walk = &walk;
    struct Unchain {
        HookList& hooks;
        HookWalk& walk;
        ~Unchain() { hooks.walk = walk.outer; }
    } unchain{hooks, walk};
    // Components woken during the walk are appended and have not started, so they are skipped this time.
    for (; walk.at < list.size(); ++walk.at) {
        Component* c = list[walk.at].component;
        if (!c) continue;
        if (!c->enabled_ || !c->owner_->activeInHierarchy_) {
            // Off: it waits out of the list until it or its object is turned on (RestoreHooks).
            list[walk.at].component = nullptr;
            c->hookIndex_[slot] = Component::kDormantHook;
            ++hooks.holes;
            continue;
        }
        if (!c->started_ || c->destroyPending_) continue;
        call(*c);
        // The engine's own hook ran: this one has none (unless the call destroyed it, which empties the slot).
        if (list[walk.at].component == c && (c->frameHooks_ & hook) == 0) {
            list[walk.at].component = nullptr;
            c->hookIndex_[slot] = static_cast<std::size_t>(-1);
            ++hooks.holes;
        }
    }
}

// Puts a component back into the hook lists it dropped out of while off. Say the list holds wake
// orders 3 and 9 and the component has 5: it is inserted at index 1 and 9 moves to index 2. A walk
// standing on 9 moves on to index 2 with it, so 9 is not called twice; a walk still on 3 will
// reach 5 in this pass.
void Engine::RestoreHooks(Component& c) {
    for (std::size_t slot = 0; slot < kHookSlots; ++slot) {
        if (c.hookIndex_[slot] != Component::kDormantHook) continue;
        HookList& hooks = hookLists[slot];
        std::vector<HookEntry>& list = hooks.components;
        // The list is in waking order, holes included: its own hole, if still there, is where it goes back.
        auto at = std::lower_bound(list.begin(), list.end(), c.wakeOrder_,
                                   [](const HookEntry& e, std::uint64_t order) { return e.wakeOrder < order; });
        std::size_t index = static_cast<std::size_t>(at - list.begin());
        c.hookIndex_[slot] = index;
        // CompactLive has not closed this hole yet. Entries keep their wake order when emptied, so
        // the place is recognised and nothing has to shift.
        if (at != list.end() && at->wakeOrder == c.wakeOrder_) {
            at->component = &c;
            --hooks.holes;
            continue;
        }
        list.insert(at, HookEntry{&c, c.wakeOrder_});
        for (std::size_t i = index + 1; i < list.size(); ++i) {
            if (list[i].component) list[i].component->hookIndex_[slot] = i;
        }
        // A walk that stood at or after the place has passed it: it goes on from the same component.
        for (HookWalk* walk = hooks.walk; walk; walk = walk->outer) {
            if (index <= walk->at) ++walk->at;
        }
    }
}

void Engine::RunFrame(float unscaledSeconds) {
    if (unscaledSeconds < 0.f) unscaledSeconds = 0.f;
    ++Time::frames;
    Time::unscaledDelta = unscaledSeconds;
    // Game time is capped, then scaled, while the unscaled totals take the full frame. With a
    // maximum of 0.1 and a scale of 0.5, a frame of 2 s gives a delta of 0.05 but adds 2 to
    // realtime.
    Time::delta = std::min(unscaledSeconds, Time::maximumDeltaTime) * Time::scale;
    Time::scaledTime += Time::delta;
    Time::unscaledTotal += unscaledSeconds;
    Time::realtime += unscaledSeconds;

    // Tasks and loads come before RunStarts, so components they wake can get Start and their first
    // Update in this same frame.
    RunPosted();
    sceneManager->ProcessLoads();
    CompactLive();
    RunStarts();
    RunFixedSteps();

    EachSystem([](EngineSystem& s) { s.BeforeUpdate(); });
    ForEachWithHook(kUpdateSlot, Component::kUpdateHook, [](Component& c) { c.Update(); });
    scheduler->ResumeFrameWaiters();
    RunDelayedCalls();
    EachSystem([](EngineSystem& s) { s.Update(Time::delta, Time::unscaledDelta); });

    ForEachWithHook(kLateUpdateSlot, Component::kLateUpdateHook, [](Component& c) { c.LateUpdate(); });
    EachSystem([](EngineSystem& s) { s.LateUpdate(); });

    EachSystem([](EngineSystem& s) { s.Render(); });

    scheduler->ResumeEndOfFrameWaiters();
    EachSystem([](EngineSystem& s) { s.EndOfFrame(); });
    // Objects marked for destruction stay allocated through rendering and the end-of-frame steps;
    // the due ones go here, and the holes they leave can be closed straight after.
    RunDeferredDestroys();
    CompactLive();
}

void Engine::RunStarts() {
    // Start may enable further components; they are appended to the queue and started in this same
    // pass.
    for (std::size_t i = 0; i < startQueue.size(); ++i) {
        Component* c = startQueue[i].Get();
        if (!c) continue;
        // Cleared even when the component is skipped below: one that was disabled in the meantime
        // can then be queued again by its next DeliverEnable.
        c->queuedForStart_ = false;
        if (c->started_ || !c->enabled_ || c->destroyPending_ || !c->owner_->activeInHierarchy_ || !c->owner_->IsLive())
            continue;
        // Set before the call, so being disabled and enabled again inside Start does not queue it
        // a second time.
        c->started_ = true;
        c->Start();
    }
    startQueue.clear();
}

void Engine::RunFixedSteps() {
    const float step = Time::fixedDelta;
    // A step of zero would keep the loop below from ending.
    if (step <= 0.f) return;
    // Time left over carries into later frames: with a step of 0.02, a delta of 0.05 gives two
    // steps and leaves 0.01. A time scale of 0 adds nothing, so a paused game takes no further
    // steps.
    fixedAccumulator += Time::delta;
    while (fixedAccumulator + kTimeSlack >= step) {
        fixedAccumulator -= step;
        Time::inFixedStep = true;
        Time::fixedTime += step;
        ForEachWithHook(kFixedUpdateSlot, Component::kFixedUpdateHook, [](Component& c) { c.FixedUpdate(); });
        scheduler->ResumePhysicsStepWaiters();
        // Systems step after FixedUpdate and the resumed sequences, so they work with what those
        // have just set.
        EachSystem([step](EngineSystem& s) { s.FixedStep(step); });
        Time::inFixedStep = false;
    }
    // The slack can let a step begin slightly early, which leaves a tiny negative rest.
    if (fixedAccumulator < 0) fixedAccumulator = 0;
}

std::size_t Engine::LiveComponentCount() const {
    return static_cast<std::size_t>(std::count_if(live.begin(), live.end(), [](Component* c) { return c != nullptr; }));
}

namespace {
// Closes up once at least an eighth of the list is holes, so a few removals do not cost a pass
// over the whole list: 100 entries need 13 holes, as 12 * 8 is still below 100.
bool WorthClosingUp(std::size_t holes, std::size_t size) { return holes > 0 && holes * 8 >= size; }
}  // namespace

// Moves entries down without changing their order, because RestoreHooks searches the hook lists by
// wake order. The stored indices are rewritten along the way, since ForgetLive relies on them.
// Running walks are not adjusted here, so it must not be called from inside one.
void Engine::CompactLive() {
    for (std::size_t slot = 0; slot < kHookSlots; ++slot) {
        HookList& hooks = hookLists[slot];
        if (!WorthClosingUp(hooks.holes, hooks.components.size())) continue;
        std::size_t out = 0;
        for (const HookEntry& e : hooks.components) {
            if (!e.component) continue;
            e.component->hookIndex_[slot] = out;
            hooks.components[out++] = e;
        }
        hooks.components.resize(out);
        hooks.holes = 0;
    }
    if (!WorthClosingUp(liveHoles, live.size())) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (!live[i]) continue;
        live[i]->liveIndex_ = out;
        live[out++] = live[i];
    }
    live.resize(out);
    liveHoles = 0;
}

// --- lifecycle -----------------------------------------------------------------------------------------------

void Engine::Awaken(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    // The Transform is left out of the lists: it still gets Awake and OnEnable, but no per-frame
    // hooks or application events.
    if (&c != &c.owner_->transform()) {
        c.liveIndex_ = live.size();
        live.push_back(&c);
        // The count just grows, so appending keeps the hook lists sorted by wake order.
        c.wakeOrder_ = ++wakeCount;
        for (std::size_t slot = 0; slot < kHookSlots; ++slot) {
            c.hookIndex_[slot] = hookLists[slot].components.size();
            hookLists[slot].components.push_back({&c, c.wakeOrder_});
        }
    }
    // Called last, when the component is already listed and marked as awoken: a nested Awaken
    // returns at once, and ForgetLive can find the entries.
    c.Awake();
}

void Engine::DeliverEnable(Component& c) {
    if (c.enableDelivered_ || !c.enabled_ || c.destroyPending_) return;
    // Set before the hook, so a component that disables itself inside OnEnable still gets the
    // matching OnDisable. It is queued for Start all the same, and RunStarts checks again whether
    // it is enabled.
    c.enableDelivered_ = true;
    c.OnEnable();
    if (!c.started_ && !c.queuedForStart_) {
        c.queuedForStart_ = true;
        startQueue.emplace_back(&c);
    }
}

void Engine::DeliverDisableComponent(Component& c) {
    if (!c.enableDelivered_) return;
    c.enableDelivered_ = false;
    c.OnDisable();
}

void Engine::BringToLife(SceneObject& root) {
    if (!root.IsLive() || !root.activeInHierarchy_ || root.IsOnItsWayOut()) return;
    // By index: a hook may add components or children while we walk.
    for (std::size_t i = 0; i < root.components_.size(); ++i) {
        Component& c = *root.components_[i];
        // Checked around each step, because an Awake or OnEnable may deactivate this very object;
        // the remaining components then wait for the next activation. Calling this again on a
        // living tree is fine, as Awaken and DeliverEnable skip what has been done.
        if (!root.activeInHierarchy_) return;
        Awaken(c);
        if (!root.activeInHierarchy_) return;
        DeliverEnable(c);
    }
    for (std::size_t i = 0; i < root.children_.size(); ++i) {
        SceneObject& child = *root.children_[i];
        if (child.activeInHierarchy_) BringToLife(child);
    }
}

void Engine::DeliverDisable(SceneObject& root) {
    for (std::size_t i = 0; i < root.components_.size(); ++i) {
        Component& c = *root.components_[i];
        // Sequences stop even for a component that is itself disabled, since disabling alone
        // leaves them running.
        scheduler->StopAllOf(&c);
        DeliverDisableComponent(c);
    }
    for (std::size_t i = 0; i < root.children_.size(); ++i) DeliverDisable(*root.children_[i]);
}

void Engine::EnableComponent(Component& c) {
    if (c.owner_ && c.owner_->activeInHierarchy_ && c.owner_->IsLive()) DeliverEnable(c);
}

void Engine::DisableComponent(Component& c) { DeliverDisableComponent(c); }

void Engine::ScheduleDestroy(Object& target, float delaySeconds) {
    if (auto* o = dynamic_cast<SceneObject*>(&target); o && o->IsTemplateObject() && !o->parentObject()) {
        Log::Error("a template's root cannot be destroyed ('", o->name, "')");
        return;
    }
    // The handle is stored instead of a pointer, as the target may be gone when its time comes. A
    // delay of 2 at time 10 is due at 12; a negative delay counts as 0.
    destroyQueue.push_back({target.handle(), Time::time() + std::max(0.f, delaySeconds)});
    // An immediate destroy marks the target at once, which keeps it from further Start, frame
    // hooks and delayed calls although it is freed later. With a positive delay it goes on working
    // until it is due.
    if (delaySeconds <= 0.f) {
        target.destroyPending_ = true;
        if (auto* c = dynamic_cast<Component*>(&target); c && c->owner_)
            c->owner_->NotifyChange(ObjectChange::ComponentsChanged);
    }
}

// Lists a parent before its children, which is the order in which DestroyNow runs their hooks.
void Engine::CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (auto& child : o.children_) CollectSubtree(*child, out);
}

// Takes a whole tree down in separate passes: the first disables the components and stops their
// sequences and calls, the second runs OnDestroy, and the tree is freed last. An OnDestroy can
// therefore still reach other objects of the tree.
void Engine::DestroyNow(SceneObject& object) {
    // From inside another destroy's hooks, freeing a tree now would pull it from under that destroy's walk: it
    // goes at the end of this frame instead.
    if (destroyDepth > 0) {
        if (!object.destroyPending_) ScheduleDestroy(object, 0.f);
        return;
    }
    ++destroyDepth;
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    // The whole tree is marked before any hook runs, so a hook that asks to destroy another part
    // of it finds that part pending and queues nothing.
    for (SceneObject* o : subtree) o->destroyPending_ = true;
    // By index: a hook may add a component to its own object (it is never woken, see AttachComponent). A child
    // added to a dying object goes with it, unwoken, for the same reason.
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.destroyPending_ = true;
            scheduler->StopAllOf(&c);
            scheduler->StopAllRunningCodeOf(&c);
            CancelInvokes(c, nullptr);
            DeliverDisableComponent(c);
        }
    }
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // Marked again because an OnDisable in the first pass may have added a component to an
            // object that had already had its turn.
            c.destroyPending_ = true;
            if (c.awoken_) c.OnDestroy();
            ForgetLive(c);
        }
    }
    --destroyDepth;
    if (auto* list = OwnerList(object)) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (it->get() == &object) {
                // Taken out of the owner's list before it is freed, so the list no longer holds an
                // entry for it while its destructors run.
                std::unique_ptr<SceneObject> dying = std::move(*it);
                list->erase(it);
                dying.reset();
                return;
            }
        }
    }
}

void Engine::DestroyComponentNow(Component& c) {
    SceneObject* owner = c.owner_;
    if (&c == &owner->transform()) {
        Log::Error("the Transform of '", owner->name, "' cannot be destroyed");
        return;
    }
    if (destroyDepth > 0) {
        if (!c.destroyPending_) ScheduleDestroy(c, 0.f);
        return;
    }
    ++destroyDepth;
    c.destroyPending_ = true;
    scheduler->StopAllOf(&c);
    scheduler->StopAllRunningCodeOf(&c);
    CancelInvokes(c, nullptr);
    DeliverDisableComponent(c);
    if (c.awoken_) c.OnDestroy();
    ForgetLive(c);
    --destroyDepth;
    // Sent while the component is still allocated, since the listener may be that component. The
    // listener pointer is then cleared before the memory goes. A component that is no listener
    // casts to null, which can match just an empty pointer.
    owner->NotifyChange(ObjectChange::ComponentsChanged);
    if (owner->changeListener_ == ComponentCast<ObjectChangeListener>(&c)) owner->changeListener_ = nullptr;
    std::erase_if(owner->components_, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

// Empties the component's slots without shifting the others, so running walks and stored indices
// stay valid. The markers for "not listed" and "dormant" are larger than any list size and fail
// the range check, so the hole of a dormant component is not counted twice.
void Engine::ForgetLive(Component& c) {
    if (c.liveIndex_ < live.size() && live[c.liveIndex_] == &c) {
        live[c.liveIndex_] = nullptr;
        ++liveHoles;
    }
    c.liveIndex_ = static_cast<std::size_t>(-1);
    for (std::size_t slot = 0; slot < kHookSlots; ++slot) {
        std::vector<HookEntry>& list = hookLists[slot].components;
        if (c.hookIndex_[slot] < list.size() && list[c.hookIndex_[slot]].component == &c) {
            list[c.hookIndex_[slot]].component = nullptr;
            ++hookLists[slot].holes;
        }
        c.hookIndex_[slot] = static_cast<std::size_t>(-1);
    }
}

void Engine::RunDeferredDestroys() {
    const double now = Time::time();
    // OnDestroy may destroy more: keep going until the due ones are all gone.
    for (std::size_t i = 0; i < destroyQueue.size(); ++i) {
        if (destroyQueue[i].due > now + kTimeSlack) continue;
        Object* target = Object::Resolve(destroyQueue[i].target);
        // Cleared before the destroy runs, so the entry counts as handled; the erase at the end
        // removes entries by this empty handle.
        destroyQueue[i].target = {};
        if (!target) continue;
        if (auto* o = dynamic_cast<SceneObject*>(target)) {
            DestroyNow(*o);
        } else if (auto* c = dynamic_cast<Component*>(target)) {
            DestroyComponentNow(*c);
        }
    }
    std::erase_if(destroyQueue, [](const PendingDestroy& d) { return d.target.index == 0; });
}

// --- delayed calls ---------------------------------------------------------------------------------------------

void Engine::ScheduleInvoke(Component& c, const std::string& method, float delay, float repeat) {
    // An unknown name is reported here, at the caller, and not silently dropped when the call
    // falls due.
    bool known = std::any_of(c.invokables_.begin(), c.invokables_.end(), [&](auto& e) { return e.first == method; });
    if (!known) {
        Log::Error("'", c.owner_ ? c.owner_->name : std::string("?"), "' has no delayed call named '", method, "'");
        return;
    }
    delayedCalls.push_back({Ref<Component>(&c), &c, method, Time::time() + std::max(0.f, delay), repeat});
}

void Engine::CancelInvokes(const Component& c, const std::string* method) {
    for (auto& d : delayedCalls) {
        // Entries are marked and not erased, because this may be called from a delayed call while
        // RunDelayedCalls walks the list. The match is by address, so a dying component must be
        // cancelled before it is freed: a later one could be given the same address.
        if (d.owner == &c && (!method || d.method == *method)) d.cancelled = true;
    }
}

bool Engine::IsInvoking(const Component& c, const std::string& method) const {
    // Inside its own function a single call no longer counts, as it is marked cancelled before it
    // runs, while a repeating one still does.
    return std::any_of(delayedCalls.begin(), delayedCalls.end(),
                       [&](const DelayedCall& d) { return !d.cancelled && d.owner == &c && d.method == method; });
}

void Engine::RunDelayedCalls() {
    const double now = Time::time();
    for (std::size_t i = 0; i < delayedCalls.size(); ++i) {
        if (delayedCalls[i].cancelled || delayedCalls[i].due > now + kTimeSlack) continue;
        Component* target = delayedCalls[i].target.Get();
        if (!target || target->destroyPending_) {
            delayedCalls[i].cancelled = true;
            continue;
        }
        std::string method = delayedCalls[i].method;
        if (delayedCalls[i].repeat > 0.f) {
            // Counted from the due time and not from now, so late frames cause no drift: due at
            // 1.0 with a repeat of 0.5 and run at 1.02, it is next due at 1.5. An entry runs at
            // most once per pass, so after a long frame it catches up by one call per frame.
            // Moving it on before the call lets a CancelInvoke inside the call take effect.
            delayedCalls[i].due += delayedCalls[i].repeat;
        } else {
            delayedCalls[i].cancelled = true;
        }
        // Copy the call out: it may schedule more calls, which grows the list under us.
        std::function<void(Component&)> call;
        for (auto& [name, fn] : target->invokables_) {
            if (name == method) call = fn;
        }
        if (call) call(*target);
    }
    std::erase_if(delayedCalls, [](const DelayedCall& d) { return d.cancelled; });
}

// --- application events ----------------------------------------------------------------------------------------

void Engine::SendApplicationPause(bool paused) {
    for (std::size_t i = 0; i < live.size(); ++i) {
        // Reaches components whose OnEnable has run without an OnDisable since. The walk goes by
        // index because a handler may wake components, which extends the list, or destroy some,
        // which leaves null slots.
        if (Component* c = live[i]; c && c->enableDelivered_) c->OnApplicationPause(paused);
    }
}

void Engine::SendApplicationQuit() {
    for (std::size_t i = 0; i < live.size(); ++i) {
        // Picks its receivers as SendApplicationPause does. Nothing is destroyed here; OnDisable
        // and OnDestroy follow when the scenes are unloaded.
        if (Component* c = live[i]; c && c->enableDelivered_) c->OnApplicationQuit();
    }
}

}  // namespace Tavrix::Platform
