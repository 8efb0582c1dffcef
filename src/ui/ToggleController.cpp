/*
 * Slides a switch between two looks and reports the change when the slide ends. Switching only
 * sets a flag; Update then calls Toggle each frame, and StopSwitching flips isOn once t has passed
 * 1. Until then isOn still holds the old state, which Toggle uses as its starting look. SetIsOn
 * skips the animation and the event.
 */
#include "ui/ToggleController.h"

#include "platform/core/Time.h"
#include "platform/widgets/CanvasGroup.h"

namespace Tavrix {

void ToggleController::Awake() { MeasureKnob(); }

void ToggleController::MeasureKnob() {
    Platform::SceneObject* knob = handle.Get();
    handleTransform = knob ? knob->GetComponent<Platform::RectTransform>() : nullptr;
    handleSize = handleTransform ? handleTransform->width() : 0.f;
    const float width = toggle ? toggle->width() : 0.f;
    // With a track 120 wide, a knob of 40 and an offset of 8, the knob rests at 60 - 20 - 8 = 32
    // when on and at -32 when off.
    onPosX_ = 0.5f * width - 0.5f * handleSize - handleOffset;
    offPosX_ = -onPosX_;
}

void ToggleController::Start() { DrawState(isOn); }

void ToggleController::Update() {
    if (switching_) Toggle(isOn);
}

void ToggleController::SetIconAlpha(Platform::SceneObject* icon, float alpha) {
    if (!icon) return;
    if (!icon->activeSelf()) icon->SetActive(true);
    // The last steps can carry t past 1, which would make 1 - t negative, hence the clamp.
    if (auto* group = icon->GetComponent<Platform::CanvasGroup>()) group->alpha = Platform::Clamp01(alpha);
}

void ToggleController::Toggle(bool toggleStatus) {
    const float step = speed * Platform::Time::deltaTime();
    const Platform::Color from = toggleStatus ? onColorBg : offColorBg;
    const Platform::Color to = toggleStatus ? offColorBg : onColorBg;

    // t grows four times per call, so at speed 1 the slide takes about a quarter of a second, and
    // each part is drawn slightly further along than the one before.
    t += step;
    if (Platform::Image* bg = toggleBgImage.Get()) bg->color = Platform::Lerp(from, to, t);

    t += step;
    SetIconAlpha((toggleStatus ? onIcon : offIcon).Get(), 1.f - t);
    t += step;
    SetIconAlpha((toggleStatus ? offIcon : onIcon).Get(), t);

    t += step;
    if (Platform::RectTransform* knob = handleTransform.Get()) {
        const float fromX = toggleStatus ? onPosX_ : offPosX_;
        const float toX = toggleStatus ? offPosX_ : onPosX_;
        knob->SetAnchoredPosition({Platform::Lerp(fromX, toX, t), knob->anchoredPosition().y});
    }
    StopSwitching();
}

// A second press during the slide changes nothing, as the flag is already set and t runs on.
void ToggleController::Switching() { switching_ = true; }

void ToggleController::StopSwitching() {
    // The flag, t and isOn are settled before the event goes out, so a listener sees the new state
    // and may call SetIsOn without having it overwritten here.
    if (t <= 1.f) return;
    switching_ = false;
    t = 0.f;
    isOn = !isOn;
    DoYourStaff();
}

void ToggleController::DoYourStaff() { onChangeEvent.Invoke(isOn); }

void ToggleController::SetIsOn(bool on) {
    switching_ = false;
    t = 0.f;
    isOn = on;
    DrawState(on);
}

void ToggleController::DrawState(bool on) {
    // SetIsOn is public and may come before Awake, so the knob is measured here if that has not
    // happened yet.
    if (!handleTransform) MeasureKnob();
    if (Platform::Image* bg = toggleBgImage.Get()) bg->color = on ? onColorBg : offColorBg;
    SetIconAlpha(onIcon.Get(), on ? 1.f : 0.f);
    SetIconAlpha(offIcon.Get(), on ? 0.f : 1.f);
    if (Platform::RectTransform* knob = handleTransform.Get()) {
        knob->SetAnchoredPosition({on ? onPosX_ : offPosX_, knob->anchoredPosition().y});
    }
}

void ToggleController::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(toggleBgImage);
    map.Remap(toggle);
    map.Remap(handle);
    map.Remap(onIcon);
    map.Remap(offIcon);
    map.Remap(handleTransform);
}

}  // namespace Tavrix
