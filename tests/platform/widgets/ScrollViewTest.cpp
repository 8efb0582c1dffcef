// Scroll views: the garage's snapping pages (swipes, slow drags, flicks, pagination toggles, buttons on pages) and
// the free scroll view's edges and inertia.
#include <gtest/gtest.h>

#include "WidgetWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::WidgetWorld;

namespace {

Vec2 At(float x, float y) { return {270.f + x * 0.5f, 480.f + y * 0.5f}; }

class PagedView : public WidgetWorld {
protected:
    PagedView() {
        auto& view = Panel("CategoryScroller", nullptr, {600, 400});  // pages of 600 units, 300 pixels
        view.gameObject().AddComponent<Image>();
        view.gameObject().AddComponent<RectMask2D>();
        auto& content = Panel("Content", &view.gameObject(), {0, 0});
        pager = &view.gameObject().AddComponent<SnapPagedScrollView>();
        pager->content = &content;
        pager->onTargetPageChanged.AddListener([this](int p) { targets.push_back(p); });
        for (int i = 0; i < 3; ++i) pager->AddPage().name = "Page" + std::to_string(i);
        Step();
    }
    float Scroll() const { return -pager->content->anchoredPosition().x; }
    void Settle() { RunSeconds(2.f); }

    SnapPagedScrollView* pager;
    std::vector<int> targets;
};

TEST_F(PagedView, PagesAreLaidSideBySideTheSizeOfTheView) {
    ASSERT_EQ(pager->pageCount(), 3);
    EXPECT_EQ(pager->pages[2]->rect().size(), (Vec2{600, 400}));
    EXPECT_NEAR(pager->pages[0]->screenCenter().x, 270.f, 1e-3f);
    EXPECT_NEAR(pager->pages[1]->screenCenter().x, 570.f, 1e-3f);
}

TEST_F(PagedView, ADragOfAThirdOfAPageTurnsToTheNextPage) {
    Drag(At(100, 0), At(-100, 0), 6);
    EXPECT_EQ(pager->targetPage(), 1);
    EXPECT_EQ(targets, (std::vector<int>{1}));
    EXPECT_TRUE(pager->isSnapping());
    Settle();
    EXPECT_FALSE(pager->isSnapping());
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_FLOAT_EQ(Scroll(), 600.f);
    EXPECT_NEAR(pager->pages[1]->screenCenter().x, 270.f, 1e-3f);
}

TEST_F(PagedView, ASlowShortDragSnapsBack) {
    Drag(At(100, 0), At(60, 0), 60);  // 40 units over a second
    Settle();
    EXPECT_EQ(pager->currentPage(), 0);
    EXPECT_TRUE(targets.empty());
    EXPECT_FLOAT_EQ(Scroll(), 0.f);
}

TEST_F(PagedView, AQuickFlickTurnsThePageEvenWhenShort) {
    Drag(At(100, 0), At(40, 0), 2);
    Settle();
    EXPECT_EQ(pager->currentPage(), 1);
}

TEST_F(PagedView, DraggingPastTheLastPageStopsThere) {
    pager->GoToScreen(2, true);
    Drag(At(200, 0), At(-300, 0), 10);
    Settle();
    EXPECT_EQ(pager->currentPage(), 2);
    Drag(At(-200, 0), At(300, 0), 10);
    Settle();
    EXPECT_EQ(pager->currentPage(), 1);
}

TEST_F(PagedView, GoToScreenIsClampedAndCanJump) {
    pager->GoToScreen(9);
    EXPECT_EQ(pager->targetPage(), 2);
    Settle();
    EXPECT_EQ(pager->currentPage(), 2);
    pager->GoToScreen(-3, true);
    EXPECT_EQ(pager->currentPage(), 0);
    EXPECT_FLOAT_EQ(Scroll(), 0.f);
    EXPECT_EQ(targets, (std::vector<int>{2, 0}));
}

TEST_F(PagedView, ADragThatStartsOnAButtonScrollsWithoutClickingIt) {
    int clicks = 0;
    MakeButton("CarButton", &pager->pages[0]->gameObject(), {200, 200}, {0, 0}, &clicks);
    Drag(At(0, 0), At(-200, 0), 6);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(pager->targetPage(), 1);
    pager->GoToScreen(0, true);
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 1);
}

