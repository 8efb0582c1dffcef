/*
 * Builds tweens that drive one value of an interface component towards a given end. The public
 * functions supply a getter and a setter for their value; OnComponent wraps both so that they
 * reach the component through a Ref, hands them to To, and names the component as the tween's
 * target.
 */
#include "platform/widgets/WidgetTweens.h"

namespace Tavrix::Platform::Tween {
namespace {

// A value of a component, read and written while the component lives; the tween targets it.
template <class T, class C, class Get, class Set>
Tweener OnComponent(C& component, T end, float duration, Get get, Set set) {
    // The tween can outlive the component, so the closures hold a Ref and look it up at each call;
    // a plain reference would dangle. Once the component is gone, reads give T{} and writes do
    // nothing.
    Ref<C> ref(&component);
    std::function<T()> getter = [ref, get]() -> T {
        if (C* c = ref.Get()) return get(*c);
        return T{};
    };
    std::function<void(T)> setter = [ref, set](T v) {
        if (C* c = ref.Get()) set(*c, v);
    };
    return To(std::move(getter), std::move(setter), end, duration).SetTarget(&component);
}

}  // namespace

Tweener AnchorPos(RectTransform& rect, Vec2 anchoredPosition, float duration) {
    return OnComponent<Vec2>(
        rect, anchoredPosition, duration, [](RectTransform& r) { return r.anchoredPosition(); },
        [](RectTransform& r, Vec2 v) { r.SetAnchoredPosition(v); });
}

Tweener AnchorPosX(RectTransform& rect, float x, float duration) {
    return OnComponent<float>(
        rect, x, duration, [](RectTransform& r) { return r.anchoredPosition().x; },
        [](RectTransform& r, float v) {
            // y is read afresh at each write, so a tween of y running at the same time keeps its
            // progress: with y now 40, a step to x = 12 writes {12, 40}.
            r.SetAnchoredPosition({v, r.anchoredPosition().y});
        });
}

Tweener AnchorPosY(RectTransform& rect, float y, float duration) {
    return OnComponent<float>(
        rect, y, duration, [](RectTransform& r) { return r.anchoredPosition().y; },
        [](RectTransform& r, float v) {
            r.SetAnchoredPosition({r.anchoredPosition().x, v});
        });
}

Tweener SizeDelta(RectTransform& rect, Vec2 sizeDelta, float duration) {
    return OnComponent<Vec2>(
        rect, sizeDelta, duration, [](RectTransform& r) { return r.sizeDelta.value(); },
        [](RectTransform& r, Vec2 v) { r.sizeDelta = v; });
}

Tweener ColorTo(Graphic& graphic, Platform::Color color, float duration) {
    return OnComponent<Platform::Color>(
        graphic, color, duration, [](Graphic& g) { return g.color; },
        [](Graphic& g, Platform::Color v) { g.color = v; });
}

Tweener Fade(Graphic& graphic, float alpha, float duration) {
    // Writes alpha alone and leaves red, green and blue as they are. ColorTo writes alpha too, so
    // the two on one graphic contend for it.
    return OnComponent<float>(
        graphic, alpha, duration, [](Graphic& g) { return g.color.a; }, [](Graphic& g, float v) { g.color.a = v; });
}

Tweener Fade(CanvasGroup& group, float alpha, float duration) {
    return OnComponent<float>(
        group, alpha, duration, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float v) { g.alpha = v; });
}

Tweener FillAmount(Image& image, float fillAmount, float duration) {
    return OnComponent<float>(
        image, fillAmount, duration, [](Image& i) { return i.fillAmount(); },
        [](Image& i, float v) { i.SetFillAmount(v); });
}

}  // namespace Tavrix::Platform::Tween
