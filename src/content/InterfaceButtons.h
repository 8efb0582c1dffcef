#pragma once
// What each interface button does: the scene editor's on-click wiring, in code.
namespace Tavrix {
class UIManager;
}
namespace Tavrix::Platform {
class SceneObject;
}

namespace Tavrix::Content {

// Wires every button below `interfaceRoot` whose action the interface manager offers, plus the click sound and the
// first-press report on every button.
void WireInterfaceButtons(UIManager& manager, Platform::SceneObject& interfaceRoot);

}  // namespace Tavrix::Content
