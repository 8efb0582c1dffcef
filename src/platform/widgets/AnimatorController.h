#pragma once
// An animator controller: named states and the transitions between them, as data. Content builds one per
// animation set and registers it in Resources by name; animators that use it read it, never change it.
//
//   auto& c = AnimatorController::Register("Pedestrian");
//   c.AddState("Idle", 1.f).AddState("Walk", 1.f, true, 1.4f).AddState("Jump", 0.6f, false);
//   c.WhenBool("move", true, "Idle", "Walk").WhenBool("move", false, "Walk", "Idle");
//   c.OnTrigger("move", "", "Walk");            // "" = from any state
//   c.WhenBool("jump", true, "", "Jump").AfterState("Jump", "Walk");
//
// Transitions are tried in the order added, those from any state first, and the first whose conditions all hold
// is taken (at most one per update); a trigger it uses is consumed. A transition from any state never goes to the
// state already playing.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrix::Platform {

struct AnimatorState {
    std::string name;
    float duration = 1.f;  // seconds of one play at speed 1
    bool loop = true;
    float rootMotionSpeed = 0.f;  // units per second forward, for animators with root motion on
    // Named events raised as the state's normalized time passes them (0 … 1 of each play).
    struct Event {
        float normalizedTime = 0.f;
        std::string name;
    };
    std::vector<Event> events;
};

struct AnimatorCondition {
    enum class Kind { Trigger, BoolTrue, BoolFalse, FloatGreater, FloatLess, IntEquals };
    Kind kind = Kind::Trigger;
    std::string parameter;
    float threshold = 0.f;
};

struct AnimatorTransition {
    std::string from;  // empty: any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1.f;  // ≥ 0: only once the state's normalized time reaches it
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // the first state when empty

    AnimatorController& AddState(std::string stateName, float duration = 1.f, bool loop = true,
                                 float rootMotionSpeed = 0.f);
    AnimatorController& AddEvent(std::string_view stateName, float normalizedTime, std::string eventName);
    AnimatorController& OnTrigger(std::string trigger, std::string from, std::string to);
    AnimatorController& WhenBool(std::string parameter, bool value, std::string from, std::string to);
    // When a state has played to `exitTime` (1 = its end).
    AnimatorController& AfterState(std::string from, std::string to, float exitTime = 1.f);
    AnimatorController& AddTransition(AnimatorTransition transition);

    const AnimatorState* FindState(std::string_view stateName) const;
    const AnimatorState* DefaultState() const;

    // Makes a controller registered under `name` in the current engine's resources.
    static AnimatorController& Register(const std::string& name);
    static std::shared_ptr<const AnimatorController> Find(std::string_view name);
};

}  // namespace Tavrix::Platform
