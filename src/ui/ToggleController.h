#pragma once
// A two-state switch of the settings screen: a coloured track, a knob that slides from one end to the other and an
// icon for each state. A press animates it to the other state; once the knob arrives the switch flips and raises
// onChangeEvent with its new state.
//
// Each switch keeps its own animation progress: two switches pressed together each run their own animation, and
// one finishing does not reset the other.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/WidgetEvent.h"

namespace Tavrix {

// The switch's change event: one bool, the new state.
using MyEvent = Platform::WidgetEvent<bool>;

class ToggleController : public Platform::ComponentOf<ToggleController> {
public:
    bool isOn = false;
    Platform::Color onColorBg = Platform::Color::Hex(0x2ec27e);
    Platform::Color offColorBg = Platform::Color::Hex(0xdfe3ee);
    Platform::Ref<Platform::Image> toggleBgImage;
    Platform::Ref<Platform::RectTransform> toggle;
    Platform::Ref<Platform::SceneObject> handle;
    float handleOffset = 8.f;
    Platform::Ref<Platform::SceneObject> onIcon;
    Platform::Ref<Platform::SceneObject> offIcon;
    float speed = 1.f;  // animation progress per second, four steps a frame
    MyEvent onChangeEvent;

    // One animation step from the look of `toggleStatus` towards the other look.
    void Toggle(bool toggleStatus);
    // The press: animate to the other state.
    void Switching();
    // Ends the animation once it is complete: the switch flips and reports its new state.
    void StopSwitching();
    void DoYourStaff();
    // Puts the switch in `on` at once, with its look and no event (the saved state drawn when the screen opens).
    void SetIsOn(bool on);

    bool switching() const { return switching_; }
    float progress() const { return t; }
    float onPosX() const { return onPosX_; }
    float offPosX() const { return offPosX_; }

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void MeasureKnob();
    void DrawState(bool on);
    void SetIconAlpha(Platform::SceneObject* icon, float alpha);

    Platform::Ref<Platform::RectTransform> handleTransform;
    float handleSize = 0.f, onPosX_ = 0.f, offPosX_ = 0.f;
    float t = 0.f;
    bool switching_ = false;
};

}  // namespace Tavrix
