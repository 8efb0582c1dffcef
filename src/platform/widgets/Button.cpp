/*
 * Raises onClick for pointer clicks and for direct calls to Click, both through the same
 * interactability check.
 */
#include "platform/widgets/Button.h"

namespace Tavrix::Platform {

void Button::Click() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEvent& e) {
    (void)e;
    Click();
}

void Button::RemapRefs(const CloneMap& map) {
    Selectable::RemapRefs(map);
    onClick.RemapRefs(map);
}

}  // namespace Tavrix::Platform
