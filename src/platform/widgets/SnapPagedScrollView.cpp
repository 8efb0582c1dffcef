/*
 * Moves a row of pages by one scroll offset, where page i rests at i * pageWidth(). Drags change
 * the offset directly; on release OnEndDrag picks a page and GoToScreen makes it the target,
 * towards which Update slides. The current page is derived from the offset, while the toggles
 * follow the target. Update must read the toggles before it rewrites them, or a click would be
 * lost.
 */
#include "platform/widgets/SnapPagedScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Time.h"

namespace Tavrix::Platform {

RectTransform* SnapPagedScrollView::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

float SnapPagedScrollView::pageWidth() const {
    RectTransform* v = View();
    return v ? v->rect().width : 0.f;
}

float SnapPagedScrollView::ScrollX() const {
    RectTransform* c = content.Get();
    // The content moves left as the view scrolls right, hence the sign: an anchored x of -300 is a
    // scroll of 300.
    return c ? -c->anchoredPosition().x : 0.f;
}

void SnapPagedScrollView::SetScrollX(float x) {
    if (RectTransform* c = content.Get()) c->SetAnchoredPosition({-x, 0.f});
}

void SnapPagedScrollView::LayoutPages() {
    RectTransform* v = View();
    RectTransform* c = content.Get();
    if (!v || !c) return;
    Rect view = v->rect();
    // Read before the anchors, pivot and size change and put back after, so a layout during a drag
    // or slide keeps the offset.
    const float scroll = ScrollX();
    c->anchorMin = c->anchorMax = Vec2{0.f, 0.5f};
    c->pivot = Vec2{0.f, 0.5f};
    // With no pages the content still keeps the width of one view.
    c->sizeDelta = {view.width * static_cast<float>(std::max<std::size_t>(1, pages.size())), view.height};
    SetScrollX(scroll);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        RectTransform* page = pages[i].Get();
        if (!page) continue;
        page->anchorMin = page->anchorMax = Vec2{0.f, 0.5f};
        page->pivot = Vec2{0.5f, 0.5f};
        page->sizeDelta = view.size();
        // Pages are centred on their pivot: with a width of 300, page 1 sits at 450 and covers 300
        // to 600.
        page->SetAnchoredPosition({(static_cast<float>(i) + 0.5f) * view.width, 0.f});
    }
}

float SnapPagedScrollView::ScreenDeltaToContent(Vec2 delta) const {
    RectTransform* v = View();
    Vec2 a, b;
    if (!v || !v->ScreenPointToLocal(Vec2{0.f}, a) || !v->ScreenPointToLocal(delta, b)) return 0.f;
    return (b - a).x;
}

void SnapPagedScrollView::SetTarget(int page) {
    if (page == targetPage_) return;
    targetPage_ = page;
    // Done before the event, so listeners find the toggles already showing the new target.
    RefreshToggles();
    onTargetPageChanged.Invoke(page);
}

void SnapPagedScrollView::GoToScreen(int page, bool immediate) {
    // Never below 0, which keeps the clamp's limits in order when there are no pages; the target
    // is then 0.
    const int last = std::max(0, pageCount() - 1);
    page = std::clamp(page, 0, last);
    SetTarget(page);
    if (immediate) {
        SetScrollX(static_cast<float>(page) * pageWidth());
        snapping_ = false;
        RefreshCurrentPage();
    } else {
        snapping_ = true;
    }
    // SetTarget leaves early when the target is unchanged, so toggles altered by a click are put
    // right here, for example one beyond the last page.
    RefreshToggles();
}

SceneObject& SnapPagedScrollView::AddPage() {
    SceneObject* parent = content ? &content->gameObject() : &gameObject();
    SceneObject& page = pageTemplate ? Instantiate(*pageTemplate, parent) : CreateUIObject("Page", parent);
    pages.emplace_back(&page.GetOrAddComponent<RectTransform>());
    if (paginationToggleTemplate && paginationContainer) {
        SceneObject& t = Instantiate(*paginationToggleTemplate, paginationContainer.Get());
        if (Toggle* toggle = t.GetComponentInChildren<Toggle>(true)) {
            paginationToggles.emplace_back(toggle);
        } else {
            Log::Error("scroll view '", name(), "': the pagination toggle template has no Toggle");
        }
    }
    LayoutPages();
    RefreshToggles();
    return page;
}

void SnapPagedScrollView::OnBeginDrag(const PointerEvent& e) {
    (void)e;
    if (pages.empty()) return;
    dragging_ = true;
    // Stops the slide, so Update does not pull against the pointer.
    snapping_ = false;
    dragStartScroll = ScrollX();
    const float width = pageWidth();
    // The page nearest to the content now, which may differ from the target if a slide was
    // interrupted.
    dragStartPage =
        width > 0.f ? std::clamp(static_cast<int>(std::lround(dragStartScroll / width)), 0, pageCount() - 1) : 0;
    dragStartTime = Time::unscaledTime();
}

