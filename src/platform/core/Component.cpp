/*
 * Ties a component to the object that owns it and hands the work that needs time or order to the
 * current Engine. SetEnabled changes the flag, then lets the engine deliver OnEnable or OnDisable;
 * sequences go to the engine's scheduler under this component's address, and delayed calls go to
 * the engine's list by name. Those names are looked up in invokables_, which DefineInvoke fills.
 * The accessors for transform, name and tag read through owner_, so they need a component that has
 * been added to an object.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Tavrix::Platform {

// A copy carries the editor fields and the enabled flag; lifecycle state starts afresh.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_), invokables_(other.invokables_) {}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name; }
const std::string& Component::tag() const { return owner_->tag; }
bool Component::CompareTag(std::string_view t) const { return owner_->tag == t; }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Done before the early return below, so a component whose object is still inactive gets its
    // place back too; the next walk that meets it takes it out again.
    if (value && HasDormantHook() && Engine::HasCurrent()) Engine::Current().RestoreHooks(*this);
    if (owner_) owner_->NotifyChange(ObjectChange::ComponentsChanged);
    if (!owner_ || !owner_->IsLive() || !awoken_ || !Engine::HasCurrent()) return;
    if (value) {
        Engine::Current().EnableComponent(*this);
    } else {
        Engine::Current().DisableComponent(*this);
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && owner_->IsLive(); }

SequenceHandle Component::StartSequence(TimedSequence sequence) {
    if (!owner_ || !owner_->IsLive() || !owner_->activeInHierarchy()) {
        Log::Error("sequence not started on '", owner_ ? owner_->name : std::string("?"),
                   "': its object is inactive");
        return {};
    }
    return Engine::Current().sequences().Start(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle& handle) {
    if (handle.Id() != 0 && Engine::HasCurrent()) Engine::Current().sequences().Stop(handle.Id());
    handle = {};
}

void Component::StopAllSequences() {
    if (Engine::HasCurrent()) Engine::Current().sequences().StopAllOf(this);
}

void Component::DefineInvoke(std::string method, std::function<void(Component&)> call) {
    for (auto& [name, fn] : invokables_) {
        // Defining a name again replaces its function. Calls already scheduled under that name
        // then run the new one, because the lookup happens when they fall due.
        if (name == method) {
            fn = std::move(call);
            return;
        }
    }
    invokables_.emplace_back(std::move(method), std::move(call));
}

void Component::Invoke(const std::string& method, float delaySeconds) {
    // The negative repeat marks a single call: RunDelayedCalls reschedules an entry just when its
    // repeat is above zero.
    Engine::Current().ScheduleInvoke(*this, method, delaySeconds, -1.f);
}

void Component::InvokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds) {
    Engine::Current().ScheduleInvoke(*this, method, delaySeconds, repeatSeconds);
}

void Component::CancelInvoke() { Engine::Current().CancelInvokes(*this, nullptr); }
void Component::CancelInvoke(const std::string& method) { Engine::Current().CancelInvokes(*this, &method); }
bool Component::IsInvoking(const std::string& method) const { return Engine::Current().IsInvoking(*this, method); }

}  // namespace Tavrix::Platform