TEST_F(PagedView, PaginationTogglesShowTheTargetAndSendTheViewToTheirPage) {
    // A fresh view with toggle templates, built as the garage does.
    ObjectTemplate& dot = engine().resources().CreateTemplate("PageDot");
    dot.root().AddComponent<RectTransform>().sizeDelta = {40, 40};
    dot.root().AddComponent<Image>();
    dot.root().AddComponent<Toggle>();
    ObjectTemplate& page = engine().resources().CreateTemplate("CarPanel");
    page.root().AddComponent<RectTransform>();
    page.root().AddComponent<GridLayoutGroup>();

    auto& view = Panel("Garage", nullptr, {600, 400}, {0, 500});
    view.gameObject().AddComponent<Image>();
    auto& content = Panel("Content", &view.gameObject(), {0, 0});
    auto& dots = Panel("Pagination", nullptr, {300, 60}, {0, 200});
    auto& row = dots.gameObject().AddComponent<HorizontalLayoutGroup>();
    row.spacing = 60;
    row.childForceExpandWidth = false;
    auto& garage = view.gameObject().AddComponent<SnapPagedScrollView>();
    garage.content = &content;
    garage.paginationContainer = &dots.gameObject();
    garage.pageTemplate = &page;
    garage.paginationToggleTemplate = &dot;
    for (int i = 0; i < 3; ++i) garage.AddPage();
    Step();
    ASSERT_EQ(garage.paginationToggles.size(), 3u);
    EXPECT_NE(garage.pages[1]->GetComponent<GridLayoutGroup>(), nullptr);
    EXPECT_TRUE(garage.paginationToggles[0]->isOn());
    EXPECT_FALSE(garage.paginationToggles[2]->isOn());

    Tap(garage.paginationToggles[2]->GetComponent<RectTransform>()->screenCenter());
    Step();
    EXPECT_EQ(garage.targetPage(), 2);
    EXPECT_TRUE(garage.paginationToggles[2]->isOn());
    EXPECT_FALSE(garage.paginationToggles[0]->isOn());
    RunSeconds(2.f);
    EXPECT_EQ(garage.currentPage(), 2);

    // Emptied by the game (a layout reset): nothing left to drag or show.
    garage.GoToScreen(0, true);
    for (auto& p : garage.pages) Destroy(&p->gameObject());
    garage.pages.clear();
    garage.paginationToggles.clear();
    Step();
    EXPECT_EQ(garage.pageCount(), 0);
    EXPECT_FALSE(garage.CanDrag());
}

class FreeScroll : public WidgetWorld {
protected:
    FreeScroll() {
        auto& view = Panel("Viewport", nullptr, {400, 400});
        view.gameObject().AddComponent<Image>();
        content = &Panel("List", &view.gameObject(), {400, 1200});
        content->anchorMin = content->anchorMax = content->pivot = {0.5f, 1.f};
        content->SetAnchoredPosition({0, 0});
        scroll = &view.gameObject().AddComponent<ScrollView>();
        scroll->content = content;
        scroll->horizontal = false;
        Step();
    }
    ScrollView* scroll;
    RectTransform* content;
};

TEST_F(FreeScroll, ClampedStopsAtTheEnds) {
    scroll->movementType = MovementType::Clamped;
    scroll->inertia = false;
    Drag(At(0, -100), At(0, 100), 5);  // 200 units up, following the finger from where it went down
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 200.f);
    Drag(At(0, -190), At(0, 800), 10);  // 990 more (the finger may leave the view): 800 is the end
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 800.f);
    Drag(At(0, 100), At(0, -150), 10);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 550.f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.f - 550.f / 800.f, 1e-4f);
}

TEST_F(FreeScroll, ElasticPullsPastTheEndLessAndSpringsBack) {
    Drag(At(0, 200), At(0, -200), 5);  // 400 units down, past the top
    float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0.f);
    EXPECT_GT(pulled, -400.f);
    RunSeconds(1.f);
    EXPECT_NEAR(content->anchoredPosition().y, 0.f, 0.5f);
}

TEST_F(FreeScroll, AFlingCoastsAndSlowsDown) {
    scroll->movementType = MovementType::Clamped;
    Drag(At(0, -100), At(0, 0), 3);
    float released = content->anchoredPosition().y;
    RunSeconds(0.2f);
    float coasted = content->anchoredPosition().y;
    EXPECT_GT(coasted, released);
    float speed = scroll->velocity().y;
    RunSeconds(0.2f);
    EXPECT_LT(scroll->velocity().y, speed);
    RunSeconds(5.f);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0.f);
    EXPECT_LE(content->anchoredPosition().y, 800.f);
}

}  // namespace
