#pragma once
// A button: onClick is raised when it is clicked while interactable.
#include "platform/widgets/Selectable.h"
#include "platform/widgets/WidgetEvent.h"

namespace Tavrix::Platform {

class Button final : public SelectableOf<Button> {
public:
    WidgetEvent<> onClick;

    // What a click does; nothing when the button is not interactable.
    void Click();

    void OnPointerClick(const PointerEvent& e) override;
    void RemapRefs(const CloneMap& map) override;
};

}  // namespace Tavrix::Platform
