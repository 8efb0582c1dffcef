#pragma once
// Tween shortcuts for interface elements; each targets the component it changes, so destroying it ends the tween.
#include "platform/tween/Tween.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"

namespace Tavrix::Platform::Tween {

Tweener AnchorPos(RectTransform& rect, Vec2 anchoredPosition, float duration);
Tweener AnchorPosX(RectTransform& rect, float x, float duration);
Tweener AnchorPosY(RectTransform& rect, float y, float duration);
Tweener SizeDelta(RectTransform& rect, Vec2 sizeDelta, float duration);
Tweener ColorTo(Graphic& graphic, Platform::Color color, float duration);
// The colour's alpha only.
Tweener Fade(Graphic& graphic, float alpha, float duration);
Tweener Fade(CanvasGroup& group, float alpha, float duration);
Tweener FillAmount(Image& image, float fillAmount, float duration);

}  // namespace Tavrix::Platform::Tween
