/*
 * Holds an on/off state and, through ToggleGroup, keeps a group's active toggles exclusive. State
 * changes go through Set, which asks the group whether switching off is allowed, then turns the
 * others off before raising its own event. Toggles belong to the group's list only while enabled,
 * so disabled ones do not count.
 */
#include "platform/widgets/Toggle.h"

#include <algorithm>

#include "platform/core/ObjectTemplate.h"

namespace Tavrix::Platform {

void Toggle::Awake() { UpdateVisuals(); }

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.Get()) {
        // Registering comes first: when the others are turned off, they look in the group's list
        // for another toggle that is on.
        g->Register(*this);
        if (isOn_) g->TurnOthersOff(*this);
    }
    UpdateVisuals();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.Get()) g->Unregister(*this);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (g == group_.Get()) return;
    if (ToggleGroup* old = group_.Get()) old->Unregister(*this);
    group_ = Ref<ToggleGroup>(g);
    if (g && isActiveAndEnabled()) {
        g->Register(*this);
        if (isOn_) g->TurnOthersOff(*this);
    }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
// Silences only this toggle's own event; others that the group turns off still raise theirs.
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    ToggleGroup* g = group_.Get();
    if (!on && g && !g->allowSwitchOff && isOn_ && isActiveAndEnabled()) {
        // The last one on in a group that must keep one on stays on, unless another took its place.
        bool another = false;
        for (Toggle* t : g->toggles()) another = another || (t != this && t->isOn());
        if (!another) return;
    }
    if (isOn_ == on) return;
    // Set before the others go off, since a group that must keep one on lets them go only if this
    // one already counts as on.
    isOn_ = on;
    UpdateVisuals();
    if (on && g && isActiveAndEnabled()) g->TurnOthersOff(*this);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateVisuals() const {
    // Hides the mark through its alpha, leaving the object itself active.
    if (Graphic* check = graphic.Get()) check->rendererAlpha = isOn_ ? 1.f : 0.f;
}

bool Toggle::VisualsCurrent() const {
    const Graphic* check = graphic.Get();
    return !check || check->rendererAlpha == (isOn_ ? 1.f : 0.f);
}

void Toggle::OnPointerClick(const PointerEvent& e) {
    (void)e;
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::RemapRefs(const CloneMap& map) {
    Selectable::RemapRefs(map);
    map.Remap(graphic);
    map.Remap(group_);
    onValueChanged.RemapRefs(map);
}

// --- group ---------------------------------------------------------------------------------------------------

void ToggleGroup::Register(Toggle& t) {
    for (auto& m : members) {
        // Keeps each toggle in the list once, however often it registers.
        if (m.Get() == &t) return;
    }
    members.emplace_back(&t);
}

void ToggleGroup::Unregister(Toggle& t) {
    // Also sweeps out references whose toggle no longer exists.
    std::erase_if(members, [&](const Ref<Toggle>& m) { return !m || m.Get() == &t; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    // A separate list, so listeners that register or unregister toggles during a loop do not
    // disturb it.
    std::vector<Toggle*> out;
    for (auto& m : members) {
        if (Toggle* t = m.Get()) out.push_back(t);
    }
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    auto all = toggles();
    return std::any_of(all.begin(), all.end(), [](Toggle* t) { return t->isOn(); });
}

void ToggleGroup::TurnOthersOff(const Toggle& on) {
    for (Toggle* t : toggles()) {
        if (t != &on && t->isOn()) t->SetIsOn(false);
    }
}

void ToggleGroup::SetAllTogglesOff() {
    bool allow = allowSwitchOff;
    // Lifted for the loop, since the last toggle on would otherwise refuse to go off; the group's
    // own setting is restored afterwards.
    allowSwitchOff = true;
    for (Toggle* t : toggles()) t->SetIsOn(false);
    allowSwitchOff = allow;
}

}  // namespace Tavrix::Platform
