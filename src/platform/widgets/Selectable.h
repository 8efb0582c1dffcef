#pragma once
// The base of what a pointer can press (Button, Toggle, Slider). A press goes to the top-most graphic under the
// pointer that catches presses, then to the nearest selectable on that object or above it: a non-interactable one
// swallows it, so a covering panel or a disabled button is never pressed through.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/PointerEvents.h"

namespace Tavrix::Platform {

// Tints of the target graphic, multiplied into its colour when drawn.
struct ColorBlock {
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // empty: the graphic on its own object
    ColorBlock colors;

    Graphic* TargetGraphic() const;

    // Its own flag, enabled on an active object, and every canvas group above allowing interaction.
    bool IsInteractable() const;
    bool isPressed() const { return pressedBy > 0; }
    Color CurrentTint() const;

    // From the widget system.
    virtual void OnPointerDown(const PointerEvent& e) { (void)e; }
    virtual void OnPointerUp(const PointerEvent& e) { (void)e; }
    // Down and up on this selectable, with no drag between.
    virtual void OnPointerClick(const PointerEvent& e) { (void)e; }

    void RemapRefs(const CloneMap& map) override;

protected:
    Selectable() = default;
    Selectable(const Selectable& other);

private:
    friend class WidgetSystem;
    int pressedBy = 0;
};

template <class T>
class SelectableOf : public Selectable {
public:
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

}  // namespace Tavrix::Platform
