/*
 * Sets an image's fill, sprite and native size.
 */
#include "platform/widgets/Image.h"

#include "platform/widgets/RectTransform.h"

namespace Tavrix::Platform {

void Image::SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

void Image::SetSprite(std::string_view name) {
    if (auto found = Sprite::Find(name)) sprite = std::move(found);
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    // Changes sizeDelta by the missing size only: for a 100-wide sprite, a rect of 300 and a
    // sizeDelta of 50, it becomes −150.
    rt->sizeDelta = sprite->size - rt->rect().size() + rt->sizeDelta.value();
}

}  // namespace Tavrix::Platform