void SnapPagedScrollView::OnDrag(const PointerEvent& e) {
    if (!dragging_) return;
    const float maxScroll = static_cast<float>(std::max(0, pageCount() - 1)) * pageWidth();
    // Dragging left gives a negative delta and so raises the scroll. The clamp stops the content
    // at the first and last page with no stretch.
    SetScrollX(std::clamp(ScrollX() - ScreenDeltaToContent(e.delta), 0.f, maxScroll));
    RefreshCurrentPage();
}

void SnapPagedScrollView::OnEndDrag(const PointerEvent& e) {
    (void)e;
    if (!dragging_) return;
    dragging_ = false;
    const float width = pageWidth();
    if (width <= 0.f || pages.empty()) return;
    const float moved = ScrollX() - dragStartScroll;
    const double elapsed = Time::unscaledTime() - dragStartTime;
    // The average speed over the whole drag: 90 units in 0.1 s gives 900.
    const float speed = elapsed > 0.0 ? static_cast<float>(moved / elapsed) : 0.f;
    int target = std::clamp(static_cast<int>(std::lround(ScrollX() / width)), 0, pageCount() - 1);
    // A short flick still turns the page, as on a phone.
    const bool swipe = std::fabs(moved) >= swipeThreshold * width || std::fabs(speed) >= fastSwipeSpeed;
    // Applies only when the nearest page is still the starting one, so a long drag is not moved on
    // twice. With a width of 400 and a threshold of 0.15, 60 units are enough. The result may fall
    // outside the pages; GoToScreen clamps it.
    if (target == dragStartPage && swipe && moved != 0.f) target = dragStartPage + (moved > 0.f ? 1 : -1);
    GoToScreen(target);
}

void SnapPagedScrollView::Update() {
    FollowToggles();
    if (snapping_ && !dragging_) {
        const float dt = Time::unscaledDeltaTime();
        // Worked out each frame, so a slide still ends on the page if the view's width changes
        // meanwhile.
        const float goal = static_cast<float>(targetPage_) * pageWidth();
        float x = ScrollX();
        // Covers the same share of the remaining distance in equal time at any frame rate: a speed
        // of 7.5 covers about 53% in 0.1 s.
        x += (goal - x) * (1.f - std::exp(-transitionSpeed * dt));
        // The exponential approach never quite arrives, so the last half unit is closed at once.
        if (std::fabs(goal - x) < 0.5f) {
            x = goal;
            snapping_ = false;
        }
        SetScrollX(x);
    }
    RefreshCurrentPage();
    RefreshToggles();
}

void SnapPagedScrollView::RefreshCurrentPage() {
    const float width = pageWidth();
    int page = 0;
    if (width > 0.f && !pages.empty()) {
        page = std::clamp(static_cast<int>(std::lround(ScrollX() / width)), 0, pageCount() - 1);
    }
    // Called on every drag event and frame; this keeps onPageChanged to real changes.
    if (page == currentPage_) return;
    currentPage_ = page;
    onPageChanged.Invoke(page);
}

void SnapPagedScrollView::RefreshToggles() {
    // Also resizes the record to match the toggles, which FollowToggles relies on when it indexes
    // both.
    toggleShown.assign(paginationToggles.size(), false);
    // The target first, so a group that must keep one on lets the others go.
    for (std::size_t i = 0; i < paginationToggles.size(); ++i) {
        if (static_cast<int>(i) != targetPage_) continue;
        if (Toggle* t = paginationToggles[i].Get()) t->SetIsOnWithoutNotify(true);
        toggleShown[i] = true;
    }
    for (std::size_t i = 0; i < paginationToggles.size(); ++i) {
        if (static_cast<int>(i) == targetPage_) continue;
        if (Toggle* t = paginationToggles[i].Get()) t->SetIsOnWithoutNotify(false);
    }
}

void SnapPagedScrollView::FollowToggles() {
    // After the list changes size the old record no longer lines up, so the toggles are first set
    // to the target.
    if (toggleShown.size() != paginationToggles.size()) RefreshToggles();
    for (std::size_t i = 0; i < paginationToggles.size(); ++i) {
        Toggle* t = paginationToggles[i].Get();
        // On without the view having turned it on means someone else did: with page 0 shown, a
        // click on toggle 2 leads to GoToScreen(2).
        if (t && t->isOn() && !toggleShown[i]) {
            GoToScreen(static_cast<int>(i));
            return;
        }
    }
}

void SnapPagedScrollView::RemapRefs(const CloneMap& map) {
    map.Remap(content);
    map.Remap(viewport);
    map.Remap(pages);
    map.Remap(paginationToggles);
    map.Remap(paginationContainer);
    onTargetPageChanged.RemapRefs(map);
    onPageChanged.RemapRefs(map);
}

}  // namespace Tavrix::Platform
