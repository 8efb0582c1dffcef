/*
 * Builds the row template of the daily-rewards list and connects the daily features to interface
 * objects that are looked up by binding name. BindDailySystems sets the challenge list, fills the
 * test-drive controller's fields and button listeners, then adds the reward calendar's components
 * to the parent of its canvas. The calendar loads the row template by the name
 * BuildDailyRewardEntryTemplate gives it, so the template has to be built first.
 */
#include "content/DailySystems.h"

#include "challenges/DailyChallengesController.h"
#include "content/WidgetTree.h"
#include "platform/core/Resources.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/RectMask2D.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Text.h"
#include "rewards/DailyRewardsInterface.h"
#include "testdrive/TestdriveController.h"

namespace Tavrix::Content {

using namespace Platform;

namespace {

// Relies on CreateUIObject giving the object a RectTransform, as the pointer is used without a
// check.
SceneObject& Element(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size) {
    SceneObject& o = CreateUIObject(name, &parent);
    auto& rt = *o.GetComponent<RectTransform>();
    rt.sizeDelta = size;
    rt.SetAnchoredPosition(position);
    return o;
}

Text& Label(SceneObject& o, const std::string& text, int size, Color color) {
    return AddText(o, text, size, TextAnchor::MiddleCenter, color);
}

// Turns off raycastTarget so that a picture does not take pointer input meant for something
// beneath it. Without a sprite name the image keeps whatever it starts with and only gets its
// colour.
Image& Picture(SceneObject& o, Color color, const std::string& sprite = {}) {
    auto& image = o.AddComponent<Image>();
    image.color = color;
    if (!sprite.empty()) image.SetSprite(sprite);
    image.raycastTarget = false;
    return image;
}

// A null object or a missing component both give null, so a binding that does not resolve shows up
// as an empty field on the controller, not as a failure here.
template <class T>
T* Get(const InterfaceBindings& b, const char* name) {
    SceneObject* o = b.Object(name);
    return o ? o->GetComponent<T>() : nullptr;
}
// Needs its own helper because the transform comes from the object itself and not through
// GetComponent.
Transform* TransformOf(const InterfaceBindings& b, const char* name) {
    SceneObject* o = b.Object(name);
    return o ? &o->transform() : nullptr;
}

}  // namespace

// The entry component keeps pointers to the parts made here, so a part added to the row also needs
// its field set. The texts and sprites given are only starting values.
void BuildDailyRewardEntryTemplate() {
    ObjectTemplate& t = Resources::Store().CreateTemplate("DailyRewardEntry");
    SceneObject& root = t.root();
    root.GetOrAddComponent<RectTransform>().sizeDelta = {860.f, 150.f};
    auto& entry = root.AddComponent<RewardSystem::DailyRewardUI>();
    entry.imageRewardBackground = &Picture(root, Color::White());
    const Color dark = Color::Hex(0x2b2d42);
    entry.textDay = &Label(Element(root, "Day", {-300.f, 0.f}, {220.f, 120.f}), "Day 1", 48, dark);
    // Car and Cash below get the same position and size inside this container, so they lie on top
    // of each other and are two alternatives for one space. Changing this size means changing
    // both.
    SceneObject& content = Element(root, "Content", {120.f, 0.f}, {560.f, 140.f});
    entry.contentContainer = &content.transform();
    SceneObject& carContent = Element(content, "Car", {0.f, 0.f}, {560.f, 140.f});
    // Taking positions as centre offsets, the picture spans -270 to -70 and the name -60 to 280,
    // which leaves a gap of 10 and ends at the container's half width of 280.
    entry.imageCarReward =
        &Picture(Element(carContent, "CarImage", {-170.f, 0.f}, {200.f, 120.f}), Color::White(), "Car0");
    entry.textCarReward = &Label(Element(carContent, "CarName", {110.f, 25.f}, {340.f, 60.f}), "", 38, dark);
    // Sits under the name: the name covers -5 to 55 in height and this line -60 to -10, so the two
    // do not touch.
    entry.textCarClassReward =
        &Label(Element(carContent, "CarClass", {110.f, -35.f}, {340.f, 50.f}), "", 30, Color::Hex(0x7b2ff7));
    SceneObject& cashContent = Element(content, "Cash", {0.f, 0.f}, {560.f, 140.f});
    entry.imageMoneyReward =
        &Picture(Element(cashContent, "CashImage", {-170.f, 0.f}, {120.f, 120.f}), Color::White(), "Coin");
    entry.textMoneyReward = &Label(Element(cashContent, "Amount", {80.f, 0.f}, {360.f, 100.f}), "0", 56, dark);
}

// Each call adds the listeners and calendar components again, so it belongs once in the set-up of
// a scene's interface. The catalogue in `content` must be set, as the reward days are read from
// it.
void BindDailySystems(TestdriveController& testdrive, DailyChallengesController& challenges, const InterfaceBindings& b,
                      const SceneContent& content) {
    // Every pass through the list raises the tier. Hitting pedestrians earns nothing, so it is never drawn.
    challenges.challenges = {ChallengeTypes::TravelDistance, ChallengeTypes::DropClients,
                             ChallengeTypes::MakeMoney,      ChallengeTypes::NoCrash,
                             ChallengeTypes::ThreeStars,     ChallengeTypes::ScarePedestrians,
                             ChallengeTypes::HitCars};
    // --- the test-drive garage and its offer ---
    testdrive.currentCarName = Get<Text>(b, "testdriveCarName");
    testdrive.carButtonsContainer = TransformOf(b, "testdriveCarButtons");
    testdrive.tryButton = Get<Button>(b, "testdriveTryButton");
    testdrive.timerText = Get<Text>(b, "testDriveTimer");
    testdrive.moneyText = Get<Text>(b, "testdriveMoneyText");
    testdrive.buyCarNameText = Get<Text>(b, "buyCarNameText");
    testdrive.buyPriceButtonText = Get<Text>(b, "buyPriceButtonText");
    testdrive.buyRewardedPriceButtonText = Get<Text>(b, "buyRewardedPriceButtonText");
    testdrive.buyRewardedSaleButtonText = Get<Text>(b, "buyRewardedSaleButtonText");
    // Set before the listeners are wired, because the close button further down is searched for
    // under this panel.
    testdrive.moneyRewardedPanel = b.Object("moneyRewardedPanel");
    testdrive.buyPanelDummyContainer = TransformOf(b, "buyPanelDummyContainer");
    // The offer's buttons are decoration-named: found by their place under the offer's canvas.
    SceneObject* offer = b.Object("tryOfferCanvas");
    // Follows a path of object names below the offer's canvas and attaches the action to the
    // button at its end. If the canvas, an object on the path or the Button is absent, nothing is
    // attached and nothing is reported, so renaming one of these objects means changing its path
    // here too.
    auto wire = [&](const char* path, void (TestdriveController::*action)()) {
        Transform* found = offer ? offer->transform().Find(path) : nullptr;
        if (auto* button = found ? found->gameObject().GetComponent<Button>() : nullptr) {
            button->onClick.AddListener(&testdrive, action);
        }
    };
    wire("TryOfferPanel/BuyTryButton", &TestdriveController::BuyCarButton);
    wire("TryOfferPanel/BuyTryOfferButton", &TestdriveController::BuyCarOfferButton);
    wire("TryOfferPanel/CloseTryOfferButton", &TestdriveController::CloseBuyPanel);
    wire("TryOfferPanel/moneyRewardedPanel/TryOfferMoneyVideoButton", &TestdriveController::WatchRewardedForCoins);
    if (SceneObject* cash = testdrive.moneyRewardedPanel.Get()) {
        if (Transform* close = cash->transform().Find("CloseTryOfferMoneyButton")) {
            if (auto* button = close->gameObject().GetComponent<Button>()) {
                // Closing needs no controller method, so a small function hides the panel. It asks
                // the controller for the panel at the time of the click instead of holding a
                // pointer to it from set-up.
                button->onClick.AddListener(&testdrive, [](TestdriveController& t) {
                    if (SceneObject* panel = t.moneyRewardedPanel.Get()) panel->SetActive(false);
                });
            }
        }
    }

    // --- the daily-rewards calendar: its window's parent carries the clock, the window and the claim counter ---
    SceneObject* canvas = b.Object("dailyRewardsCanvas");
    // The components go on the canvas's parent, not the canvas, so they are not tied to whether
    // the canvas object itself is active.
    SceneObject* holder = canvas ? canvas->parentObject() : nullptr;
    // Leaves out the calendar alone: the challenges and the test drive are already connected by
    // this point.
    if (!holder) return;
    auto& clock = holder->AddComponent<RewardSystem::DailyRewards>();
    for (const DailyRewardData& day : content.catalog->tuning.dailyRewards) {
        // Filled by position, so the order here has to follow the order of the reward's fields.
        // The days keep the order of the tuning file.
        clock.rewards.push_back({day.unit, day.getMoney, day.rewardMoney, day.getCar, day.rewardCarIndex});
    }
    auto& window = holder->AddComponent<RewardSystem::DailyRewardsInterface>();
    window.canvas = canvas;
    // The same name as in BuildDailyRewardEntryTemplate; the two have to change together.
    window.dailyRewardTemplate = Resources::LoadTemplate("DailyRewardEntry");
    window.textTimeDue = Get<Text>(b, "dailyRewardsTimeDue");
    window.panelReward = b.Object("dailyRewardsPanelReward");
    window.buttonClaim = Get<Button>(b, "dailyRewardsButtonClaim");
    window.buttonClose = Get<Button>(b, "dailyRewardsButtonClose");
    window.buttonCloseWindow = Get<Button>(b, "dailyRewardsButtonCloseWindow");
    // Without a list the window keeps its scroll and group fields unset, while its texts and
    // buttons are still bound.
    if (auto* scroll = Get<ScrollView>(b, "dailyRewardsList")) {
        window.scrollRect = scroll;
        scroll->gameObject().AddComponent<RectMask2D>();  // days scrolled out of the window are not drawn
        if (RectTransform* list = scroll->content.Get()) {
            auto& layout = list->gameObject().AddComponent<VerticalLayoutGroup>();
            // Rows are 150 high, so at that height a new one starts every 170 units.
            layout.spacing = 20.f;
            window.dailyRewardsGroup = list;
        }
    }
    // Added last, when the clock and the window are already on the same object and have their
    // fields filled.
    holder->AddComponent<IntegrationDailyRewards>();
}

}  // namespace Tavrix::Content
