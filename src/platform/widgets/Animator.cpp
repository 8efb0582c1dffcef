/*
 * Runs a state machine whose states come from a shared, read-only controller and whose inputs are
 * named parameters. The setters record a value and, when it changes something, clear settled_; the
 * choice itself waits for Advance, which looks for a transition, enters its target, then moves the
 * clock and raises the events passed. Play and SetController call the same Enter directly, so
 * listeners run inside those calls. The system at the end walks the enabled animators and gives
 * them scaled or real time.
 */
#include "platform/widgets/Animator.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace Tavrix::Platform {

std::function<bool(const SceneObject&)> Animator::visibilityTest;

// Parameters and set triggers outlive the swap, so the new controller's transitions see them. With
// null, or a controller without states, no state is entered and Advance does nothing.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    stateName_.clear();
    stateTime_ = 0.f;
    if (controller_) {
        if (const AnimatorState* s = controller_->DefaultState()) Enter(*s, 0.f);
    }
}

bool Animator::SetController(std::string_view controllerName) {
    auto found = AnimatorController::Find(controllerName);
    if (!found) {
        Log::Error("animator on '", name(), "': no animator controller named '", controllerName, "'");
        return false;
    }
    SetController(std::move(found));
    return true;
}

void Animator::SetTrigger(const std::string& name) {
    if (triggers.insert(name).second) settled_ = false;
}

void Animator::ResetTrigger(const std::string& name) {
    if (triggers.erase(name) > 0) settled_ = false;
}

void Animator::SetBool(const std::string& name, bool value) {
    auto [it, added] = bools.try_emplace(name, value);
    if (!added && it->second == value) return;
    it->second = value;
    settled_ = false;
}

void Animator::SetFloat(const std::string& name, float value) {
    auto [it, added] = floats.try_emplace(name, value);
    // Bitwise: a NaN set again is no change, and −0 to 0 is one a condition cannot tell, but counting it is safe.
    if (!added && std::memcmp(&it->second, &value, sizeof value) == 0) return;
    it->second = value;
    settled_ = false;
}

void Animator::SetInteger(const std::string& name, int value) {
    auto [it, added] = ints.try_emplace(name, value);
    if (!added && it->second == value) return;
    it->second = value;
    settled_ = false;
}

bool Animator::GetBool(const std::string& key) const {
    auto it = bools.find(key);
    return it != bools.end() && it->second;
}

float Animator::GetFloat(const std::string& key) const {
    auto it = floats.find(key);
    return it == floats.end() ? 0.f : it->second;
}

int Animator::GetInteger(const std::string& key) const {
    auto it = ints.find(key);
    return it == ints.end() ? 0 : it->second;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    const AnimatorState* s = controller_ ? controller_->FindState(stateName) : nullptr;
    if (!s) {
        Log::Error("animator on '", name(), "': no state named '", stateName, "'");
        return;
    }
    Enter(*s, normalizedTime);
}

const AnimatorState* Animator::CurrentState() const {
    if (!controller_) return nullptr;
    const auto& states = controller_->states;
    if (stateIndex_ < states.size() && states[stateIndex_].name == stateName_) return &states[stateIndex_];
    return controller_->FindState(stateName_);
}

float Animator::NormalizedTimeIn(const AnimatorState& s) const {
    // Avoids a division by zero: a state without length counts as played to its end, so an exit
    // time of 1 is already reached.
    if (s.duration <= 0.f) return 1.f;
    float t = stateTime_ / s.duration;
    return s.loop ? t : std::min(t, 1.f);
}

float Animator::normalizedTime() const {
    const AnimatorState* s = CurrentState();
    return s ? NormalizedTimeIn(*s) : 0.f;
}

void Animator::Enter(const AnimatorState& state, float normalizedTime) {
    stateName_ = state.name;
    // The subtraction is valid only for an element of controller_->states, so callers pass what
    // FindState or DefaultState returned, never a copy.
    stateIndex_ = controller_ ? static_cast<std::size_t>(&state - controller_->states.data()) : 0;
    // Negative starts become 0, but there is no upper limit: 1.5 on a 2-second state starts at 3
    // seconds.
    stateTime_ = std::max(0.f, normalizedTime) * state.duration;
    settled_ = false;
    onStateEntered.Invoke(state.name);
    // Starting from −1 lets an event at time 0 pass the strict lower bound. Playing a 2-second
    // state from 0.5 raises its events at 0, 0.25 and 0.5 here, and the next Advance goes on from
    // 1 second without repeating the last.
    RaiseEvents(state, -1.f, stateTime_);
}

