/*
 * Fills and searches the lists of states and transitions that animators read. The building methods
 * return the controller so that calls can be chained, and OnTrigger, WhenBool and AfterState all
 * end in AddTransition, which keeps call order and does not check that the named states exist.
 * Register makes an empty controller to fill, and Find later gives shared, read-only access by
 * name.
 */
#include "platform/widgets/AnimatorController.h"

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"

namespace Tavrix::Platform {

AnimatorController& AnimatorController::AddState(std::string stateName, float duration, bool loop,
                                                 float rootMotionSpeed) {
    AnimatorState s;
    s.name = std::move(stateName);
    s.duration = duration;
    s.loop = loop;
    s.rootMotionSpeed = rootMotionSpeed;
    states.push_back(std::move(s));
    return *this;
}

AnimatorController& AnimatorController::AddEvent(std::string_view stateName, float normalizedTime,
                                                 std::string eventName) {
    // The state must have been added before: a name not in the list adds no event and logs
    // nothing.
    for (auto& s : states) {
        if (s.name == stateName) s.events.push_back({normalizedTime, std::move(eventName)});
    }
    return *this;
}

AnimatorController& AnimatorController::OnTrigger(std::string trigger, std::string from, std::string to) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions.push_back({AnimatorCondition::Kind::Trigger, std::move(trigger), 0.f});
    return AddTransition(std::move(t));
}

AnimatorController& AnimatorController::WhenBool(std::string parameter, bool value, std::string from, std::string to) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    // The wanted value is stored in the kind. As an unset bool reads false, a BoolFalse condition
    // holds even before the parameter is first set.
    t.conditions.push_back(
        {value ? AnimatorCondition::Kind::BoolTrue : AnimatorCondition::Kind::BoolFalse, std::move(parameter), 0.f});
    return AddTransition(std::move(t));
}

AnimatorController& AnimatorController::AfterState(std::string from, std::string to, float exitTime) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    // No condition is added, so time alone decides: with an exit time of 1, a 0.6-second state can
    // be left once it has played 0.6 seconds.
    t.exitTime = exitTime;
    return AddTransition(std::move(t));
}

AnimatorController& AnimatorController::AddTransition(AnimatorTransition transition) {
    transitions.push_back(std::move(transition));
    return *this;
}

const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
    for (const auto& s : states) {
        if (s.name == stateName) return &s;
    }
    return nullptr;
}

const AnimatorState* AnimatorController::DefaultState() const {
    // A default that names no state falls back to the first one, as an empty default does; the
    // result is null only when there are no states.
    if (const AnimatorState* s = FindState(defaultState); s && !defaultState.empty()) return s;
    return states.empty() ? nullptr : &states.front();
}

AnimatorController& AnimatorController::Register(const std::string& name) {
    // Starts without states, so fill it before giving it to an animator, which enters the default
    // state as soon as it is set.
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    return Resources::Store().Add<AnimatorController>(name, std::move(c));
}

std::shared_ptr<const AnimatorController> AnimatorController::Find(std::string_view name) {
    if (!Engine::HasCurrent()) return nullptr;
    return Resources::Store().FindShared<AnimatorController>(name);
}

}  // namespace Tavrix::Platform
