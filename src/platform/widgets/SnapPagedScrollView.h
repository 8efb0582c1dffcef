#pragma once
// A horizontal scroll view of whole pages that snaps to a page when let go: each page is as large as the
// viewport, laid side by side in the content, page 0 at the left. A drag moves the content with the pointer; on
// release it goes to the nearest page, or one page on when the drag was a swipe (quick, or past
// `swipeThreshold` of a page). Pagination toggles show the target page and send the view to theirs when clicked.
// Snapping runs on real time.
//
// The target page is where the view is going (set on release or by GoToScreen); onTargetPageChanged tells when it
// changes. The current page is the page nearest to where the content is now; onPageChanged tells when it changes.
// `pages` and `paginationToggles` may be replaced or emptied by the game; the view lays out whatever they hold.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/WidgetEvent.h"

namespace Tavrix::Platform {

class SnapPagedScrollView final : public ComponentOf<SnapPagedScrollView>, public DragHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // its own rectangle when empty
    std::vector<Ref<RectTransform>> pages;
    std::vector<Ref<Toggle>> paginationToggles;
    Ref<SceneObject> paginationContainer;
    // AddPage copies these (a plain page with a RectTransform when there is no page template; no toggle when
    // there is no toggle template or container).
    const ObjectTemplate* pageTemplate = nullptr;
    const ObjectTemplate* paginationToggleTemplate = nullptr;

    float transitionSpeed = 7.5f;  // snapping: fraction of the way covered per second (exponential)
    float swipeThreshold = 0.15f;  // of a page width, dragged, turns the page
    float fastSwipeSpeed = 800.f;  // canvas units per second at release turns the page
    WidgetEvent<int> onTargetPageChanged;
    WidgetEvent<int> onPageChanged;

    int currentPage() const { return currentPage_; }
    int targetPage() const { return targetPage_; }
    int pageCount() const { return static_cast<int>(pages.size()); }
    bool isSnapping() const { return snapping_; }
    bool dragging() const { return dragging_; }
    float pageWidth() const;

    // Clamped to the pages there are. `immediate` jumps instead of sliding.
    void GoToScreen(int page, bool immediate = false);
    void NextScreen() { GoToScreen(targetPage_ + 1); }
    void PreviousScreen() { GoToScreen(targetPage_ - 1); }
    // A new page at the end (and a pagination toggle for it); returns the page.
    SceneObject& AddPage();

    // Places the pages and the content (the widget system does it each frame).
    void LayoutPages();

    bool CanDrag() const override { return !pages.empty(); }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void RemapRefs(const CloneMap& map) override;

protected:
    void Update() override;

private:
    RectTransform* View() const;
    float ScrollX() const;
    void SetScrollX(float x);
    float ScreenDeltaToContent(Vec2 delta) const;
    void SetTarget(int page);
    void RefreshCurrentPage();
    void RefreshToggles();
    void FollowToggles();

    int currentPage_ = 0;
    int targetPage_ = 0;
    bool snapping_ = false;
    bool dragging_ = false;
    int dragStartPage = 0;
    float dragStartScroll = 0.f;
    double dragStartTime = 0.0;
    float dragVelocity = 0.f;
    std::vector<bool> toggleShown;  // the isOn the view last gave each toggle
};

}  // namespace Tavrix::Platform