bool Animator::Holds(const AnimatorTransition& t, const AnimatorState& current) const {
    if (t.exitTime >= 0.f && NormalizedTimeIn(current) < t.exitTime) return false;
    // All conditions must hold, so a transition without conditions depends on its exit time alone.
    for (const auto& c : t.conditions) {
        bool ok = false;
        switch (c.kind) {
            case AnimatorCondition::Kind::Trigger:
                ok = triggers.count(c.parameter) > 0;
                break;
            case AnimatorCondition::Kind::BoolTrue:
                ok = GetBool(c.parameter);
                break;
            case AnimatorCondition::Kind::BoolFalse:
                ok = !GetBool(c.parameter);
                break;
            case AnimatorCondition::Kind::FloatGreater:
                ok = GetFloat(c.parameter) > c.threshold;
                break;
            case AnimatorCondition::Kind::FloatLess:
                ok = GetFloat(c.parameter) < c.threshold;
                break;
            case AnimatorCondition::Kind::IntEquals:
                ok = GetInteger(c.parameter) == static_cast<int>(std::lround(c.threshold));
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// The span leaves out fromTime and includes toTime, so an event on the border of two updates is
// raised once. In a looping 2-second state going from 1.8 to 2.2, plays 0 and 1 are searched: an
// event at 0.95 falls at 1.9 and one at 0.05 at 2.1, so both are raised. Within a play, events
// follow list order, not time.
void Animator::RaiseEvents(const AnimatorState& state, float fromTime, float toTime) {
    if (state.events.empty() || state.duration <= 0.f || toTime <= fromTime) return;
    const float d = state.duration;
    int firstPlay = std::max(0, static_cast<int>(std::floor(fromTime / d)));
    int lastPlay = state.loop ? static_cast<int>(std::floor(toTime / d)) : 0;
    for (int k = firstPlay; k <= lastPlay; ++k) {
        for (const auto& e : state.events) {
            float at = (static_cast<float>(k) + e.normalizedTime) * d;
            if (at > fromTime && at <= toTime) onAnimationEvent.Invoke(e.name);
        }
    }
}

const AnimatorTransition* Animator::FindTransition(const AnimatorState& current, float& nextExitTime) const {
    // At most one transition per update: those from any state first, then those from this state.
    nextExitTime = std::numeric_limits<float>::infinity();
    const float now = NormalizedTimeIn(current);
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : controller_->transitions) {
            // Leaving out the playing state keeps an any-state transition on a bool that stays
            // true from restarting its target at every update.
            bool applies =
                pass == 0 ? (t.from.empty() && t.to != stateName_) : (!t.from.empty() && t.from == stateName_);
            if (!applies) continue;
            if (Holds(t, current)) return &t;
            // Only exit times still ahead matter here: a transition past its own failed on a
            // parameter, and changing that clears settled_. With 0.5 and 0.8 both ahead, the
            // result is 0.5.
            if (t.exitTime >= 0.f && now < t.exitTime) nextExitTime = std::min(nextExitTime, t.exitTime);
        }
    }
    return nullptr;
}

void Animator::Advance(float dt) {
    const AnimatorState* current = CurrentState();
    if (!current) return;

    // What decides a transition is the parameters, the state playing and how far it has played: while none of
    // them has changed since nothing held, nothing will.
    if (!settled_ || NormalizedTimeIn(*current) >= settledUntil_) {
        float nextExitTime = 0.f;
        const AnimatorTransition* taken = FindTransition(*current, nextExitTime);
        // Has to come before Enter, which clears settled_ again so that the new state's
        // transitions are looked at in the next update.
        settled_ = taken == nullptr;
        settledUntil_ = nextExitTime;
        if (taken) {
            if (const AnimatorState* next = controller_->FindState(taken->to)) {
                // Used triggers are erased before Enter, so one that a listener sets again during
                // the entry is kept for a later update.
                for (const auto& c : taken->conditions) {
                    if (c.kind == AnimatorCondition::Kind::Trigger) triggers.erase(c.parameter);
                }
                Enter(*next, 0.f);
                current = next;
            } else {
                // The triggers stay set and settled_ stays false, so the same transition is tried
                // and logged again while it holds.
                Log::Error("animator on '", name(), "': transition to a missing state '", taken->to, "'");
            }
        }
    }

    const float step = dt * speed;
    const float before = stateTime_;
    stateTime_ += step;
    RaiseEvents(*current, before, stateTime_);
    // The distance follows the step, not dt: at 1.4 units per second, speed 2 and a dt of 0.5, the
    // move is 1.4 units.
    if (applyRootMotion && current->rootMotionSpeed != 0.f && step != 0.f) {
        Transform& t = transform();
        t.SetPosition(t.position() + t.forward() * (current->rootMotionSpeed * step));
    }
}

void Animator::OnEnable() { Engine::Current().System<AnimatorSystem>().Register(*this); }

void Animator::OnDisable() {
    if (auto* s = Engine::Current().FindSystem<AnimatorSystem>()) s->Unregister(*this);
}

void Animator::RemapRefs(const CloneMap& map) {
    onStateEntered.RemapRefs(map);
    onAnimationEvent.RemapRefs(map);
}

// --- system --------------------------------------------------------------------------------------------------

void AnimatorSystem::Register(Animator& a) {
    for (auto& r : animators) {
        // Listed twice, an animator would advance twice in each frame.
        if (r.Get() == &a) return;
    }
    animators.emplace_back(&a);
}

void AnimatorSystem::Unregister(Animator& a) {
    std::erase_if(animators, [&](const Ref<Animator>& r) { return !r || r.Get() == &a; });
}

void AnimatorSystem::Update(float dt, float unscaledDt) {
    std::erase_if(animators, [](const Ref<Animator>& r) { return !r; });
    for (const auto& ref : walk.Of(animators)) {  // a copy: a state event may enable or disable animators
        Animator* a = ref.Get();
        // Listeners of an animator earlier in the walk may have disabled or destroyed this one,
        // which the copy still lists.
        if (!a || !a->isActiveAndEnabled() || a->IsDestroyPending()) continue;
        if (a->cullingMode == AnimatorCullingMode::CullCompletely && Animator::visibilityTest &&
            !Animator::visibilityTest(a->gameObject())) {
            continue;
        }
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDt : dt);
    }
}

}  // namespace Tavrix::Platform
