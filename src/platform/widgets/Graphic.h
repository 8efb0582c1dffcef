#pragma once
// What an interface element draws (Image, Text): a colour and whether it catches presses.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::White();
    // Catches pointer presses (and so blocks whatever is below it).
    bool raycastTarget = true;
    // Faded by its owner (a toggle's check mark), multiplied into the drawn alpha; 0 also stops it catching presses.
    float rendererAlpha = 1.f;

    RectTransform* rectTransform() const;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    void Awake() override;
};

// The base of concrete graphics: gives them copying.
template <class T>
class GraphicOf : public Graphic {
public:
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

}  // namespace Tavrix::Platform
