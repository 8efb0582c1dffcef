#pragma once
// A toggle: on or off, flipped by a click; `graphic` (the check mark) shows while it is on. Toggles of one group
// are exclusive: turning one on turns the others off, and unless the group allows it the one that is on cannot be
// switched off by a click.
#include <vector>

#include "platform/widgets/Selectable.h"
#include "platform/widgets/WidgetEvent.h"

namespace Tavrix::Platform {

class ToggleGroup;

class Toggle final : public SelectableOf<Toggle> {
public:
    Ref<Graphic> graphic;
    WidgetEvent<bool> onValueChanged;

    ToggleGroup* group() const { return group_.Get(); }
    // Joins `g` (leaving the group it was in); null leaves any group.
    void SetGroup(ToggleGroup* g);

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // Shows the check mark exactly while on (the widget system does it whenever VisualsCurrent is false).
    void UpdateVisuals() const;
    bool VisualsCurrent() const;

    void OnPointerClick(const PointerEvent& e) override;
    void RemapRefs(const CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool on, bool notify);
    Ref<ToggleGroup> group_;
    bool isOn_ = false;
};

class ToggleGroup final : public ComponentOf<ToggleGroup> {
public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> toggles() const;
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void Register(Toggle& t);
    void Unregister(Toggle& t);
    void TurnOthersOff(const Toggle& on);
    std::vector<Ref<Toggle>> members;
};

}  // namespace Tavrix::Platform
