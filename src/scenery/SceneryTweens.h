#pragma once
// Colour tweens of sprite renderers: the decals and the hazard zones flash the crossing marking this way.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

namespace Tavrix {

inline Platform::Tweener TweenSpriteColor(Platform::SpriteRenderer& sprite, Platform::Color to, float seconds) {
    Platform::Ref<Platform::SpriteRenderer> ref(&sprite);
    auto tween = Platform::Tween::To([ref]() { return ref ? ref->color : Platform::Color::White(); },
                                     [ref](Platform::Color c) {
                                         if (Platform::SpriteRenderer* s = ref.Get()) s->color = c;
                                     },
                                     to, seconds);
    tween.SetTarget(&sprite);
    return tween;
}

}  // namespace Tavrix
