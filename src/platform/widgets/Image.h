#pragma once
// An image: a sprite (or a plain rectangle) tinted by its colour; a Filled image shows only part of itself.
#include <string_view>

#include "platform/widgets/Graphic.h"
#include "platform/widgets/Sprite.h"

namespace Tavrix::Platform {

enum class ImageType { Simple, Filled };
// Origins: Horizontal 0 = left, 1 = right; Vertical 0 = bottom, 1 = top; Radial360 0 = bottom, 1 = right,
// 2 = top, 3 = left.
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public GraphicOf<Image> {
public:
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // How much of a Filled image shows, 0 … 1; values outside are clamped.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    // The sprite registered under `name`; unknown names leave the sprite unchanged (logged).
    void SetSprite(std::string_view name);
    // The element takes the sprite's size.
    void SetNativeSize();

private:
    float fillAmount_ = 1.f;
};

}  // namespace Tavrix::Platform
