#pragma once
// An animator: plays the states of its controller, driven by triggers, bools, floats and ints by name, as the
// controller's transitions say. With root motion on, a state with a root-motion speed (a walk) moves the object
// forward (its Transform's forward) by speed × time each update.
//
// Animators are updated once per frame after Update, sequences and delayed calls (with the tweens), on scaled
// time or, with UnscaledTime, real time. Parameters need no declaring: an unset bool reads false, a trigger stays
// set until a transition uses it or ResetTrigger.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/ListSnapshot.h"
#include "platform/core/Ref.h"
#include "platform/widgets/AnimatorController.h"
#include "platform/widgets/WidgetEvent.h"

namespace Tavrix::Platform {

enum class AnimatorUpdateMode { Normal, UnscaledTime };
enum class AnimatorCullingMode { AlwaysAnimate, CullCompletely };

class Animator final : public ComponentOf<Animator> {
public:
    std::string avatar;  // the rig the animation set is made for; kept for the renderer
    bool applyRootMotion = false;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // CullCompletely: no update at all while `visibilityTest` says the object is not seen.
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    float speed = 1.f;

    WidgetEvent<std::string> onStateEntered;
    WidgetEvent<std::string> onAnimationEvent;

    // Starts the controller's default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    // By resource name; false (logged) when there is none.
    bool SetController(std::string_view controllerName);
    const AnimatorController* controller() const { return controller_.get(); }

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const { return triggers.count(name) > 0; }
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;

    // Jumps to a state; unknown names are logged and ignored.
    void Play(std::string_view stateName, float normalizedTime = 0.f);
    const std::string& currentStateName() const { return stateName_; }
    bool IsInState(std::string_view name) const { return stateName_ == name; }
    // Plays of the current state so far (1.5 = one and a half; a state that does not loop holds at its end).
    float normalizedTime() const;
    float stateTime() const { return stateTime_; }

    // Advances by `dt` seconds (the animator system calls it).
    void Advance(float dt);

    // The render facility tells which objects are on screen, for CullCompletely; unset: everything is.
    static std::function<bool(const SceneObject&)> visibilityTest;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void RemapRefs(const CloneMap& map) override;

private:
    bool Holds(const AnimatorTransition& t, const AnimatorState& current) const;
    // The transition this update takes, if any; when none, how far the state must play before one could hold
    // with the parameters as they are.
    const AnimatorTransition* FindTransition(const AnimatorState& current, float& nextExitTime) const;
    void Enter(const AnimatorState& state, float normalizedTime);
    void RaiseEvents(const AnimatorState& state, float fromTime, float toTime);
    // The controller's entry for the state playing, or null.
    const AnimatorState* CurrentState() const;
    float NormalizedTimeIn(const AnimatorState& state) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::string stateName_;
    float stateTime_ = 0.f;
    // Where the playing state sits in the controller's list (checked by name before use).
    std::size_t stateIndex_ = 0;
    // No transition held when last looked for, and none can until a parameter changes, another state is
    // entered, or the state plays to `settledUntil_` (its normalized time).
    bool settled_ = false;
    float settledUntil_ = 0.f;
    std::set<std::string> triggers;
    std::map<std::string, bool, std::less<>> bools;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, int, std::less<>> ints;
};

class AnimatorSystem final : public EngineSystem {
public:
    int Order() const override { return 5; }  // after the tweens (0), which may set parameters
    void Update(float dt, float unscaledDt) override;
    void Register(Animator& a);
    void Unregister(Animator& a);

private:
    std::vector<Ref<Animator>> animators;
    ListSnapshot<Ref<Animator>> walk;
};

}  // namespace Tavrix::Platform
