/*
 * Decides whether a pressable widget responds and which tint it shows, both worked out afresh on
 * each call from the current flags and groups.
 */
#include "platform/widgets/Selectable.h"

#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/widgets/CanvasGroup.h"

namespace Tavrix::Platform {

// pressedBy is left out, so a copy of a pressed widget starts unpressed.
Selectable::Selectable(const Selectable& other)
    : Component(other), interactable(other.interactable), targetGraphic(other.targetGraphic), colors(other.colors) {}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

Color Selectable::CurrentTint() const {
    // Checked first, so a widget disabled during a press shows the disabled tint.
    if (!IsInteractable()) return colors.disabledColor;
    return isPressed() ? colors.pressedColor : colors.normalColor;
}

void Selectable::RemapRefs(const CloneMap& map) { map.Remap(targetGraphic); }

}  // namespace Tavrix::Platform
